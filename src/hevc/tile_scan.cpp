/*
 * Walks the tiles row by row, and the CTBs in raster order within each, to fill the tables between
 * raster and coding order and the tile of each CTB.
 */
#include "hevc/tile_scan.h"

namespace zavo {
namespace {

int tile_size(const MemArray<int32_t>& coded_sizes, int64_t index, int tiles, int ctbs) {
  // Uniform tiles are differences of rounded-down borders, so they add up to `ctbs` exactly: 10
  // CTBs in 3 tiles give 3, 3 and 4.
  return coded_sizes ? coded_sizes[index]
                     : static_cast<int>((index + 1) * ctbs / tiles - index * ctbs / tiles);
}

}  // namespace

void hevc_fill_tile_scan(TileScan& scan, const SeqParamSet& sps, const PicParamSet& pps) {
  int ts = 0;
  for (int row = 0, top = 0; row < pps.num_tile_rows; ++row) {
    const int bottom = top + tile_size(pps.row_height, row, pps.num_tile_rows, sps.ctb_height);
    for (int column = 0, left = 0; column < pps.num_tile_columns; ++column) {
      const int right = left + tile_size(pps.column_width, column, pps.num_tile_columns, sps.ctb_width);
      for (int y = top; y < bottom; ++y) {
        for (int rs = y * sps.ctb_width + left; rs < y * sps.ctb_width + right; ++rs, ++ts) {
          scan.ctb_addr_rs_to_ts[rs] = ts;
          scan.ctb_addr_ts_to_rs[ts] = rs;
          scan.tile_id[rs] = row * pps.num_tile_columns + column;
        }
      }
      left = right;
    }
    top = bottom;
  }
}

}  // namespace zavo
