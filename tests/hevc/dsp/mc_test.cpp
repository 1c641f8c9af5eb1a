/*
 * Checks motion compensation in three layers: a direct two-dimensional sum, the plain kernels and
 * the kernels that hevc_dsp_init selects. `filled` makes reference blocks, by_formula and
 * by_kernels turn a pair of them into all five kinds of prediction, and `check` compares the
 * results. Both blocks of a pair must have the same shape, as the size is taken from the first.
 * The last test decodes the corpus with AVX2 forbidden and then allowed.
 */
#include "hevc/dsp/kernel_fixture.h"
#include "platform/cpu.h"
#include "support/corpus.h"

namespace zavo::test {
namespace {

// Tables 8-8 and 8-9, with the full-sample position as a filter like any other.
constexpr int kLuma[4][8] = {{0, 0, 0, 64},
                             {-1, 4, -10, 58, 17, -5, 1},
                             {-1, 4, -11, 40, 40, -11, 4, -1},
                             {0, 1, -5, 17, 58, -10, 4, -1}};
// Each row sums to 64, the full-sample one included, so every position has the same gain and needs
// no case of its own.
constexpr int kChroma[8][4] = {{0, 64},          {-2, 58, 10, -2}, {-4, 54, 16, -2}, {-6, 46, 28, -4},
                               {-4, 36, 36, -4}, {-4, 28, 46, -6}, {-2, 16, 54, -4}, {-2, 10, 58, -2}};

// A reference block in a buffer that ends where a kernel must stop reading.
struct Source {
  int taps() const { return luma ? 8 : 4; }
  int stride() const { return width + taps() - 1; }
  int factor(int i, int j) const {
    return luma ? kLuma[mx][i] * kLuma[my][j] : kChroma[mx][i] * kChroma[my][j];
  }
  // Skips the rows and columns that the filter needs before the block: three of each for luma, one
  // for chroma.
  const uint8_t* origin() const { return &samples[(taps() / 2 - 1) * (stride() + 1)]; }

  int prediction(int x, int y) const {
    int sum = 0;
    for (int k = 0; k < taps() * taps(); ++k) {
      sum += factor(k % taps(), k / taps()) * samples[(y + k / taps()) * stride() + x + k % taps()];
    }
    // Two filters of gain 64 give 4096, and the shift leaves 64 times the sample, so a flat area
    // of 255 gives 16320.
    return sum >> 6;
  }

  bool luma;
  int width, height, mx, my;
  std::vector<uint8_t> samples{};
};

struct Weights {
  int denom, w0, w1, o0, o1;
};

// What all five kinds make of a pair of blocks.
struct Predictions {
  bool operator==(const Predictions&) const = default;

  std::vector<int16_t> intermediate;
  TestPlane uni{}, uni_weighted{}, bi{}, bi_weighted{};
};

Predictions by_kernels(const McKernels& kernels, const Source& a, const Source& b, Weights w) {
  // Kernels are chosen by width class and by whether each fraction is nonzero, vertical first.
  const auto pick = [](const auto& slots, const Source& s) {
    return slots[kMcWidthClass[s.width]][s.my != 0][s.mx != 0];
  };
  constexpr int kStride = TestPlane::kStride;
  const int width = a.width, height = a.height;
  Predictions p{std::vector<int16_t>(width * height)};
  int16_t* first = p.intermediate.data();
  // Must run before the two bi kernels, which read this block's intermediate values as their first
  // prediction.
  pick(kernels.to_intermediate, a)(first, width, a.origin(), a.stride(), height, a.mx, a.my, width);
  pick(kernels.uni, a)(p.uni.origin(), kStride, a.origin(), a.stride(), height, a.mx, a.my, width);
  pick(kernels.uni_weighted, a)(p.uni_weighted.origin(), kStride, a.origin(), a.stride(), height, w.denom,
                                w.w0, w.o0, a.mx, a.my, width);
  pick(kernels.bi, b)(p.bi.origin(), kStride, b.origin(), b.stride(), first, width, height, b.mx, b.my,
                      width);
  pick(kernels.bi_weighted, b)(p.bi_weighted.origin(), kStride, b.origin(), b.stride(), first, width, height,
                               w.denom, w.w0, w.w1, w.o0, w.o1, b.mx, b.my, width);
  return p;
}

// 8.5.3.3.4.2 and 8.5.3.3.4.3.
Predictions by_formula(const Source& a, const Source& b, Weights w) {
  Predictions p;
  const int log2_wd = w.denom + 6;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const int s0 = a.prediction(x, y), s1 = b.prediction(x, y);
      // The bias keeps the value within 16 bits, as a prediction can reach 33150.
      p.intermediate.push_back(static_cast<int16_t>(s0 - kMcIntermediateBias));
      p.uni.at(x, y) = clip_sample((s0 + 32) >> 6);
      // With denom 3 and the neutral weight 8, a flat 100 gives (6400 * 8 + 256) >> 9 = 100 before
      // the offset.
      p.uni_weighted.at(x, y) = clip_sample(((s0 * w.w0 + (1 << (log2_wd - 1))) >> log2_wd) + w.o0);
      p.bi.at(x, y) = clip_sample((s0 + s1 + 64) >> 7);
      p.bi_weighted.at(x, y) =
          clip_sample((s0 * w.w0 + s1 * w.w1 + ((w.o0 + w.o1 + 1) << log2_wd)) >> (log2_wd + 1));
    }
  }
  return p;
}

