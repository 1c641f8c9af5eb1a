// The colour cube in cells of 8 x 8 x 8, and the nearest palette entries for a whole cell at once.
#pragma once

#include <array>
#include <cstdint>

#include "convert/gif/palette.h"

namespace zavo {

inline constexpr unsigned kCellSide = 8;
inline constexpr unsigned kCellColors = kCellSide * kCellSide * kCellSide;
inline constexpr unsigned kCellsPerAxis = (kChannelMax + 1) / kCellSide;
inline constexpr unsigned kCellCount = kCellsPerAxis * kCellsPerAxis * kCellsPerAxis;

constexpr unsigned cell_of(Rgb color) {
  return (color.b / kCellSide * kCellsPerAxis + color.g / kCellSide) * kCellsPerAxis + color.r / kCellSide;
}

constexpr unsigned place_in_cell(Rgb color) {
  return (color.b % kCellSide * kCellSide + color.g % kCellSide) * kCellSide + color.r % kCellSide;
}

// A palette index for each place in a cell.
using CellTable = std::array<uint8_t, kCellColors>;

// For the cell around `color`, whose own nearest entry is `favourite`. Colours to which several entries are
// equally near get `tie`. Equal entries stand together in the palette, and count as the first of them.
CellTable nearest_in_cell(const PlanarPalette& palette, Rgb color, uint8_t favourite, uint8_t tie);

}  // namespace zavo
