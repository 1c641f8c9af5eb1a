// Writes ZERF files (docs/formats.md), sound or not, and takes sound ones apart. It shares no code with the
// library's parser, so that each checks the other.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "support/bytes.h"

namespace zavo::test {

struct ZerfExtension {
  enum Type { kPalette = 1, kTileGrid = 2, kValue = 3, kColorMatrix = 4, kQualityHint = 6 };

  int type = 0;
  Bytes payload = {};
  int version = 1;
};

struct ZerfRecord {
  Bytes video = {};
  Bytes alpha = {};
  std::vector<Bytes> tiles = {};  // stand in for `video` when there are any
  int delay = 4;                  // as stored: in units of 10 ms from version 2 on
  int disposal = 0;
  Bytes prefix = {0, 1, 0, 0, 2};  // from version 2 on
};

struct ZerfFile {
  // The header, the palette or extensions, and the records.
  Bytes build() const;

  void add_tile_grid(int tile_width, int tile_height, int tile_count);

  int version = 2;
  int width = 0;
  int height = 0;
  std::optional<int> frame_count = {};  // by default, the number of records
  bool single_image = false;
  int loop_count = 0;
  std::optional<int> alpha_kind = {};
  std::optional<int> fixed_delay = {};  // as stored
  std::optional<int> fixed_disposal = {};
  std::optional<int> palette_bits = {};
  int header_length = 40;  // the fields are padded or cut to this
  Bytes palette = {};      // in versions 0 and 1
  std::vector<ZerfExtension> extensions = {};
  std::vector<ZerfRecord> records = {};
};

// Takes a file of tests/data apart, for its payloads or to change it and build it again.
ZerfFile load_zerf(std::string_view name);

// A file of one frame for each H.265 payload.
Bytes wrap_in_zerf(int width, int height, const std::vector<Bytes>& payloads);

}  // namespace zavo::test
