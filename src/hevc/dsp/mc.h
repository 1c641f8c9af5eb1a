// Fractional sample interpolation and weighted prediction (8.5.3.3.3, 8.5.3.3.4).
//
// `src` is the block's integer position in the reference; mx and my are quarter (luma) or eighth (chroma)
// samples. A kernel writes exactly width x height samples, both even. It may read, without using them, up to
// kMcOverread bytes past the last sample that a row needs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zavo {

inline constexpr int kMaxPbSize = 64;
inline constexpr int kMcOverread = 24;

// A two-dimensional prediction spans -16,830 to 33,150, so an intermediate sample is stored less this bias.
inline constexpr int kMcIntermediateBias = 8192;

using McToIntermediateFn = void (*)(int16_t* dst, ptrdiff_t dst_stride, const uint8_t* src,
                                    ptrdiff_t src_stride, int height, int mx, int my, int width);
using McUniFn = void (*)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                         int height, int mx, int my, int width);
using McUniWeightedFn = void (*)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                                 int height, int denom, int wx, int ox, int mx, int my, int width);
// `src2` is the list-0 prediction as an intermediate, and goes with wx0 and ox0.
using McBiFn = void (*)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                        const int16_t* src2, ptrdiff_t src2_stride, int height, int mx, int my, int width);
using McBiWeightedFn = void (*)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                                const int16_t* src2, ptrdiff_t src2_stride, int height, int denom, int wx0,
                                int wx1, int ox0, int ox1, int mx, int my, int width);

// The block width of each class; class 0 also serves every width that is not listed.
inline constexpr std::array<int, 10> kMcClassWidths = {2, 4, 6, 8, 12, 16, 24, 32, 48, 64};
inline constexpr int kMcWidthClasses = kMcClassWidths.size();

inline constexpr auto kMcWidthClass = [] {
  std::array<uint8_t, kMaxPbSize + 1> classes{};
  for (int i = 0; i < kMcWidthClasses; ++i) classes[kMcClassWidths[i]] = static_cast<uint8_t>(i);
  return classes;
}();

// Each array is indexed [width class][my != 0][mx != 0].
struct McKernels {
  McToIntermediateFn to_intermediate[kMcWidthClasses][2][2];
  McUniFn uni[kMcWidthClasses][2][2];
  McUniWeightedFn uni_weighted[kMcWidthClasses][2][2];
  McBiFn bi[kMcWidthClasses][2][2];
  McBiWeightedFn bi_weighted[kMcWidthClasses][2][2];
};

// Fills both sets with the portable kernels.
void hevc_dsp_mc_init(McKernels& luma, McKernels& chroma);

}  // namespace zavo
