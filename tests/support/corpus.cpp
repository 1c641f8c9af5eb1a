/*
 * Loads the sample files and turns the entries of cases.json into CorpusCase values. The manifest
 * is parsed on first use and kept, corpus_cases filters its entries by file name, and read_case
 * converts the ones that match. The contents of a sample file are read only when a test calls
 * read() on its case.
 */
#include "support/corpus.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/json.h"

namespace zavo::test {
namespace {

// Takes two digits at a time, so "0aff" gives the bytes 10 and 255, and an empty or absent text
// gives no bytes.
Bytes from_hex(const std::string& hex) {
  Bytes bytes;
  for (size_t at = 0; at < hex.size(); at += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
  }
  return bytes;
}

// Makes an absent or null member 0. Fields for which absence differs from 0, such as alpha_kind,
// take `number` directly instead.
int number_of(const Json& json) { return json.number.value_or(0); }

CorpusCase read_case(const Json& json) {
  std::vector<CorpusFrame> frames;
  for (const Json& frame : json["frames"].children) {
    frames.push_back({number_of(frame["delay"]), number_of(frame["disposal"]), frame["yuv"].text,
                      frame["rgba"].text, frame["bgra"].text});
  }
  return {.file = json["file"].text,
          .width = number_of(json["width"]),
          .height = number_of(json["height"]),
          .version = number_of(json["version"]),
          .single_image = number_of(json["single_image"]) != 0,
          .loop_count = number_of(json["loop_count"]),
          .alpha_kind = json["alpha_kind"].number,
          .palette = from_hex(json["palette"].text),
          .quality = json["quality"].number,
          .quality_hint = number_of(json["quality_hint"]),
          .frames = frames,
          .pixels = json["pixels"].text,
          .error = number_of(json["error"]),
          .frames_before = number_of(json["frames_before"])};
}

// The static is set up once, even when threads race to it, and lives on, so references into it
// stay valid. If reading or parsing throws, the next call tries again.
const Json& manifest() {
  static const Json json = [] {
    const Bytes text = read_data_file("cases.json");
    return parse_json(std::string(text.begin(), text.end()));
  }();
  return json;
}

}  // namespace

Bytes read_data_file(std::string_view name) {
  const std::string path = std::string(ZAVO_TEST_DATA "/").append(name);
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<FrameSummary> CorpusCase::summaries(int format) const {
  std::vector<FrameSummary> result;
  for (const CorpusFrame& frame : frames) {
    const std::string& digest = format == ZAVO_FORMAT_YUV420 ? frame.yuv
                                : format == ZAVO_FORMAT_RGBA ? frame.rgba
                                                             : frame.bgra;
    // An empty digest marks a frame that has no expected pixels in this format, so it is left out.
    if (!digest.empty()) result.push_back({digest, frame.delay, frame.disposal});
  }
  return result;
}

std::ostream& operator<<(std::ostream& out, const CorpusCase& corpus_case) {
  for (const char c : corpus_case.file) out << (std::isalnum(c) ? c : '_');
  return out;
}

std::vector<CorpusCase> corpus_cases(std::string_view prefix, std::string_view suffix) {
  std::vector<CorpusCase> cases;
  for (const Json& json : manifest().children) {
    const std::string& file = json["file"].text;
    if (file.starts_with(prefix) && file.ends_with(suffix)) cases.push_back(read_case(json));
  }
  return cases;
}

// The name serves as both prefix and suffix, which an entry of exactly that name satisfies. With
// no match, at(0) throws rather than returning an empty case.
CorpusCase corpus_case(std::string_view file) { return corpus_cases(file, file).at(0); }

}  // namespace zavo::test
