/*
 * Writes HEVC streams with randomly chosen coding units and decodes them again. Most tests build a
 * StreamWriter, set its parameter sets, add a key picture and perhaps pictures that refer to it,
 * and let decodes_exactly compare every sample with the writer's model. Parameter sets are filled
 * in before the first add. The last two tests feed values or bytes that no model can predict and
 * accept either success or kStreamInvalidData.
 */
#include "hevc/decoding.h"

namespace zavo::test::h265 {
namespace {

TEST(Pcm, SamplesAreScaledUpFromEveryDepth) {
  for (int depth = 1; depth <= 8; ++depth) {
    for (const bool chroma : {true, false}) {
      StreamWriter stream;
      stream.sps.chroma = chroma;
      stream.sps.log2_ctb = 5;
      // The depths run in opposite directions, 3 with 6 for instance, so both components pass
      // through all of 1 to 8 and differ each time.
      stream.sps.pcm = {.luma_depth = depth, .chroma_depth = 9 - depth, .log2_max_size = 5};
      stream.add({}, [](Dice& dice) { return CodingUnit{.log2_size = dice.roll(3, 5)}; });
      EXPECT_TRUE(decodes_exactly(stream)) << "depth " << depth << ", chroma " << chroma;
    }
  }
}

TEST(Pcm, BlackSamplesSurviveThousandsOfEscapes) {
  StreamWriter stream;
  stream.sps.width = 128;
  // Runs of zero bytes need escape bytes in the payload. Wavefronts add entry points whose offsets
  // count those escapes, so a decoder that strips them has to correct the offsets.
  stream.pps.wavefronts = true;
  stream.add({}, all({.pcm_noise = 0}));
  stream.add({}, all({.pcm_noise = 1}));
  EXPECT_TRUE(decodes_exactly(stream));
}

TEST(CodingTree, EveryKindOfBlockInEveryGeometry) {
  const struct {
    int log2_ctb, log2_min_cb, log2_min_tb, transform_depth;
    bool chroma;
  } geometries[] = {
      {4, 3, 2, 2, true}, {4, 3, 2, 2, false}, {5, 4, 3, 0, true}, {6, 3, 2, 4, true}, {6, 4, 2, 1, true}};
  // Bound by reference, because the failure message works out the index from the element's
  // address.
  for (const auto& geometry : geometries) {
    StreamWriter stream;
    // 112 x 80 is a multiple of each minimum block size here, yet leaves partial tree blocks at
    // the right and bottom edges: with 64 x 64 blocks, 48 columns and 16 rows remain.
    stream.sps = {.chroma = geometry.chroma,
                  .width = 112,
                  .height = 80,
                  .log2_min_cb = geometry.log2_min_cb,
                  .log2_ctb = geometry.log2_ctb,
                  .log2_min_tb = geometry.log2_min_tb,
                  .log2_max_tb = std::min(geometry.log2_ctb, 5),
                  .transform_depth_inter = geometry.transform_depth,
                  .transform_depth_intra = geometry.transform_depth,
                  .pcm = PcmFormat{.log2_min_size = geometry.log2_min_cb},
                  .temporal_mvp = true};
    // Keeps the quantization groups at 16 x 16 samples: a tree block of 64 is split twice, one of
    // 16 not at all.
    stream.pps = {.qp_delta_depth = geometry.log2_ctb - 4, .bypass = true, .deblocking = {}};
    stream.add({}, anything);
    stream.add(trailing(1, {0}), anything, {{.type = kP}});
    stream.add(trailing(2, {0, 1}), anything, {{.type = kB, .refs = {2, 2}, .cabac_init = true}});
    EXPECT_TRUE(decodes_exactly(stream)) << "geometry " << &geometry - geometries;
  }
}

TEST(CodingTree, ConstrainedIntraUsesOnlyIntraSamplesOfItsOwnSliceAndTile) {
  StreamWriter stream;
  stream.sps.width = 96;
  stream.pps = {.constrained_intra = true, .tiles = Tiles{.columns = 2}};
  stream.add();
  for (int poc = 1; poc <= 8; ++poc) {
    // The second slice starts one block later in each picture, from 1 to 8, and so stays below the
    // third at 9. Every picture refers to the one before, which carries an error onwards.
    stream.add(trailing(poc, {poc - 1}), anything,
               {{.type = kP}, {.start = poc, .type = kP}, {.start = 9, .type = kP}});
  }
  EXPECT_TRUE(decodes_exactly(stream));
}

TEST(CodingTree, LargestCoefficientsSaturate) {
  // The two ends of the 16-bit range, at the highest QP, where scaling leaves that range and has
  // to be clipped.
  for (const int level : {32767, -32768}) {
    StreamWriter stream;
    stream.pps.bypass = true;
    stream.add({},
               [&](Dice& dice) {
                 CodingUnit unit = anything(dice);
                 unit.residual.dc = {level, level, level};
                 return unit;
               },
               {{.qp = 51}});
    EXPECT_TRUE(decodes_exactly(stream)) << level;
  }
}

// Neighbours at opposite extremes also make the sum of predictor and difference wrap.
TEST(CodingTree, VectorsFarOutsideThePictureReadItsEdges) {
  constexpr int kFar[] = {-32768, -32767, -1001, -141, -117, 0, 119, 142, 1002, 32764, 32767};
  StreamWriter stream;
  stream.sps.temporal_mvp = true;
  stream.add();
  for (int poc = 1; poc <= 3; ++poc) {
    stream.add(trailing(poc, {0}),
               [&](Dice& dice) {
                 const auto far = [&] { return kFar[dice.roll(0, std::size(kFar) - 1)]; };
                 CodingUnit unit = any_motion(dice);
                 for (PredictionUnit& prediction : unit.units) {
                   // Going from a predictor of -32768 to 32767 takes a difference of 65535, which
                   // 16 bits hold as -1. The decoder's sum of -32769 must then wrap back to 32767.
                   prediction.motion.mv = {{{far(), far()}, {far(), far()}}};
                 }
                 return unit;
               },
               {{.type = kB}});
  }
  EXPECT_TRUE(decodes_exactly(stream));
}

// These two leave most of the judging to the sanitizers.
TEST(CodingTree, OverlongCoefficientCodesAreHarmless) {
  for (int bits = 15; bits <= 40; ++bits) {
    StreamWriter stream;
    // 64 bits are needed, since the largest value here is 2^41 - 1. At 15 bits the levels are
    // 32772, -32768 and 65535, around the edge of the 16-bit range.
    const int64_t level = int64_t{1} << bits;
    stream.add({}, all({.mode = kIntra, .residual = {.dc = {level + 4, -level, 2 * level - 1}}}),
               {{.qp = 51}});
    const int err = first_failure(stream);
    EXPECT_TRUE(err == kStreamOk || err == kStreamInvalidData) << bits << " bits: " << err;
  }
}

TEST(CodingTree, CorruptBinsLeaveTheDecoderUsable) {
  StreamWriter stream;
  stream.sps.sao = stream.sps.temporal_mvp = true;
  stream.pps = {.qp_delta_depth = 1, .bypass = true, .deblocking = {}};
  // Both references are used after the last add, so add must leave earlier pictures where they
  // are.
  const CodedPicture& key = stream.add({}, anything);
  const CodedPicture& victim = stream.add(trailing(1, {0}), anything, {{.type = kB, .qp = 51}});
  Decoder decoder;
  Dice dice(1);
  for (int round = 0; round < 300; ++round) {
    // Decoding the key picture exactly in each round shows that the damage of the round before has
    // not lasted, and gives the victim its reference again.
    ASSERT_TRUE(decoder.gives(key));
    Bytes payload = victim.payload();
    // Keeps at least 16 bytes, so the damage begins behind the start of the payload.
    payload.resize(dice.roll(16, payload.size()));
    // Long runs of ones make the longest Exp-Golomb prefixes.
    for (int i = 0; i < 200; ++i) payload.push_back(dice.roll(0, 7) < round % 9 ? 0xFF : dice.roll(1, 255));
    const int err = decoder.decode(payload, victim);
    ASSERT_TRUE(err == kStreamOk || err == kStreamInvalidData) << "round " << round << ": " << err;
  }
}

}  // namespace
}  // namespace zavo::test::h265
