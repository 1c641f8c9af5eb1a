// What the portable and the vector interpolation kernels share. A kernel is a type with
//   static void run(const McBlock&, const Output&)
// for each of the outputs below; McEntryPoints gives it the five signatures of the table.
#pragma once

#include "hevc/dsp/mc.h"

namespace zavo {

inline constexpr int kLumaTaps = 8;
inline constexpr int kChromaTaps = 4;
inline constexpr int kMcPrecision = 6;  // every filter's coefficients add up to 1 << kMcPrecision

// fL and fC (Tables 8-8 and 8-9), by fraction.
inline constexpr int8_t kLumaFilters[4][kLumaTaps] = {{0, 0, 0, 64, 0, 0, 0, 0},
                                                      {-1, 4, -10, 58, 17, -5, 1, 0},
                                                      {-1, 4, -11, 40, 40, -11, 4, -1},
                                                      {0, 1, -5, 17, 58, -10, 4, -1}};
inline constexpr int8_t kChromaFilters[8][kChromaTaps] = {
    {0, 64, 0, 0},    {-2, 58, 10, -2}, {-4, 54, 16, -2}, {-6, 46, 28, -4},
    {-4, 36, 36, -4}, {-4, 28, 46, -6}, {-2, 16, 54, -4}, {-2, 10, 58, -2}};

template <int Taps>
[[gnu::always_inline]] inline const int8_t* mc_filter(int fraction) {
  return Taps == kLumaTaps ? kLumaFilters[fraction] : kChromaFilters[fraction];
}

struct McBlock {
  const uint8_t* src;
  ptrdiff_t stride;
  int width, height;
  int mx, my;
};

struct McToIntermediate {
  int16_t* dst;
  ptrdiff_t stride;
};

// (prediction * weight + first * first_weight + rounding) >> shift, where `first` is an intermediate.
// Without explicit weights the numbers are fixed, and the kernels have faster ways to the same result.
template <bool Bi, bool Weighted>
struct McToSamples {
  uint8_t* dst;
  ptrdiff_t stride;
  const int16_t* first = nullptr;
  ptrdiff_t first_stride = 0;
  int weight = 1;
  int first_weight = Bi;
  int rounding = Bi ? kMcIntermediateBias + (1 << kMcPrecision) : 1 << (kMcPrecision - 1);
  int shift = kMcPrecision + Bi;
};

template <class Kernel>
struct McEntryPoints {
  static void to_intermediate(int16_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                              int height, int mx, int my, int width) {
    Kernel::run({src, src_stride, width, height, mx, my}, McToIntermediate{dst, dst_stride});
  }

  static void uni(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int height,
                  int mx, int my, int width) {
    Kernel::run({src, src_stride, width, height, mx, my}, McToSamples<false, false>{dst, dst_stride});
  }

  static void uni_weighted(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                           int height, int denom, int wx, int ox, int mx, int my, int width) {
    const int shift = denom + kMcPrecision;
    Kernel::run(
        {src, src_stride, width, height, mx, my},
        McToSamples<false, true>{dst, dst_stride, nullptr, 0, wx, 0, (2 * ox + 1) << (shift - 1), shift});
  }

  static void bi(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                 const int16_t* src2, ptrdiff_t src2_stride, int height, int mx, int my, int width) {
    Kernel::run({src, src_stride, width, height, mx, my},
                McToSamples<true, false>{dst, dst_stride, src2, src2_stride});
  }

  static void bi_weighted(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                          const int16_t* src2, ptrdiff_t src2_stride, int height, int denom, int wx0, int wx1,
                          int ox0, int ox1, int mx, int my, int width) {
    const int shift = denom + kMcPrecision + 1;
    const int rounding = kMcIntermediateBias * wx0 + ((ox0 + ox1 + 1) << (shift - 1));
    Kernel::run({src, src_stride, width, height, mx, my},
                McToSamples<true, true>{dst, dst_stride, src2, src2_stride, wx1, wx0, rounding, shift});
  }
};

}  // namespace zavo
