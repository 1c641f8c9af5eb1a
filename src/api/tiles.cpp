// A frame coded as a grid of pictures, which follow each other in one stream.
#include <algorithm>

#include "api/decoder.h"

using namespace zavo;

namespace {

// The last tile takes the remainder, and is in the file even when that is 0.
int tiles_along(int size, int tile_size) { return size / tile_size + 1; }

bool grid_fits(const ZerfTileGrid& grid, const ZerfHeader& header) {
  if (grid.tile_width == 0 || grid.tile_height == 0) return false;
  const int64_t columns = tiles_along(header.width, grid.tile_width);
  return columns * tiles_along(header.height, grid.tile_height) == grid.tile_count;
}

}  // namespace

// The stream decoder holds only the last tile, so a frame that a callback may spoil and refuse needs a copy.
int ZavoDecoder::decode_tiles(ByteSpan payload, Conversion conversion) {
  if (!grid_fits(grid_, header_)) return ZAVO_ERR_TILE_GRID;
  if (progress_.pictures_decoded == grid_.tile_count) {
    if (placed_tiles_) copy_into_frame(*placed_tiles_, *canvas_);
    return ZAVO_OK;
  }
  if (callback_) {
    if (const int code = ensure_frame(placed_tiles_, even_width(), even_height())) return code;
  }
  if (const int code = decode_remaining_tiles(payload, conversion)) return code;
  if (placed_tiles_) copy_into_frame(*canvas_, *placed_tiles_);
  return ZAVO_OK;
}

int ZavoDecoder::decode_remaining_tiles(ByteSpan payload, Conversion conversion) {
  const int width = align_up(grid_.tile_width, 2);
  const int height = align_up(grid_.tile_height, 2);
  FrameRecordHandle tile;
  if (const int code = ensure_frame(tile, width, height)) return code;

  ByteReader reader(payload);
  for (int index = 0; index < grid_.tile_count; ++index) {
    const ByteSpan stream = reader.take(reader.read_u32());
    if (index < progress_.pictures_decoded) continue;
    if (const int code = decode_stream(*main_decoder_, stream, progress_.video_consumed, tile->plane[0],
                                       width, height, conversion)) {
      return code;
    }
    place_tile(index, *tile);
    ++progress_.pictures_decoded;
    progress_.video_consumed = 0;
  }
  return ZAVO_OK;
}

void ZavoDecoder::place_tile(int index, const ZavoFrame& tile) {
  const int columns = tiles_along(header_.width, grid_.tile_width);
  const int x = index % columns * grid_.tile_width;
  const int y = index / columns * grid_.tile_height;
  const int width = std::min(grid_.tile_width, header_.width - x);
  const int height = std::min(grid_.tile_height, header_.height - y);
  copy_into_area(tile, *canvas_, {x, y, width, height});
}
