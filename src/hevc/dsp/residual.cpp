/*
 * Adds residuals to 8-bit predictions, scales or accumulates coefficients that skip the transform,
 * and unpacks raw samples from the bitstream. The functions are independent of each other;
 * coefficient blocks are square, packed without gaps and changed in place.
 */
#include "hevc/dsp/residual.h"

#include "hevc/dsp/lanes.h"

namespace zavo {
namespace {

using namespace lanes;

// The residual is bounded first, since the sum could otherwise leave 16 bits.
I16 add_clipped(I16 samples, const int16_t* residual) {
  // Unbounded, 255 + 32,767 would wrap to a negative number and clip to 0 instead of 255.
  return clip_to_sample(samples + min(load<I16>(residual), splat<I16>(UINT8_MAX)));
}

}  // namespace

template <int N>
void add_residual(uint8_t* dst, const int16_t* residual, ptrdiff_t stride) {
#pragma GCC unroll 4
  // Each step handles one vector of samples, which spans several rows when N is small; the
  // residual is contiguous, while dst has a stride.
  for (int i = 0; i < N * N / kCount<U8>; ++i, residual += kCount<U8>) {
    const U8 samples = load_rows<N>(dst, stride, i);
    const I16 low = add_clipped(widen_low(samples), residual);
    const I16 high = add_clipped(widen_high(samples), residual + kCount<I16>);
    store_rows<N>(dst, stride, i, narrow(low, high));
  }
}

template void add_residual<4>(uint8_t*, const int16_t*, ptrdiff_t);
template void add_residual<8>(uint8_t*, const int16_t*, ptrdiff_t);
template void add_residual<16>(uint8_t*, const int16_t*, ptrdiff_t);
template void add_residual<32>(uint8_t*, const int16_t*, ptrdiff_t);

void hevc_dsp_transform_skip(int16_t* coeffs, int log2_size) {
  // For a 4x4 block the shift is 5: 40 becomes ((40 >> 4) + 1) >> 1 = 1, the same as (40 + 16) >>
  // 5.
  const int shift = 7 - log2_size;
  for (int i = 0; i < 1 << 2 * log2_size; i += kCount<I16>) {
    // Rounding in two steps keeps the sum within 16 bits.
    store(coeffs + i, ((load<I16>(coeffs + i) >> (shift - 1)) + 1) >> 1);
  }
}

void hevc_dsp_residual_dpcm(int16_t* coeffs, int log2_size, bool vertical) {
  const int size = 1 << log2_size;
  const int previous = vertical ? size : 1;
  // Ascending order matters, as each step reads a finished sum: 3, 1, -2 becomes 3, 4, 2.
  for (int y = vertical ? 1 : 0; y < size; ++y) {
    for (int x = vertical ? 0 : 1; x < size; ++x) coeffs[y * size + x] += coeffs[y * size + x - previous];
  }
}

void hevc_dsp_put_pcm(uint8_t* dst, ptrdiff_t stride, int width, int height, BitReader& bits, int bit_depth) {
  for (int y = 0; y < height; ++y, dst += stride) {
    // Scales up to 8 bits, so a 5-bit 31 becomes 248; bit_depth must not exceed 8.
    for (int x = 0; x < width; ++x) dst[x] = hevc_bitreader_read_bits(bits, bit_depth) << (8 - bit_depth);
  }
}

}  // namespace zavo
