// Remembers the nearest entry of a fixed palette for the colours that a conversion meets.
//
// A cell of the colour cube gets its table when the first of its colours is asked for. Only a few entries can
// be the nearest anywhere in a cell, and trying those on all of its colours at once costs as much as a
// handful of tree searches. The tree is left to decide between entries that are equally near.
#pragma once

#include <array>
#include <cstdint>

#include "convert/gif/color_cell.h"
#include "convert/gif/growing_array.h"
#include "convert/gif/kd_tree.h"
#include "convert/gif/palette.h"

namespace zavo {

class ColorCache {
 public:
  // Sorts the palette as quant_kdtree_build does. A cache serves one palette in its life.
  [[nodiscard]] bool init(Palette& palette);

  // What quant_kdtree_nearest answers.
  uint8_t nearest(Rgb color) {
    const Cell cell = cells_[cell_of(color)];
    const uint8_t index = tables_[cell.table][place_in_cell(color)];
    if (index == cell.unknown) [[unlikely]] {
      return learn(color);
    }
    return index;
  }

 private:
  // A cell starts with table 0, which knows nothing.
  struct Cell {
    uint16_t table;

    // Any byte can be an index, so each cell picks an unlikely one to mean "ask the tree". Should that be the
    // true answer, the tree gives it every time.
    uint8_t unknown;
  };

  uint8_t learn(Rgb color);

  std::array<Cell, kCellCount> cells_ = {};
  GrowingArray<CellTable> tables_;
  PlanarPalette palette_;
  KdTree kd_tree_;
};

}  // namespace zavo
