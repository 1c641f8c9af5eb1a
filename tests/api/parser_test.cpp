#include <gtest/gtest.h>

#include <algorithm>

#include "support/corpus.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

constexpr int kMalformed = -1;

// How many frame records parse, or kMalformed. Feeding byte by byte must come to the same.
int records_parsed(const Bytes& file) {
  const auto outcome = [](HostDecoder& decoder) {
    const int code = decoder.feed({}, ZAVO_FLAG_PARSE_ONLY);
    // The query would fail too, had the code been recorded.
    const int parsed = decoder.option(ZAVO_OPTION_FRAMES_PARSED);
    EXPECT_GE(parsed, 0);
    EXPECT_TRUE(code == ZAVO_OK || code == ZAVO_ERR_OTHER) << code;
    return code == ZAVO_OK ? parsed : kMalformed;
  };
  HostDecoder at_once;
  at_once.feed(file, ZAVO_FLAG_PARSE_ONLY);
  HostDecoder in_pieces;
  for (const uint8_t& byte : file) in_pieces.feed({&byte, 1}, ZAVO_FLAG_PARSE_ONLY);
  const int result = outcome(at_once);
  EXPECT_EQ(outcome(in_pieces), result);
  return result;
}

ZerfFile two_records(int version = 2) {
  const ZerfRecord record{.video = Bytes(8, 0xEE), .alpha = Bytes(3, 0xAA)};
  return {.version = version, .width = 16, .height = 8, .records = {record, record}};
}

TEST(Parser, ChecksExtensionRecords) {
  const struct {
    const char* about;
    int version;
    bool has_palette;
    Bytes block;
    int expected;
  } cases[] = {
      {"record version 0", 2, false, {5, 0, 2, 9, 9}, 2},
      {"record version 0 in a later file", 3, false, {5, 0, 2, 9, 9}, kMalformed},
      {"record version 3", 2, false, {5, 3, 2, 9, 9}, kMalformed},
      {"extended type 0 ends nothing", 2, false, {255, 0, 0, 1, 2, 9, 9}, 2},
      {"extended type of a known record", 2, false, {255, 0, 3, 1, 3, 9, 9, 9}, kMalformed},
      {"16-bit length", 2, false, {3, 2, 0, 0, 2, 9, 9}, 2},
      {"32-bit length", 2, false, {3, 2, 1, 0, 0, 0, 2, 9, 9}, 2},
      {"a length that would wrap round", 2, false, {5, 1, 1, 0xFF, 0xFF, 0xFF, 0xF9}, 0},
      {"a length that would overflow", 2, false, {5, 1, 1, 0x7F, 0xFF, 0xFF, 0xFF}, 0},
      {"palette", 2, true, {1, 1, 3, 9, 9, 9}, 2},
      {"palette of another length", 2, true, {1, 1, 2, 9, 9}, kMalformed},
      {"palette that is not announced", 2, false, {1, 1, 2, 9, 9}, 2},
      {"second palette", 2, true, {1, 1, 3, 9, 9, 9, 1, 1, 2, 9, 9}, 2},
      {"grid of 8 bytes", 2, false, {2, 1, 8, 0, 16, 0, 8, 0, 32, 0, 32}, kMalformed},
      {"grid of another width", 2, false, {2, 1, 9, 0, 18, 0, 8, 0, 32, 0, 32, 1}, kMalformed},
      {"grid of another height", 2, false, {2, 1, 9, 0, 16, 0, 6, 0, 32, 0, 32, 1}, kMalformed},
      {"grid of one tile", 2, false, {2, 1, 9, 0, 16, 0, 8, 0, 32, 0, 32, 1}, 2},
      {"hint of 3 bytes", 2, false, {6, 1, 3, 0, 0, 90}, kMalformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    ZerfFile file = two_records(c.version);
    if (c.has_palette) file.palette_bits = 0;
    Bytes bytes = file.build();
    bytes.insert(bytes.begin() + file.header_length, c.block.begin(), c.block.end());
    EXPECT_EQ(records_parsed(bytes), c.expected);
  }
}

TEST(Parser, ChecksThePrefixOfFrameRecords) {
  const struct {
    const char* about;
    int version;
    Bytes prefix;
    int expected;
  } cases[] = {
      {"selector 0", 2, {0, 2, 5, 0, 0, 9, 9, 9, 9}, 2},
      {"selector 1", 2, {0, 2, 5, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9}, 2},
      {"selector 256", 2, {0, 0, 0, 1, 0}, 2},
      {"type 1", 2, {1, 1, 0, 0, 7}, kMalformed},
      {"record version 3", 2, {0, 3, 0, 0, 7}, kMalformed},
      {"record version 0 in a later file", 3, {0, 0, 0, 0, 7}, kMalformed},
      {"third byte 6", 2, {0, 1, 6, 0, 7}, kMalformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    ZerfFile file = two_records(c.version);
    file.records[1].prefix = c.prefix;
    EXPECT_EQ(records_parsed(file.build()), c.expected);
  }
}

TEST(Parser, RefusesOverlongPayloadsAndWaitsForTheLongest) {
  ZerfFile whole = two_records();
  whole.alpha_kind = ZAVO_ALPHA_MASK;
  ZerfFile tiled = two_records();
  tiled.add_tile_grid(32, 32, 1);
  const struct {
    const char* about;
    const ZerfFile& file;
    int from_end;  // of the length field
    uint32_t longest;
  } cases[] = {
      {"video", whole, 12, 0x7FFFFFFF}, {"alpha", whole, 19, 0x7FFFFFFF}, {"tile", tiled, 12, 0x7FFFFFFB}};
  for (const auto& c : cases) {
    for (const uint32_t length : {c.longest, c.longest + 1, UINT32_MAX}) {
      Bytes field;
      append_big_endian(field, length, 4);
      Bytes bytes = c.file.build();
      std::ranges::copy(field, bytes.end() - c.from_end);
      EXPECT_EQ(records_parsed(bytes), length == c.longest ? 1 : kMalformed) << c.about << " " << length;
    }
  }
}

TEST(Parser, StopsAtTheAnnouncedCount) {
  ZerfFile file = two_records();
  file.frame_count = 1;
  file.records[1].prefix = {9, 9, 9, 9, 9};
  EXPECT_EQ(records_parsed(file.build()), 1);
}

// The byte behind the record, the type of a palette, would select a matrix.
TEST(Parser, EmptyColorMatrixRecordSelectsNothing) {
  ZerfFile file = load_zerf("files/still.zerf");
  file.extensions = {{ZerfExtension::kColorMatrix}, {ZerfExtension::kPalette}};
  EXPECT_EQ(summarize(decode_all(file.build())), corpus_case("files/still.zerf").summaries());
}

}  // namespace
}  // namespace zavo::test
