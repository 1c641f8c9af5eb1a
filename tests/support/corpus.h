// The sample files of tests/data, and what cases.json says about each.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.h"
#include "support/host.h"

namespace zavo::test {

// `name` is relative to tests/data, as in "files/still.zerf". Throws when there is no such file.
Bytes read_data_file(std::string_view name);

struct CorpusFrame {
  int delay;
  int disposal;
  std::string yuv;  // empty, like bgra, for an odd size
  std::string rgba;
  std::string bgra;
};

struct CorpusCase {
  Bytes read() const { return read_data_file(file); }

  // Empty when the file cannot be delivered in this format.
  std::vector<FrameSummary> summaries(int format = ZAVO_FORMAT_RGBA) const;

  std::string file;
  int width;
  int height;
  int version;
  bool single_image;
  int loop_count;
  std::optional<int> alpha_kind;
  Bytes palette;
  std::optional<int> quality;
  int quality_hint;
  std::vector<CorpusFrame> frames;
  std::string pixels;  // of a ZOLK picture: the PNG file that holds them
  int error;           // of a broken file ...
  int frames_before;   // ... and how many frames come out first
};

// Prints the file's name with '_' for punctuation, which suits testing::PrintToStringParamName.
std::ostream& operator<<(std::ostream& out, const CorpusCase& corpus_case);

std::vector<CorpusCase> corpus_cases(std::string_view prefix, std::string_view suffix = ".zerf");
CorpusCase corpus_case(std::string_view file);

}  // namespace zavo::test
