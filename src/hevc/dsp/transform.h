// The inverse transforms (8.6.4.2). Each turns an N x N block of coefficients into residuals, in place.
#pragma once

#include <cstdint>

namespace zavo {

// Every coefficient from column col_limit or row row_limit on is zero.
template <int N>
void idct(int16_t* coeffs, int col_limit, int row_limit);

// For a block whose only coefficient is the first.
template <int N>
void idct_dc(int16_t* coeffs);

void hevc_dsp_idst_4x4(int16_t* coeffs);

inline constexpr auto hevc_dsp_idct_4x4 = idct<4>;
inline constexpr auto hevc_dsp_idct_8x8 = idct<8>;
inline constexpr auto hevc_dsp_idct_16x16 = idct<16>;
inline constexpr auto hevc_dsp_idct_32x32 = idct<32>;
inline constexpr auto hevc_dsp_idct_dc_4x4 = idct_dc<4>;
inline constexpr auto hevc_dsp_idct_dc_8x8 = idct_dc<8>;
inline constexpr auto hevc_dsp_idct_dc_16x16 = idct_dc<16>;
inline constexpr auto hevc_dsp_idct_dc_32x32 = idct_dc<32>;

}  // namespace zavo
