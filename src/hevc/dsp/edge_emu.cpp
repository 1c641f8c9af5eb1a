/*
 * Copies a block out of a plane row by row, clamping the row number and repeating the outermost
 * samples for columns outside. The initialiser leaves the table untouched above 8 bits.
 */
#include "hevc/dsp/edge_emu.h"

#include <cstring>

#include "platform/cpu.h"

#if ZAVO_ARCH_X86
#include "hevc/dsp/x86/edge_emu_mmx.h"
#endif

namespace zavo {

void edge_emu_block(uint8_t* dst, const uint8_t* plane, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                    int block_w, int block_h, int src_x, int src_y, int w, int h) {
  if (w == 0 || h == 0) return;
  const EdgeOverlap columns(src_x, block_w, w);
  for (int y = 0; y < block_h; ++y, dst += dst_stride) {
    const uint8_t* row = plane + std::clamp(src_y + y, 0, h - 1) * src_stride + columns.source;
    std::memcpy(dst + columns.start, row, columns.end - columns.start);
    // Needs the copy above, whose end samples it spreads: src_x = -3 gives start 3, and dst[3]
    // fills positions 0 to 2.
    std::memset(dst, dst[columns.start], columns.start);
    std::memset(dst + columns.end, dst[columns.end - 1], block_w - columns.end);
  }
}

void edge_emu_init(EdgeEmuTable& table, int bit_depth) {
  if (bit_depth > 8) return;
  table.emulate = edge_emu_block;
#if ZAVO_ARCH_X86
  edge_emu_init_x86(table);
#endif
}

}  // namespace zavo
