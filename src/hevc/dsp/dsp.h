// The table through which the decoder reaches its sample kernels. Kernels know samples, never the decoder.
// Pointers are placed at the block, strides count elements, and every 8-bit result is clipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/bit_reader.h"
#include "hevc/dsp/deblock.h"
#include "hevc/dsp/mc.h"
#include "hevc/dsp/sao.h"

namespace zavo {

inline constexpr int kTransformSizes = 4;  // 4x4 to 32x32, indexed by log2_size - 2

// Coefficient blocks are N x N, in raster order and 16-byte aligned; transforms work in place.
struct HevcDspTable {
  void (*extend_borders_32)(uint8_t* plane, ptrdiff_t stride, int width, int height);
  void (*extend_borders_16)(uint8_t* plane, ptrdiff_t stride, int width, int height);
  void (*put_pcm)(uint8_t* dst, ptrdiff_t stride, int width, int height, BitReader& bits, int bit_depth);
  void (*add_residual[kTransformSizes])(uint8_t* dst, const int16_t* residual, ptrdiff_t stride);
  void (*empty[9])();
  void (*transform_skip)(int16_t* coeffs, int log2_size);
  void (*residual_dpcm)(int16_t* coeffs, int log2_size, bool vertical);
  void (*idst_4x4)(int16_t* coeffs);
  // Every coefficient from column col_limit or row row_limit on is zero; both are multiples of 4.
  void (*idct[kTransformSizes])(int16_t* coeffs, int col_limit, int row_limit);
  void (*idct_dc[kTransformSizes])(int16_t* coeffs);
  SaoFn sao_band;
  SaoFn sao_edge;
  SaoRestoreFn sao_edge_restore;
  McKernels mc_luma;
  McKernels mc_chroma;
  DeblockKernels deblock;
  DeblockKernels deblock_protected;  // for pictures that may hold PCM or lossless blocks
};
static_assert(sizeof(HevcDspTable) == 438 * sizeof(void (*)()));

void hevc_dsp_init(HevcDspTable& dsp, int bit_depth);

// The architecture step of the table initialisers: replaces portable kernels by faster ones with the same
// results. `dsp` is null for a table that has none.
void hevc_dsp_arch_hook(HevcDspTable* dsp);

}  // namespace zavo
