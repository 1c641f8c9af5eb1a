/*
 * Checks how the decoder finds the reference pictures that a slice header names, by POC difference
 * or by low bits, and how it builds lists, weights and temporal vectors from them. A test codes a
 * chain of pictures in decoding order, each naming what must stay in the buffer, since an unnamed
 * picture is dropped. To take pictures out of a stream, a test first copies their parameter sets
 * to a later picture and then erases them.
 */
#include "hevc/decoding.h"

namespace zavo::test::h265 {
namespace {

PictureHeader with_long_term(PictureHeader header, std::vector<LongTermRef> references) {
  header.long_term = std::move(references);
  return header;
}

std::vector<Slice> b_slice(int refs) { return {{.type = kB, .refs = {refs, refs}}}; }

// POCs have four low bits here. Which picture is kept decides where in the buffer its doubles land.
TEST(References, AKeptPictureIsNotConfusedWithOthersOfTheSameLowBits) {
  for (const bool long_term : {false, true}) {
    for (int kept = 0; kept < 3; ++kept) {
      StreamWriter stream;
      stream.sps = {.width = 32, .height = 16, .long_term = true};
      stream.add();
      // Up to POC kept + 1 the kept picture is no older than the previous one, so naming the
      // previous one is enough and avoids a double entry.
      for (int poc = 1; poc <= kept + 1; ++poc) stream.add(trailing(poc, {poc - 1}));
      for (int poc = kept + 2; poc < 38; ++poc) {
        // A double among the two pictures before obliges the encoder to send the high bits.
        const int phase = (poc - kept) % 16;
        // With kept at 0, POC 16 has the same low bits. POC 17 and 18 come one and two pictures
        // later, at phases 1 and 2, and send the high bits.
        const LongTermRef by_low_bits{kept, phase == 1 || phase == 2};
        stream.add(
            long_term ? with_long_term(trailing(poc, {poc - 1}), {by_low_bits})
                      : trailing(poc, {poc - 1, kept}),
            [](Dice& dice) { return dice.one_in(2) ? CodingUnit{} : copy_of(1)(dice); }, b_slice(2));
      }
      EXPECT_TRUE(decodes_exactly(stream)) << "long-term " << long_term << ", kept " << kept;
    }
  }
}

TEST(References, ADroppedPictureIsMissingEvenIfAnotherHasItsLowBits) {
  // POC 1 names nothing and so drops POC 0, and POC 8 drops POC 1. Later POC 16 has the low bits
  // of 0, and POC 17, the picture being decoded, has those of 1.
  for (const PictureHeader& header :
       {trailing(17, {0}), with_long_term(trailing(17), {{0, true}}), with_long_term(trailing(17), {{1}})}) {
    StreamWriter stream;
    stream.sps.long_term = true;
    stream.add();
    stream.add(trailing(1));
    stream.add(trailing(8));
    stream.add(trailing(16));
    stream.add(header, skipped(), b_slice(1));
    EXPECT_EQ(first_failure(stream), kStreamInvalidData);
  }
}

TEST(References, LongTermCyclesAddUpWithinEachGroupOfEntries) {
  // Seen from POC 35, with 16 POCs to a cycle, 21 lies one cycle back and 0 and 14 lie two. In the
  // first case 0 therefore sends only the difference, 1. Entries taken from the SPS and entries
  // written out form separate groups, so in the second case the sum starts again at 21.
  const std::vector<LongTermRef> cases[] = {
      {{21, true}, {7}, {0, true}},
      {{.poc = 14, .with_msb = true, .sps_index = 2},
       {.poc = 0, .with_msb = true, .sps_index = 0},
       {21, true}},
      {{.poc = 0, .with_msb = true, .sps_index = 0}, {7}, {21, true}},
      {{.poc = 14, .sps_index = 2}, {.poc = 7, .used = false, .sps_index = 1}, {0}},
  };
  for (const auto& references : cases) {
    StreamWriter stream;
    stream.sps = {.long_term = true, .long_term_candidates = {{0}, {.poc = 7, .used = false}, {14}}};
    stream.add();
    std::vector<int> earlier = {0};
    for (const int poc : {7, 14, 21, 28}) {
      stream.add(trailing(poc, earlier));
      earlier.push_back(poc);
    }
    stream.add(with_long_term(trailing(35), references), any_motion, b_slice(3));
    EXPECT_TRUE(decodes_exactly(stream)) << "case " << &references - cases;
  }
}

// POC 8 keeps 4 and 0 for its RASL pictures 6 and 5, and so does its RADL picture 7. A BLA picture starts
// decoding wherever it stands, a CRA picture where the stream starts; then the pictures kept are missing,
// and ignored.
TEST(References, WhereDecodingStartsWhatIsKeptForLaterMayBeMissing) {
  for (const bool bla : {true, false}) {
    StreamWriter stream;
    stream.sps = {.reorder = 1, .long_term = true};
    stream.add();
    stream.add(trailing(4, {0}));
    stream.add({.nal_type = bla ? kBla : kCra,
                .poc = 8,
                .short_term = {{{-4, false}}},
                .long_term = {{.poc = 0, .used = false}}});
    const auto leading = [](int type, int poc, std::vector<ShortTermRef> refs) {
      return PictureHeader{
          .nal_type = type, .poc = poc, .short_term = {refs}, .long_term = {{.poc = 0, .used = false}}};
    };
    stream.add(leading(kRasl, 6, {{-2}, {2}}), any_motion, {{.type = kB}});
    // POC 7 predicts from POC 8 alone, at delta 1. It names POC 4, at delta -3, just to keep it
    // for POC 5, so a missing POC 4 must not stop it.
    stream.add(leading(kRadl, 7, {{-3, false}, {1}}), any_motion, {{.type = kP}});
    stream.add(leading(kRasl, 5, {{-1}, {3}}), any_motion, {{.type = kB}});
    stream.add(trailing(9, {8}), any_motion, {{.type = kP}});
    if (!bla) {
      stream.pictures[2].parameter_sets = stream.pictures[0].parameter_sets;
      stream.pictures.erase(stream.pictures.begin(), stream.pictures.begin() + 2);
    }
    EXPECT_TRUE(decodes_to(stream, bla ? std::vector{0, 4, 7, 8, 9} : std::vector{7, 8, 9})) << "BLA " << bla;
  }
}

// But a picture after it that predicts from one fails, as it would for any missing reference (8.3.2).
TEST(References, WhereDecodingStartsWhatIsKeptForLaterCannotBeUsed) {
  for (const bool bla : {true, false}) {
    StreamWriter stream;
    stream.add();
    stream.add(trailing(4, {0}));
    stream.add({.nal_type = bla ? kBla : kCra, .poc = 8, .short_term = {{{-4, false}}}});
    // Two entries per list reach past POC 8 to POC 4, so the missing picture is really among those
    // the slice may use.
    stream.add(trailing(9, {8, 4}), any_motion, {{.type = kB, .refs = {2, 2}}});
    if (!bla) {
      stream.pictures[2].parameter_sets = stream.pictures[0].parameter_sets;
      stream.pictures.erase(stream.pictures.begin(), stream.pictures.begin() + 2);
    }
    EXPECT_EQ(first_failure(stream), kStreamInvalidData) << "BLA " << bla;
  }
}

// As after the sub-layer of POC 1 was taken out: POC 2 keeps it for later pictures, which need it no more.
TEST(References, AMissingPictureKeptOnlyForLaterOnesIsIgnored) {
  StreamWriter stream;
  stream.add();
  stream.add(trailing(1, {0}), any_motion, {{.type = kP}});
  PictureHeader keeps_it = trailing(2, {0});
  // The negative deltas of a set run from the nearest picture outwards, so -1 has to go in front
  // of -2.
  keeps_it.short_term.refs.insert(keeps_it.short_term.refs.begin(), {-1, false});
  stream.add(keeps_it, any_motion, {{.type = kP}});
  stream.add(trailing(3, {2}), any_motion, {{.type = kP}});
  stream.pictures[2].parameter_sets = stream.pictures[1].parameter_sets;
  stream.pictures.erase(stream.pictures.begin() + 1);
  EXPECT_TRUE(decodes_to(stream, {0, 2, 3}));
}

// POC 1 is short-term when POC 3 uses it, and long-term by the time POC 3 serves as collocated picture.
TEST(References, VectorsAreNeitherScaledNorMixedAcrossLongTermPictures) {
  StreamWriter stream;
  stream.sps = {.width = 128, .height = 96, .long_term = true, .temporal_mvp = true};
  stream.add();
  stream.add(trailing(1, {0}), any_motion, b_slice(1));
  stream.add(with_long_term(trailing(3, {1}), {{0}}), any_motion, b_slice(2));
  stream.add(with_long_term(trailing(4, {3}), {{0}, {1}}), any_motion, b_slice(3));
  // The candidates are POC 3, then the long-term 4 and 1, so the reordered lists hold 1, 3, 4 and
  // 3, 4.
  stream.add(with_long_term(trailing(9, {3}), {{4}, {1}}), any_motion,
             {{.type = kB,
               .refs = {3, 2},
               .list_entries = {{{2, 0, 1}, {0, 1}}},
               .collocated_list = 1,
               .collocated_index = 1}});
  EXPECT_TRUE(decodes_exactly(stream));
}

TEST(References, ModifiedListsLastForOneHeader) {
  StreamWriter stream;
  stream.add();
  stream.add(trailing(1, {0}));
  stream.add(trailing(2, {0, 1}));
  // The default order is POC 2, 1, 0. The first slice turns its list 0 into 0, 0, 2, 1; the second
  // sends no entries and must return to the default, repeated to fill five places: 2, 1, 0, 2, 1.
  stream.add(trailing(3, {0, 1, 2}), any_motion,
             {{.type = kB, .refs = {4, 2}, .list_entries = {{{2, 2, 0, 1}, {}}}},
              {.start = 4, .type = kP, .refs = {5, 1}},
              {.start = 8, .type = kB, .refs = {1, 2}, .list_entries = {{{2}, {1, 2}}}}});
  stream.add(trailing(4, {3}), any_motion, b_slice(2));  // with one picture to choose from, no flags are sent
  EXPECT_TRUE(decodes_exactly(stream));
}

TEST(References, WeightsBelongToListEntriesNotToPictures) {
  const std::array<Weight, 3> dim = {{{-20, 9}, {5, -30}, {-7, 100}}};
  const std::array<Weight, 3> bright = {{{11, -15}, {0, 0}, {3, -4}}};
  StreamWriter stream;
  stream.pps.weighted = true;
  stream.add();
  // All five list entries name POC 0, so weights looked up by picture would mix the two sets.
  stream.add(trailing(1, {0}), any_motion,
             {{.type = kB, .refs = {3, 2}, .weights = {{6, 4}, {{{dim, bright}, {bright}}}}}});
  EXPECT_TRUE(decodes_exactly(stream));
}

TEST(References, APredictedSetDropsTheCurrentPicture) {
  StreamWriter stream;
  const ShortTermSet predicted{.refs = {{-1}, {-2}}, .predicted_by = -1};
  // The second set shifts the first by -1: -1 becomes -2, and 1 becomes 0, which is the current
  // picture and drops out. The shift itself adds -1, which leaves {-1, -2}.
  stream.sps.short_term_sets = {{.refs = {{-1}, {1}}}, predicted};
  stream.add();
  stream.add(trailing(1, {0}));
  stream.add({.nal_type = kTrail, .poc = 2, .short_term = predicted, .short_term_index = 1}, any_motion,
             b_slice(3));
  // This header codes the same set itself, predicting it from the SPS set two back from the end,
  // {-1, 1}.
  stream.add({.nal_type = kTrail, .poc = 3, .short_term = {predicted.refs, -1, 2}}, any_motion, b_slice(3));
  EXPECT_TRUE(decodes_exactly(stream));
}

TEST(References, CollocatedListsAreFoundUnderAnotherTileGrid) {
  StreamWriter stream;
  stream.sps = {.width = 96, .height = 64, .temporal_mvp = true};
  stream.add();
  stream.add(trailing(4, {0}));
  stream.pps.tiles = {.columns = 2};
  // The picture has 6 by 4 CTBs, so start 12 opens the right tile in coding order but would be the
  // lower half without tiles. Entry 0 is POC 4 in the left tile and POC 0 in the right, so a
  // lookup by the wrong grid gives the wrong reference.
  stream.add(trailing(5, {0, 4}), copy_of(0, {40, -24}),
             {{.type = kP}, {.start = 12, .type = kP, .list_entries = {{{1}}}}});
  stream.pps.tiles.reset();
  stream.add(trailing(6, {0, 4, 5}), all({.mode = kInter, .units = {{{.merge = 2}}}}), {{.type = kP}});
  stream.add(trailing(7, {0, 4, 5}), any_motion, b_slice(3));
  EXPECT_TRUE(decodes_exactly(stream));
}

TEST(References, OrderCountsMayExceedSixteenBits) {
  StreamWriter stream;
  stream.sps = {.log2_max_poc_lsb = 16, .long_term = true, .temporal_mvp = true};
  stream.pps.deblocking = {};
  stream.add({}, patchwork);
  stream.add(trailing(30000, {0}), patchwork);
  std::vector<int> recent = {30000};
  for (const int poc : {32766, 32767, 32768, 32770, 32771, 50000, 65535, 65536, 65538, 65539}) {
    // POC 65536 has the same 16 low bits as POC 0 and is still in the buffer for the pictures
    // after it, so the long-term entry sends its high bits.
    stream.add(with_long_term(trailing(poc, recent), {{0, true}}), any_motion, b_slice(3));
    recent = {recent.back(), poc};
  }
  EXPECT_TRUE(decodes_exactly(stream));
}

}  // namespace
}  // namespace zavo::test::h265
