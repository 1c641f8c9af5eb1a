// The deblocking filter's walk over the edges (8.7.2.5).
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// Filters the vertical edges of the CTB at (x0, y0), then the horizontal edges that this makes ready: those
// of the CTB to its left, and its own in the last column. CTBs must come in raster order.
void hevc_deblock_ctb(const HevcDecoder& dec, int x0, int y0);

}  // namespace zavo
