// Edge emulation in MMX. It leaves the processor in MMX state, which every decode call ends by clearing.
#pragma once

#include "hevc/dsp/edge_emu.h"

namespace zavo {

void edge_emu_block_mmx(uint8_t* dst, const uint8_t* plane, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                        int block_w, int block_h, int src_x, int src_y, int w, int h);

// Installs it if the processor has MMX.
void edge_emu_init_x86(EdgeEmuTable& table);

}  // namespace zavo
