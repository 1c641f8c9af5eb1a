// Error diffusion: a pixel takes half the error of its left neighbour, and a quarter each of the errors above
// and above right. An error is a pixel's own colour less the one it got, so errors do not build up.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "convert/gif/palette.h"

namespace zavo {

// Three channels, 16 bits apart in one integer, so that one addition serves them all. A negative channel
// borrows from the next, and pays back when a sum makes it positive again.
using WideColor = int64_t;

constexpr WideColor widen(Rgb color) {
  return WideColor{color.r} | WideColor{color.g} << 16 | WideColor{color.b} << 32;
}

// What mapping a frame writes to, besides the frame.
struct MappingBuffers {
  uint8_t* index_buffer;  // width x height, in packed rows; transparent pixels get no index
  WideColor* error_rows;  // width + 1: each column's latest error, and 0 beyond the last
};

// Rounded, and clamped to 0 to 255.
inline Rgb diffuse(WideColor own, WideColor left_error, WideColor up_error, WideColor up_right_error) {
  // Raised by 256, a channel lies in 1 to 766: bit 8 says that it is in range, and bit 9 that it is above.
  constexpr WideColor kEach = widen({1, 1, 1});
  const WideColor raised =
      (4 * (own + 256 * kEach) + 2 * left_error + up_error + up_right_error + 2 * kEach) >> 2;
  const WideColor in_range = (raised >> 8 & kEach) * kChannelMax;
  const WideColor above = (raised >> 9 & kEach) * kChannelMax;
  const WideColor clamped = (raised & in_range) | above;
  return {static_cast<uint8_t>(clamped), static_cast<uint8_t>(clamped >> 16),
          static_cast<uint8_t>(clamped >> 32)};
}

// Gives each opaque pixel the index that `index_of` finds for its diffused colour; errors pass over
// transparent pixels. `index_of` must not care in which order it is asked.
template <class IndexOf>
void diffuse_errors(const ZavoFrame& frame, const Palette& palette, MappingBuffers buffers,
                    IndexOf index_of) {
  // Along a row every pixel waits for the look-up of the one before it. So several rows advance together,
  // each far enough behind the one above to find its errors ready, and the processor overlaps their waits.
  constexpr int kRowsAtOnce = 4;
  constexpr int kLag = 3;

  std::array<WideColor, kMaxPaletteSize> wide_palette;
  std::ranges::transform(palette.entries(), wide_palette.begin(), widen);

  const int width = frame.width;
  WideColor* const errors = buffers.error_rows;
  std::fill_n(errors, width + 1, 0);

  struct Row {
    const Rgba* pixels;
    uint8_t* indexes;
    WideColor left_error;
  };
  const auto map_pixel = [&](Row& row, int x) {
    if (x < 0 || x >= width || !row.pixels[x].is_opaque()) return;
    const WideColor own = widen(row.pixels[x].color());
    const uint8_t index = index_of(diffuse(own, row.left_error, errors[x], errors[x + 1]));
    errors[x] = row.left_error = own - wide_palette[index];
    row.indexes[x] = index;
  };

  for (int top = 0; top < frame.height; top += kRowsAtOnce) {
    const int count = std::min(kRowsAtOnce, frame.height - top);
    std::array<Row, kRowsAtOnce> rows;
    for (int i = 0; i < count; ++i) {
      rows[i] = {pixel_row(frame, top + i).data(), buffers.index_buffer + (top + i) * width, 0};
    }
    for (int lead = 0; lead < width + kLag * (count - 1); ++lead) {
      for (int i = 0; i < count; ++i) map_pixel(rows[i], lead - kLag * i);
    }
  }
}

}  // namespace zavo
