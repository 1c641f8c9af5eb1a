/*
 * Maps a frame to a palette that is already settled, in two passes through the same colour cache.
 * The first diffuses errors and writes the index buffer that goes into the GIF, counting how often
 * each entry is used. The second gives the frame's own pixels their plain nearest colours, so
 * frame and indexes may differ. The counts then choose the index to give up for transparency.
 */
#include "convert/gif/fixed_palette.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <span>

namespace zavo {
namespace {

// Weighs the channels 3, 5 and 2, so a green difference of 10 counts 50 and a red one 30. Of equal
// distances the lowest index wins.
uint8_t quant_nearest_other_color(const Palette& palette, int index) {
  const Rgb color = palette.colors[index];
  int best_distance = INT_MAX;
  int best = 0;
  for (int i = 0; i < palette.size; ++i) {
    const Rgb other = palette.colors[i];
    const int distance =
        3 * std::abs(color.r - other.r) + 5 * std::abs(color.g - other.g) + 2 * std::abs(color.b - other.b);
    if (i != index && distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

void recolor_undithered(const Palette& palette, ZavoFrame& frame, ColorCache& color_cache) {
  for (int y = 0; y < frame.height; ++y) {
    for (Rgba& pixel : pixel_row(frame, y)) {
      if (pixel.is_opaque()) pixel.recolor(palette.colors[color_cache.nearest(pixel.color())]);
    }
  }
}

}  // namespace

uint8_t quant_map_frame_dithered(const Palette& palette, ZavoFrame& frame, MappingBuffers buffers,
                                 ColorCache& color_cache) {
  std::array<int32_t, kMaxPaletteSize> usage = {};
  diffuse_errors(frame, palette, buffers, [&](Rgb color) {
    const uint8_t index = color_cache.nearest(color);
    ++usage[index];
    return index;
  });
  // Must follow the diffusion, which computes its errors from the frame's original colours.
  recolor_undithered(palette, frame, color_cache);

  // When every entry is in use, the rarest gives way.
  const auto transparent =
      static_cast<uint8_t>(std::min_element(usage.begin(), usage.begin() + palette.size) - usage.begin());
  // The minimum is above 0 only when no entry is free. Usage of 50, 3, 20 and 7 gives up entry 1,
  // and its three pixels move to another entry.
  if (usage[transparent] > 0) {
    std::ranges::replace(std::span(buffers.index_buffer, frame.width * frame.height), transparent,
                         quant_nearest_other_color(palette, transparent));
  }
  return transparent;
}

}  // namespace zavo
