// Block edge emulation, for reference blocks that reach beyond a picture's replicated border.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace zavo {

// Writes the block at (src_x, src_y) of a w x h plane to dst, taking the nearest sample for each position
// outside. `plane` is the sample at (0, 0), so that a far vector never forms a pointer outside the buffer.
using EdgeEmuFn = void (*)(uint8_t* dst, const uint8_t* plane, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                           int block_w, int block_h, int src_x, int src_y, int w, int h);

struct EdgeEmuTable {
  EdgeEmuFn emulate;
};

// Along one axis: the block's positions start to end - 1 come from the plane, from `source` on. A block that
// lies wholly outside is taken to overlap the nearest edge by one position, which gives the same samples.
struct EdgeOverlap {
  EdgeOverlap(int position, int block_size, int plane_size) {
    position = std::clamp(position, 1 - block_size, plane_size - 1);
    start = std::max(0, -position);
    end = std::min(block_size, plane_size - position);
    source = position + start;
  }

  int start, end, source;
};

void edge_emu_init(EdgeEmuTable& table, int bit_depth);

void edge_emu_block(uint8_t* dst, const uint8_t* plane, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                    int block_w, int block_h, int src_x, int src_y, int w, int h);

}  // namespace zavo
