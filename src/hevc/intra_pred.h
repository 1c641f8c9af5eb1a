// Intra prediction of one block (8.4.4.2): the neighbours are gathered here, and the kernels do the rest.
#pragma once

#include "hevc/dsp/dsp.h"

namespace zavo {

struct HevcDecoder;

// Arrays are indexed by log2_size - 2.
struct HevcIntraPredTable {
  // (x0, y0) is a luma position, also for chroma. The avail_ flags must be set for the block's luma area.
  void (*predict[kTransformSizes])(HevcDecoder& dec, int x0, int y0, int c_idx);
  void (*planar[kTransformSizes])(uint8_t* dst, const uint8_t* top, const uint8_t* left, ptrdiff_t stride);
  void (*dc)(uint8_t* dst, const uint8_t* top, const uint8_t* left, ptrdiff_t stride, int log2_size,
             int c_idx);
  void (*angular[kTransformSizes])(uint8_t* dst, const uint8_t* top, const uint8_t* left, ptrdiff_t stride,
                                   int c_idx, int mode);
};

void hevc_intra_pred_init(HevcIntraPredTable& table, int bit_depth);

}  // namespace zavo
