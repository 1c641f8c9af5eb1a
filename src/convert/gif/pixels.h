// Colours, and the pixels of an R, G, B, A frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "api/frame_record.h"

namespace zavo {

inline constexpr int kChannelMax = 255;

struct Rgb {
  bool operator==(const Rgb&) const = default;

  uint8_t r, g, b;
};

struct Rgba {
  // Compilers vectorise whole words far better than every fourth byte.
  uint32_t word() const {
    uint32_t bytes;
    std::memcpy(&bytes, this, sizeof bytes);
    return bytes;
  }
  bool operator==(const Rgba& other) const { return word() == other.word(); }

  // GIF knows no degrees of transparency.
  bool is_opaque() const { return (word() & Rgba{0, 0, 0, kChannelMax}.word()) != 0; }

  Rgb color() const { return {r, g, b}; }
  void recolor(Rgb color) { *this = {color.r, color.g, color.b, a}; }

  uint8_t r, g, b, a;
};

inline std::span<Rgba> pixel_row(ZavoFrame& frame, int y) {
  uint8_t* row = frame.plane[0] + ptrdiff_t{y} * frame.stride[0];
  return {reinterpret_cast<Rgba*>(row), static_cast<size_t>(frame.width)};
}

inline std::span<const Rgba> pixel_row(const ZavoFrame& frame, int y) {
  return pixel_row(const_cast<ZavoFrame&>(frame), y);
}

}  // namespace zavo
