// The kernels around the transforms: residuals that bypass them, adding a residual to its prediction, and
// PCM.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/bit_reader.h"

namespace zavo {

template <int N>
void add_residual(uint8_t* dst, const int16_t* residual, ptrdiff_t stride);

inline constexpr auto hevc_dsp_add_residual_4x4 = add_residual<4>;
inline constexpr auto hevc_dsp_add_residual_8x8 = add_residual<8>;
inline constexpr auto hevc_dsp_add_residual_16x16 = add_residual<16>;
inline constexpr auto hevc_dsp_add_residual_32x32 = add_residual<32>;

void hevc_dsp_transform_skip(int16_t* coeffs, int log2_size);

// Replaces each coefficient by the running sum down its column, or along its row.
void hevc_dsp_residual_dpcm(int16_t* coeffs, int log2_size, bool vertical);

void hevc_dsp_put_pcm(uint8_t* dst, ptrdiff_t stride, int width, int height, BitReader& bits, int bit_depth);

}  // namespace zavo
