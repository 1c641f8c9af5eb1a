// The planar, DC and angular intra kernels (8.4.4.2.4 to 8.4.4.2.6).
//
// top and left hold the 2N reference samples; index -1 of both is the corner. A kernel may read, without
// using them, kIntraOverread bytes before the corner and after the last sample.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zavo {

inline constexpr int kIntraOverread = 15;

inline constexpr int kIntraPlanar = 0;
inline constexpr int kIntraDc = 1;
inline constexpr int kIntraHorizontal = 10;
inline constexpr int kIntraVertical = 26;
inline constexpr int kIntraLastMode = 34;

template <int N>
void intra_planar(uint8_t* dst, const uint8_t* top, const uint8_t* left, ptrdiff_t stride);

void hevc_intra_dc(uint8_t* dst, const uint8_t* top, const uint8_t* left, ptrdiff_t stride, int log2_size,
                   int c_idx);

template <int N>
void intra_angular(uint8_t* dst, const uint8_t* top, const uint8_t* left, ptrdiff_t stride, int c_idx,
                   int mode);

inline constexpr auto hevc_intra_planar_4x4 = intra_planar<4>;
inline constexpr auto hevc_intra_planar_8x8 = intra_planar<8>;
inline constexpr auto hevc_intra_planar_16x16 = intra_planar<16>;
inline constexpr auto hevc_intra_planar_32x32 = intra_planar<32>;
inline constexpr auto hevc_intra_angular_4x4 = intra_angular<4>;
inline constexpr auto hevc_intra_angular_8x8 = intra_angular<8>;
inline constexpr auto hevc_intra_angular_16x16 = intra_angular<16>;
inline constexpr auto hevc_intra_angular_32x32 = intra_angular<32>;

}  // namespace zavo
