// A GIF colour table.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "convert/gif/pixels.h"

namespace zavo {

inline constexpr int kMaxPaletteSize = 256;

// The palettes that we make leave one entry for transparency.
inline constexpr int kMaxPaletteColors = kMaxPaletteSize - 1;

struct Palette {
  std::span<Rgb> entries() { return std::span(colors).first(size); }
  std::span<const Rgb> entries() const { return std::span(colors).first(size); }

  // Adds an entry for transparency, and as many more as make the size one that GIF allows: 2, 4, ... 256.
  // The new entries keep the colours that they held.
  void pad_for_transparency() { size = std::max(2, static_cast<int>(std::bit_ceil(size + 1u))); }

  std::array<Rgb, kMaxPaletteSize> colors = {};
  int size = 0;
};

// A palette channel by channel, for loops over all entries to vectorise.
struct PlanarPalette {
  void assign(const Palette& palette) {
    size = palette.size;
    for (int i = 0; i < size; ++i) {
      r[i] = palette.colors[i].r;
      g[i] = palette.colors[i].g;
      b[i] = palette.colors[i].b;
    }
  }

  std::array<int16_t, kMaxPaletteSize> r = {}, g = {}, b = {};
  int size = 0;
};

}  // namespace zavo
