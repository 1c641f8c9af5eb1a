#include "convert/gif/color_cache.h"

namespace zavo {

bool ColorCache::init(Palette& palette) {
  if (!tables_.make_room(1)) return false;
  tables_.push_back({});
  quant_kdtree_build(palette, kd_tree_);
  palette_.assign(palette);
  return true;
}

uint8_t ColorCache::learn(Rgb color) {
  const uint8_t index = quant_kdtree_nearest(kd_tree_, color);
  Cell& cell = cells_[cell_of(color)];
  if (cell.table == 0) {
    if (!tables_.make_room(1)) return index;  // merely slower

    // The palette is sorted, so half of it away lies a very different colour, or none.
    cell = {static_cast<uint16_t>(tables_.size()), static_cast<uint8_t>(index + kMaxPaletteSize / 2)};
    tables_.push_back(nearest_in_cell(palette_, color, index, cell.unknown));
  }
  tables_[cell.table][place_in_cell(color)] = index;
  return index;
}

}  // namespace zavo
