// The header of a ZERF file (docs/formats.md).
#pragma once

#include <cstdint>

#include "api/byte_reader.h"

namespace zavo {

struct ZerfHeader {
  // Version 2 brought extension records, a prefix to each frame record, and a coarser unit of time.
  bool has_extensions() const { return version >= 2; }
  int to_milliseconds(int stored_delay) const { return has_extensions() ? 10 * stored_delay : stored_delay; }

  // Of an extension record or a frame record.
  bool allows_record_version(int record_version) const {
    return record_version == 1 || record_version == 2 || (record_version == 0 && version <= 2);
  }

  int palette_colors() const { return has_palette ? 1 << palette_bits : 0; }
  uint32_t palette_bytes() const { return 3 * palette_colors(); }

  int length = 0;
  int version = 0;
  int width = 0;
  int height = 0;
  int frame_count = 0;
  bool single_image = false;
  int loop_count = 0;
  bool has_alpha = false;
  int alpha_kind = 0;
  bool has_fixed_delay = false;
  int fixed_delay_ms = 0;
  bool has_fixed_disposal = false;
  int fixed_disposal = 0;
  bool has_palette = false;
  int palette_bits = 0;
};

// ZAVO_OK, ZAVO_ERR_NEED_MORE_DATA or ZAVO_ERR_INVALID_DATA; only the first writes to `header`.
[[nodiscard]] int read_zerf_header(ByteSpan file, ZerfHeader& header);

}  // namespace zavo