class Interpolation : public KernelTest {
 protected:
  // The base class has already filled `dsp_` through the general setup. This table gets the motion
  // compensation kernels alone, as the plain set to compare with.
  Interpolation() { hevc_dsp_mc_init(plain_.mc_luma, plain_.mc_chroma); }

  // With `extreme` 1 or -1, the first sample's prediction is as high or as low as it can be.
  Source filled(Source s, int extreme) {
    // Just the rows that the filter touches, plus the kMcOverread bytes that a kernel may read
    // beyond them.
    s.samples.resize(s.stride() * (s.height + s.taps() - 1) + kMcOverread);
    for (uint8_t& sample : s.samples) sample = extreme ? 255 * between(0, 1) : between(0, 255);
    // Sets a sample to 255 where its factor has the sign of `extreme` and to 0 elsewhere, so no
    // product works against the sum.
    for (int k = 0; extreme && k < s.taps() * s.taps(); ++k) {
      s.samples[k / s.taps() * s.stride() + k % s.taps()] =
          extreme * s.factor(k % s.taps(), k / s.taps()) > 0 ? 255 : 0;
    }
    return s;
  }

  void check(const Source& a, const Source& b) {
    const int denom = between(0, 7);
    const Weights w = {denom, (1 << denom) + between(-128, 127), (1 << denom) + between(-128, 127),
                       between(-128, 127), between(-128, 127)};
    // One member pointer picks the same set from both tables.
    const auto set = a.luma ? &HevcDspTable::mc_luma : &HevcDspTable::mc_chroma;
    SCOPED_TRACE(testing::Message() << a.taps() << " taps, " << a.width << " x " << a.height << " at " << a.mx
                                    << ", " << a.my);
    const Predictions plain = by_kernels(plain_.*set, a, b, w);
    // The plain kernels are proved against the formula first, so a failure in the next line points
    // to the selected ones.
    ASSERT_TRUE(plain == by_formula(a, b, w));
    ASSERT_TRUE(by_kernels(dsp_.*set, a, b, w) == plain);
  }

  HevcDspTable plain_{};
};

TEST_F(Interpolation, PlainAndVectorKernelsMatchTheFormulaAtEveryWidthAndFraction) {
  for (const int width : kMcClassWidths) {
    for (const bool luma : {true, false}) {
      const int fractions = luma ? 4 : 8;
      // i counts through three extremes, then mx, then my: for luma, 29 means extreme 1, mx 1 and
      // my 2.
      for (int i = 0; i < 3 * fractions * fractions; ++i) {
        const int height = i % 16 == 0 ? kMaxPbSize : 2 * between(1, 4);
        const Source shape = {luma, width, height, i / 3 % fractions, i / 3 / fractions};
        ASSERT_NO_FATAL_FAILURE(check(filled(shape, i % 3 - 1), filled(shape, between(-1, 1))));
      }
    }
  }
}

TEST_F(Interpolation, TheLargestPredictionDoesNotWrap) {
  const Source shape = {true, 8, 8, 2, 2};
  const Source highest = filled(shape, 1);
  // The half-sample filter has 88 in positive and -24 in negative factors, so the peak is (88 * 88
  // + 24 * 24) * 255 >> 6 = 33150, more than an int16_t holds.
  ASSERT_EQ(highest.prediction(0, 0), 33150);
  for (int round = 0; round < 50; ++round) {
    // Odd rounds pair two highest predictions, even ones the highest with the lowest. The weights
    // are drawn anew each time.
    ASSERT_NO_FATAL_FAILURE(check(highest, filled(shape, round % 2 ? 1 : -1)));
  }
}

TEST(VectorKernels, TheCorpusDecodesWithAndWithoutThem) {
  // The setting outlasts the loop, so `true` comes last and leaves the vector kernels allowed.
  for (const bool allowed : {false, true}) {
    cpu_allow_avx2(allowed);
    // Says nothing when they are allowed, because the machine may not have AVX2.
    EXPECT_TRUE(allowed || !cpu_has_avx2());
    for (const CorpusCase& stream : corpus_cases("streams/")) {
      EXPECT_EQ(summarize(decode_all(stream.read(), ZAVO_FORMAT_YUV420)),
                stream.summaries(ZAVO_FORMAT_YUV420))
          << stream.file << (allowed ? " with" : " without") << " vector kernels";
    }
  }
}

}  // namespace
}  // namespace zavo::test
