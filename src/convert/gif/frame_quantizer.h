// Gives each frame a palette of its own.
#pragma once

#include <cstdint>

#include "convert/gif/error_diffusion.h"
#include "convert/gif/octree.h"
#include "convert/gif/octree_lookup.h"
#include "convert/gif/palette.h"

namespace zavo {

// Working memory, kept from frame to frame.
struct FrameQuantizer {
  Octree octree;
  OctreeLookup lookup;
};

// Makes the palette of the frame's opaque pixels, writes their indexes and gives them their palette colours.
// Fails when memory runs out.
[[nodiscard]] bool quant_quantize_frame(FrameQuantizer& quantizer, ZavoFrame& frame, Palette& palette,
                                        MappingBuffers buffers);

}  // namespace zavo
