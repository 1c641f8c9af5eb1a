/*
 * Checks which parameter sets an HEVC decoder keeps, replaces or refuses. The first tests code
 * pictures with a StreamWriter, then splice parameter sets and slice segments into payloads of
 * their own and look at the status or picture that comes back. A decoder holds its sets from one
 * payload to the next, so the order of calls matters. The last test runs a table of limits: each
 * row alters a fresh Trial, whose stream must decode or be refused.
 */
#include "hevc/decoding.h"

namespace zavo::test::h265 {
namespace {

TEST(ParameterSets, RepeatingThemBetweenPicturesChangesNothing) {
  StreamWriter stream;
  stream.add();
  stream.add(trailing(1, {0}), any_motion, {{.type = kP}}).parameter_sets = stream.pictures[0].parameter_sets;
  // POC 2 brings an SPS but no PPS, so a repeated SPS with the same content must leave the stored
  // PPS in place, unlike the changed SPS of the next test.
  stream.add(trailing(2, {1}), any_motion, {{.type = kP}}).parameter_sets = sps_unit(stream.sps);
  EXPECT_TRUE(decodes_exactly(stream));
}

TEST(ParameterSets, AReplacedSpsTakesItsPpssWithIt) {
  StreamWriter stream;
  const CodedPicture& small = stream.add();
  stream.sps.width = 256;
  const CodedPicture& large = stream.add();
  Decoder decoder;
  ASSERT_TRUE(decoder.gives(small));
  // The new SPS comes without a PPS, and the stored one belonged to the old SPS, so the slice has
  // none to use. The full payload that follows brings both.
  EXPECT_EQ(decoder.decode(join({sps_unit(stream.sps), large.segments[0]}), large), kStreamInvalidData);
  EXPECT_TRUE(decoder.gives(large));
}

TEST(ParameterSets, AWaitingPictureOutlivesTheSetsItWasCodedWith) {
  StreamWriter stream;
  // A reorder depth of 1 holds the picture back, and the window has uneven offsets, so a crop
  // taken from the later SPS would show.
  stream.sps = {.window = {0, 3, 1, 2}, .reorder = 1};
  const CodedPicture& waiting = stream.add();
  Decoder decoder;
  ASSERT_EQ(decoder.decode(waiting), kStreamNoPicture);
  ASSERT_EQ(decoder.decode(join({sps_unit({.width = 256}), pps_unit({.wavefronts = true}, 0)}), waiting),
            kStreamNoPicture);
  EXPECT_TRUE(decoder.gives({}, waiting));
}

TEST(ParameterSets, TheyCannotChangeInsideAPicture) {
  StreamWriter small;
  StreamWriter large;
  large.sps.width = 256;
  const CodedPicture& first = small.add({}, noise(), {{}, {.start = 6}});
  const CodedPicture& second = large.add({}, noise(), {{}, {.start = 6}});
  // Each ending follows the first slice of the small picture. The first brings the sets and second
  // slice of the large picture; the others change one set and go on with the small picture's own
  // second slice.
  const std::vector<Bytes> endings[] = {
      {second.parameter_sets, second.segments[1]},
      {sps_unit(large.sps), first.segments[1]},
      {pps_unit({.init_qp = 20}, 0), first.segments[1]},
  };
  for (const auto& ending : endings) {
    Decoder decoder;
    EXPECT_EQ(decoder.decode(join({first.parameter_sets, first.segments[0], join(ending)}), first),
              kStreamInvalidData)
        << &ending - endings;
    EXPECT_TRUE(decoder.gives(second));
  }
}

TEST(ParameterSets, APpsCannotNameAnSpsOfAnotherLayer) {
  StreamWriter stream;
  stream.sps.pcm.reset();
  const CodedPicture& picture = stream.add({}, anything);
  stream.sps.id = stream.sps.layer = 1;
  // Without the picture's own sets the slice must be refused; when the foreign ones come after
  // them, they must not take their place.
  const Bytes foreign = join({vps_unit(), sps_unit(stream.sps), pps_unit(stream.pps, 1)});
  EXPECT_EQ(Decoder().decode(join({foreign, picture.segments[0]}), picture), kStreamInvalidData);
  EXPECT_TRUE(Decoder().gives(join({picture.parameter_sets, foreign, picture.segments[0]}), picture));
}

// Doubled in 32 bits, these offsets would come out as a crop of 8 samples or as a larger picture.
TEST(ParameterSets, HugeWindowOffsetsDoNotWrap) {
  // 0x80000004 doubled is 0x100000008, which leaves 8 in 32 bits. The other two leave 0xFFFFFFF8,
  // which is -8 when signed and would widen the picture.
  for (const uint32_t offset : {0x80000004U, 0x7FFFFFFCU, 0xFFFFFFFCU}) {
    for (int side = 0; side < 4; ++side) {
      StreamWriter stream;
      stream.sps.window[side] = offset;
      const int err = Decoder().decode(stream.add());
      EXPECT_TRUE(err == kStreamOk || err == kStreamInvalidData)
          << offset << " on side " << side << ": " << err;
    }
  }
}

// Three intra pictures and a B picture that uses them, open to one change.
struct Trial {
  StreamWriter write() const {
    StreamWriter stream;
    stream.sps = sps;
    stream.pps = pps;
    stream.add();
    // The intra pictures name the earlier ones without predicting from them, because a picture
    // left out of a reference set is dropped and the last picture needs all three.
    stream.add(trailing(1, {0}));
    stream.add(trailing(2, {0, 1}));
    stream.add(header,
               [&](Dice& dice) {
                 CodingUnit unit = anything(dice);
                 unit.qp_delta = qp_delta;
                 return unit;
               },
               {slice});
    return stream;
  }

