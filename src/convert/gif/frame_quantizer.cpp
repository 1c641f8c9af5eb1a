/*
 * Runs one frame through octree, palette, look-up and diffusion, in that order, as each step reads
 * what the one before it made. The pixels are recoloured last, from the finished indexes, because
 * the diffusion needs their original colours.
 */
#include "convert/gif/frame_quantizer.h"

namespace zavo {
namespace {

void recolor_by_index(ZavoFrame& frame, const Palette& palette, const uint8_t* index) {
  for (int y = 0; y < frame.height; ++y) {
    for (Rgba& pixel : pixel_row(frame, y)) {
      if (pixel.is_opaque()) pixel.recolor(palette.colors[*index]);
      // Advances past transparent pixels too, as the buffer has a place for every pixel.
      ++index;
    }
  }
}

}  // namespace

bool quant_quantize_frame(FrameQuantizer& quantizer, ZavoFrame& frame, Palette& palette,
                          MappingBuffers buffers) {
  if (!quant_octree_init(quantizer.octree) || !quant_octree_add_frame(quantizer.octree, frame, 1)) {
    return false;
  }
  quant_octree_reduce_to_palette(quantizer.octree, palette);

  OctreeLookup& lookup = quantizer.lookup;
  lookup.build(quantizer.octree, palette);
  diffuse_errors(frame, palette, buffers, [&](Rgb color) { return lookup.quant_octree_lookup(color); });
  recolor_by_index(frame, palette, buffers.index_buffer);
  return true;
}

}  // namespace zavo
