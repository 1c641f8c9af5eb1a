// Maps frames to a palette that serves the whole animation: the container's, or the global one.
#pragma once

#include <cstdint>

#include "convert/gif/color_cache.h"
#include "convert/gif/error_diffusion.h"
#include "convert/gif/palette.h"

namespace zavo {

// Writes the indexes of the opaque pixels and returns one that none of them has, for transparency. The opaque
// pixels take the palette colour nearest to their own, without diffusion, so that what stands still in the
// animation compares equal from frame to frame.
uint8_t quant_map_frame_dithered(const Palette& palette, ZavoFrame& frame, MappingBuffers buffers,
                                 ColorCache& color_cache);

}  // namespace zavo
