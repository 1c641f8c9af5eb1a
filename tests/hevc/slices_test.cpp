/*
 * Checks how a decoder copes with pictures cut into slices, dependent segments, tiles and
 * wavefront rows. Each test describes a stream to a StreamWriter, adds pictures with their slices,
 * and then asks for an exact decode or for a given status. The layout test feeds many cuts through
 * slices_for, while the others look at one rule each, such as a substream's end bit, a lost
 * segment or the number of slices with lists.
 */
#include "hevc/decoding.h"

namespace zavo::test::h265 {
namespace {

// Tile-scan addresses in a picture of 7 x 4 CTBs; a negative one starts a dependent segment.
struct Layout {
  const char* name;
  std::optional<Tiles> tiles;
  bool wavefronts;
  std::vector<int> starts;
};

// Slices differ in type, QP and lists, so that nothing may leak from one to the next.
std::vector<Slice> slices_for(const Layout& layout, bool inter, Dice& dice) {
  std::vector<Slice> slices;
  for (const int start : layout.starts) {
    // The sign gives the kind and the magnitude the address, so -7 is a dependent segment at 7.
    // Address 0 cannot be marked as dependent, which suits the first segment of a picture.
    slices.push_back({.start = std::abs(start),
                      .dependent = start < 0,
                      .type = inter ? static_cast<SliceType>(dice.roll(kB, kI)) : kI,
                      .refs = {dice.roll(1, 3), dice.roll(1, 3)},
                      .qp = dice.roll(22, 40),
                      .filter_across = dice.one_in(2)});
  }
  return slices;
}

TEST(Slices, EveryLayoutDecodesWhole) {
  const Tiles two_by_two{.columns = 2, .rows = 2};
  // Columns of 1, 2 and 4 CTBs and rows of 3 and 1 put the tile starts at 0, 3, 9, 21, 22 and 24.
  // The uniform tiles above are 3 and 4 wide and 2 high, and start at 0, 6, 14 and 20.
  const Tiles narrow{.columns = 3, .rows = 2, .widths = {1, 2}, .heights = {3}, .filter_across = false};
  // With wavefronts, a slice or segment that begins inside a CTB row must end in that row: one at
  // 17 must stop before 21.
  const Layout layouts[] = {
      {"slices inside rows", {}, false, {0, 3, 4, 13, 22, 27}},
      {"dependent segments", {}, false, {0, -1, -7, -10, 12, -16, -27}},
      {"wavefronts", {}, true, {0, -1, -3, -7, 17, -19, 21}},
      {"wavefronts, a slice that starts after the saving CTB", {}, true, {0, 2, 7, -14, -16, -21}},
      {"slices in tiles", two_by_two, false, {0, 2, -4, 6, -11, 14, -20}},
      {"tiles in slices", narrow, false, {0, -3, 21, -24}},
      {"tiles and wavefronts", two_by_two, true, {0}},
      {"narrow tiles and wavefronts", narrow, true, {0}},
      {"segments in tiles with wavefronts", narrow, true, {0, -1, 3, -5, -6, -7, 9, 11, 13, -17, 21}},
  };
  for (const Layout& layout : layouts) {
    StreamWriter stream;
    // Seeding anew for each layout keeps its slices the same when other layouts are added or
    // removed.
    Dice dice(7);
    // 104 / 16 = 6.5 and 56 / 16 = 3.5, so the last column and the last row are half CTBs.
    stream.sps = {.width = 104, .height = 56, .sao = true, .temporal_mvp = true};
    // The empty braces turn deblocking on, because Deblocking defaults to enabled while Pps sets
    // it to disabled.
    stream.pps = {
        .qp_delta_depth = 1, .tiles = layout.tiles, .wavefronts = layout.wavefronts, .deblocking = {}};
    stream.add({}, anything, slices_for(layout, false, dice));
    stream.add(trailing(1, {0}), anything, slices_for(layout, true, dice));
    for (int poc = 2; poc <= 4; ++poc) {
      stream.add(trailing(poc, {poc - 1, poc - 2}), anything, slices_for(layout, true, dice));
    }
    EXPECT_TRUE(decodes_exactly(stream)) << layout.name;
  }
}

// A 0 that ends its code word as a 1 would leaves the next substream where it was, so only the bin's value
// tells that this one has not ended (7.3.8.1).
TEST(Slices, ASubstreamMustEndWithEndOfSubsetOneBit) {
  const std::pair<const char*, Pps> layouts[] = {
      {"tiles", {.tiles = Tiles{.columns = 2, .rows = 2}}},
      {"wavefronts", {.wavefronts = true}},
  };
  for (const auto& [name, pps] : layouts) {
    for (const bool end_of_subset_one_bit : {true, false}) {
      StreamWriter stream;
      stream.pps = pps;
      stream.add({}, anything, {{.end_of_subset_one_bit = end_of_subset_one_bit}});
      EXPECT_EQ(first_failure(stream), end_of_subset_one_bit ? kStreamOk : kStreamInvalidData)
          << name << ", end_of_subset_one_bit " << end_of_subset_one_bit;
    }
  }
}

TEST(Slices, EntryPointsDoNotOutliveTheirHeader) {
  StreamWriter stream;
  stream.pps.wavefronts = true;
  stream.add();
  stream.sps.id = 1;
  // Without tiles or wavefronts the header has no entry point fields at all, so a decoder must
  // drop the earlier picture's list by itself.
  stream.pps.wavefronts = false;
  stream.add();
  EXPECT_TRUE(decodes_exactly(stream));
}

TEST(Slices, APictureThatLacksAnyCtbFails) {
  StreamWriter stream;
  // The default 64 x 48 samples make 12 CTBs, three for each of the four segments.
  const CodedPicture& whole =
      stream.add({}, noise(), {{}, {.start = 3}, {.start = 6, .dependent = true}, {.start = 9}});
  const std::vector<Bytes>& s = whole.segments;
  const auto cut = [](const Bytes& segment, int bytes) {
    return Bytes(segment.begin(), segment.end() - bytes);
  };
  const auto with_tail = [](Bytes segment, const Bytes& tail) {
    segment.insert(segment.end(), tail.begin(), tail.end());
    return segment;
  };
  // Sending s[1] twice brings 12 CTBs in all, yet 6 to 8 are absent, so counting CTBs is not
  // enough to find the loss.
  const std::pair<const char*, std::vector<Bytes>> cases[] = {
      {"the last slice", {s[0], s[1], s[2]}},
      {"a middle slice", {s[0], s[3]}},
      {"a dependent segment", {s[0], s[1], s[3]}},
      {"the head of a dependent segment", {s[0], s[2], s[3]}},
      {"a segment, with another sent twice", {s[0], s[1], s[1], s[3]}},
      {"the end of a middle slice", {s[0], s[1], cut(s[2], 500), s[3]}},
      {"the end of the last CTB", {s[0], s[1], s[2], cut(s[3], 20)}},
      {"nothing, but bytes follow the last CTB", {s[0], s[1], s[2], with_tail(s[3], {0x80})}},
  };
  Decoder decoder;
  ASSERT_TRUE(decoder.gives(whole));
  for (const auto& [missing, segments] : cases) {
    EXPECT_EQ(decoder.decode(join(segments), whole), kStreamInvalidData) << missing;
    // Empty input must not bring out the broken picture afterwards, and the whole one must then
    // decode again.
    EXPECT_EQ(decoder.decode({}, whole), kStreamNoPicture) << missing;
    EXPECT_TRUE(decoder.gives(join(s), whole)) << missing;
  }
  // The flag for a picture's first segment goes with address 0, so without s[0] no picture begins.
  EXPECT_EQ(decoder.decode(join({s[1], s[2], s[3]}), whole), kStreamNoPicture);
  // cabac_zero_words, escaped as they must be, may follow (7.3.2.11).
  EXPECT_TRUE(decoder.gives(join({s[0], s[1], s[2], with_tail(s[3], {0, 0, 3, 0, 0, 3})}), whole));
}

TEST(Slices, CodedBinsThatEndEarlyFail) {
  StreamWriter stream;
  stream.sps.pcm.reset();
  const CodedPicture& picture = stream.add({}, anything);
  const Bytes payload = picture.payload();
  for (size_t missing = 4; missing < picture.segments[0].size() / 2; ++missing) {
    EXPECT_EQ(Decoder().decode(ByteView(payload).first(payload.size() - missing), picture),
              kStreamInvalidData)
        << missing;
  }
}

// The lists differ from slice to slice, and the picture after reads them again for its temporal vectors.
TEST(Slices, SixHundredMayHaveListsOfTheirOwn) {
  const auto stream_with = [](int count, SliceType last) {
    StreamWriter stream;
    // 27 x 23 = 621 CTBs leave room for 601 slices of one CTB, with the last one taking the rest.
    stream.sps = {.width = 432, .height = 368, .temporal_mvp = true};
    stream.add();
    stream.add(trailing(1, {0}));
    std::vector<Slice> slices;
    for (int i = 0; i < count; ++i) {
      // The counts run through {1, 2}, {2, 2}, {1, 1} and {2, 1}, and every third slice is P.
      slices.push_back({.start = i, .type = i % 3 ? kB : kP, .refs = {1 + i % 2, 2 - i / 2 % 2}});
    }
    slices.back().type = last;
    stream.add(trailing(2, {0, 1}), any_motion, slices);
    stream.add(trailing(3, {2}), any_motion, {{.type = kP}});
    return stream;
  };
  EXPECT_TRUE(decodes_exactly(stream_with(600, kB)));
  EXPECT_EQ(first_failure(stream_with(601, kP)), kStreamInvalidData);
  EXPECT_TRUE(decodes_exactly(stream_with(601, kI)));
}

}  // namespace
}  // namespace zavo::test::h265
