// A four-byte pixel as one word, because compilers vectorise whole words far better than every fourth byte.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace zavo {

using Pixel = uint32_t;
inline constexpr int kPixelSize = sizeof(Pixel);

// The place of a byte in memory, for R, G, B, A. B, G, R, A has its alpha in the same place.
enum Channel : int { kRed, kGreen, kBlue, kAlpha };

constexpr int shift_of(Channel channel) {
  return 8 * (std::endian::native == std::endian::little ? channel : kAlpha - channel);
}

constexpr int channel_of(Pixel pixel, Channel channel) {
  return static_cast<int>(pixel >> shift_of(channel) & 0xFF);
}
constexpr Pixel in_channel(Channel channel, uint32_t value) { return value << shift_of(channel); }

inline constexpr Pixel kAlphaBits = in_channel(kAlpha, 0xFF);

inline Pixel load_pixel(const uint8_t* row, int x) {
  Pixel pixel;
  std::memcpy(&pixel, row + kPixelSize * x, kPixelSize);
  return pixel;
}

inline void store_pixel(uint8_t* row, int x, Pixel pixel) {
  std::memcpy(row + kPixelSize * x, &pixel, kPixelSize);
}

}  // namespace zavo
