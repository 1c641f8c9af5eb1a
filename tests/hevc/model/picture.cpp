/*
 * Sets up a picture from its headers and answers questions of position: the tile and coding order
 * of a CTB, the neighbours a block may see, and the part that is output. The constructor leaves
 * the slices null, and neighbour relies on that to hide CTBs that are not coded yet.
 */
#include "hevc/model/picture.h"

#include <numeric>

namespace zavo::test::h265 {
namespace {

// The tile column or row that holds a CTB column or row (6.5.1).
int tile_of(int position, int ctbs, int tiles, const std::vector<int>& sizes) {
  int tile = 0;
  for (int end = 0; tile < tiles - 1; ++tile) {
    // Without sizes, 5 CTBs in 2 tiles split at 5 / 2 = 2, so the tiles get 2 and 3. The last tile
    // takes whatever is left.
    end = sizes.empty() ? (tile + 1) * ctbs / tiles : end + sizes[tile];
    if (position < end) break;
  }
  return tile;
}

}  // namespace

Picture::Picture(const Sps& sequence, const Pps& settings, int order_count)
    : sps(sequence),
      pps(settings),
      poc(order_count),
      planes(3, Plane(sps.width / 2, sps.height / 2, 128)),
      blocks(sps.width / 4, sps.height / 4),
      ctbs(sps.ctb_columns(), sps.ctb_rows()),
      tile_scan(sps.ctb_count()) {
  planes[0] = Plane(sps.width, sps.height);
  const Tiles tiles = pps.tiles.value_or(Tiles{});
  Rect{0, 0, ctbs.width, ctbs.height}.for_each([&](int x, int y) {
    ctbs.at(x, y).tile = tile_of(y, ctbs.height, tiles.rows, tiles.heights) * tiles.columns +
                         tile_of(x, ctbs.width, tiles.columns, tiles.widths);
  });
  std::iota(tile_scan.begin(), tile_scan.end(), 0);
  // Raster order within a tile, tile after tile: 4 by 2 CTBs in two tile columns give 0, 1, 4, 5,
  // 2, 3, 6, 7.
  std::ranges::sort(tile_scan, {}, [&](int address) { return std::pair(ctbs.cells[address].tile, address); });
}

const Block* Picture::neighbour(Rect from, int x, int y) const {
  if (!planes[0].contains(x, y)) return nullptr;
  const Ctb& here = ctb(from.x, from.y);
  const Ctb& there = ctb(x, y);
  return here.slice == there.slice && here.tile == there.tile ? &block(x, y) : nullptr;
}

Rect Picture::output_window() const {
  const auto crop = [&](int side) { return int64_t{sps.window[side]} * (sps.chroma ? 2 : 1); };
  const int64_t width = sps.width - crop(0) - crop(1);
  const int64_t height = sps.height - crop(2) - crop(3);
  if (width <= 0 || height <= 0) return {0, 0, sps.width, sps.height};
  return {static_cast<int>(crop(0)), static_cast<int>(crop(2)), static_cast<int>(width),
          static_cast<int>(height)};
}

}  // namespace zavo::test::h265