  // Each call appends another entry to list 1, so two calls in one setter would change the weights
  // of two different entries.
  Weight& weight(int plane) { return slice.weights.lists[1].emplace_back()[plane]; }

  Sps sps{.log2_max_poc_lsb = 8, .long_term = true, .temporal_mvp = true};
  Pps pps{.qp_delta_depth = 0, .weighted = true, .deblocking = {}};
  PictureHeader header = trailing(3, {0, 1, 2});
  Slice slice{.type = kB, .refs = {3, 3}};
  int qp_delta = 0;
};

struct Limit {
  const char* name;
  void (*set)(Trial&, int value);
  // The first value of a pair must decode and the second must be refused. Pairs are usually
  // neighbours, such as 51 and 52 for a QP. Some jump further to catch a value cut to eight bits
  // before its check: 30 + 256 leaves 30, and 128 doubled leaves 0.
  std::vector<std::pair<int, int>> accepted_and_refused;
};

// clang-format off
const Limit kLimits[] = {
    {"CTB size", [](Trial& t, int v) { t.sps.log2_ctb = v; t.sps.log2_max_tb = t.sps.pcm->log2_max_size = 3; },
     {{4, 3}, {6, 7}}},
    {"transform size", [](Trial& t, int v) { t.sps.log2_ctb = 6; t.sps.log2_max_tb = v; }, {{5, 6}}},
    {"transform depth", [](Trial& t, int v) { t.sps.transform_depth_inter = v; }, {{2, 3}}},
    {"POC bits", [](Trial& t, int v) { t.sps.log2_max_poc_lsb = v; }, {{16, 17}}},
    {"PCM luma depth", [](Trial& t, int v) { t.sps.pcm->luma_depth = v; }, {{8, 9}}},
    {"PCM chroma depth", [](Trial& t, int v) { t.sps.pcm->chroma_depth = v; }, {{8, 9}}},
    {"PCM size in a small CTB", [](Trial& t, int v) { t.sps.pcm->log2_max_size = v; }, {{4, 5}}},
    {"PCM size", [](Trial& t, int v) { t.sps.log2_ctb = 6; t.sps.pcm->log2_max_size = v; }, {{5, 6}}},
    {"tile columns", [](Trial& t, int v) { t.pps.tiles = {.columns = v}; }, {{4, 5}}},
    {"tile rows", [](Trial& t, int v) { t.pps.tiles = {.rows = v}; }, {{3, 4}}},
    {"tile width", [](Trial& t, int v) { t.pps.tiles = {.columns = 2, .widths = {v}}; }, {{3, 4}}},
    {"QP group depth", [](Trial& t, int v) { t.pps.qp_delta_depth = v; }, {{1, 2}}},
    {"merge level", [](Trial& t, int v) { t.pps.log2_merge_level = v; }, {{4, 5}}},
    {"default list length", [](Trial& t, int v) { t.pps.default_refs = v; t.slice.refs = {v, v}; }, {{16, 17}}},
    {"list length", [](Trial& t, int v) { t.slice.refs[1] = v; }, {{16, 17}}},
    {"list entry", [](Trial& t, int v) { t.slice.refs[0] = 4; t.slice.list_entries[0] = {0, v, 1, 0}; }, {{2, 3}}},
    {"short-term delta", [](Trial& t, int v) { t.sps.short_term_sets = {{.refs = {{v}}}}; },
     {{-32768, -32769}, {32768, 32769}}},
    {"predicted delta", [](Trial& t, int v) { t.sps.short_term_sets = {{}, {.predicted_by = v}}; },
     {{-32768, -32769}}},
    {"source of a predicted set", [](Trial& t, int v) {
       // The SPS holds the set {-1, -2}, and v counts back from the end of its sets: 1 finds it, 2
       // would lie before the first. Shifted by -1 it gives -2 and -3, and the shift itself adds
       // -1, which makes up the set of POC 3.
       t.sps.short_term_sets = {trailing(2, {0, 1}).short_term};
       t.header.short_term = {t.header.short_term.refs, -1, v};
     }, {{1, 2}}},
    {"short-term set index", [](Trial& t, int v) {
       // Three sets take a two-bit index, so 3 can be written although it names none. The intra
       // slice needs no reference, so a missing one cannot be the reason for refusal.
       t.sps.short_term_sets.assign(3, t.header.short_term);
       t.header.short_term_index = v;
       t.slice.type = kI;
     }, {{2, 3}}},
    {"long-term index", [](Trial& t, int v) {
       t.sps.long_term_candidates.assign(3, {0});
       // POC 0 leaves the short-term set, so the long-term entry alone names it. Three equal
       // candidates make indices 0 to 2 valid.
       t.header = trailing(3, {1, 2});
       t.header.long_term = {{.poc = 0, .sps_index = v}};
       t.slice.type = kI;
     }, {{2, 3}}},
    {"long-term count", [](Trial& t, int v) { t.header = trailing(3); t.header.long_term.assign(v, {0}); },
     {{16, 17}, {16, 33}}},
    {"luma denominator", [](Trial& t, int v) { t.slice.weights.log2_denominator[0] = v; }, {{7, 8}}},
    {"chroma denominator", [](Trial& t, int v) { t.slice.weights.log2_denominator[1] = v; }, {{7, 8}}},
    {"luma weight", [](Trial& t, int v) { t.weight(0).delta = v; }, {{127, 128}, {-128, -129}}},
    {"luma offset", [](Trial& t, int v) { t.weight(0).offset = v; }, {{127, 128}, {-128, -129}}},
    {"chroma weight", [](Trial& t, int v) { t.weight(1).delta = v; }, {{127, 128}, {-128, -129}}},
    {"chroma offset", [](Trial& t, int v) { t.weight(2).offset = v; }, {{511, 512}, {-512, -513}}},
    {"initial QP", [](Trial& t, int v) { t.pps.init_qp = v; }, {{51, 52}, {0, -1}}},
    {"slice QP", [](Trial& t, int v) { t.slice.qp = v; }, {{51, 52}, {0, -1}, {30, 30 + 256}}},
    {"block QP change", [](Trial& t, int v) { t.qp_delta = v; }, {{25, 26}, {-26, -27}}},
    {"PPS chroma QP offset", [](Trial& t, int v) { t.pps.chroma_qp_offset[0] = v; }, {{12, 13}, {-12, -13}}},
    {"slice chroma QP offset", [](Trial& t, int v) { t.slice.chroma_qp_offset[1] = v; }, {{12, 13}, {-12, -13}}},
    {"PPS beta offset", [](Trial& t, int v) { t.pps.deblocking.beta_offset_div2 = v; }, {{6, 7}, {0, 128}}},
    {"PPS tc offset", [](Trial& t, int v) { t.pps.deblocking.tc_offset_div2 = v; }, {{-6, -7}, {0, 128}}},
    {"slice beta offset", [](Trial& t, int v) { t.slice.deblocking = {true, v, 0}; }, {{6, 7}, {-6, -7}}},
    {"slice tc offset", [](Trial& t, int v) { t.slice.deblocking = {true, 0, v}; }, {{6, 7}, {-6, -7}}},
    {"entry point bits", [](Trial& t, int v) { t.pps.wavefronts = true; t.slice.entry_point_bits = v; }, {{32, 33}}},
};
// clang-format on

// The streams are sound but for the one value, so only its range check can refuse them.
TEST(ParameterSets, EachValueIsHeldToItsRange) {
  for (const Limit& limit : kLimits) {
    const auto stream_with = [&](int value) {
      Trial trial;
      limit.set(trial, value);
      return trial.write();
    };
    for (const auto& [accepted, refused] : limit.accepted_and_refused) {
      EXPECT_TRUE(decodes_exactly(stream_with(accepted))) << limit.name << " " << accepted;
      EXPECT_EQ(first_failure(stream_with(refused)), kStreamInvalidData) << limit.name << " " << refused;
    }
  }
}

}  // namespace
}  // namespace zavo::test::h265
