// The deblocking filter's sample work (8.7.2.5). One call covers two segments of four lines, each with its
// own parameters; `pix` is q0 of the first line. no_p and no_q keep that side of a segment unchanged.
// A kernel may read four samples on either side of the edge, and write back those it does not change.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zavo {

using DeblockLumaFn = void (*)(uint8_t* pix, ptrdiff_t stride, const int beta[2], const int tc[2],
                               const uint8_t no_p[2], const uint8_t no_q[2]);
using DeblockChromaFn = void (*)(uint8_t* pix, ptrdiff_t stride, const int tc[2], const uint8_t no_p[2],
                                 const uint8_t no_q[2]);

// _h filters across a horizontal edge, _v across a vertical one.
struct DeblockKernels {
  DeblockLumaFn luma_h;
  DeblockLumaFn luma_v;
  DeblockChromaFn chroma_h;
  DeblockChromaFn chroma_v;
};

void hevc_dsp_deblock_luma_h(uint8_t* pix, ptrdiff_t stride, const int beta[2], const int tc[2],
                             const uint8_t no_p[2], const uint8_t no_q[2]);
void hevc_dsp_deblock_luma_v(uint8_t* pix, ptrdiff_t stride, const int beta[2], const int tc[2],
                             const uint8_t no_p[2], const uint8_t no_q[2]);
void hevc_dsp_deblock_chroma_h(uint8_t* pix, ptrdiff_t stride, const int tc[2], const uint8_t no_p[2],
                               const uint8_t no_q[2]);
void hevc_dsp_deblock_chroma_v(uint8_t* pix, ptrdiff_t stride, const int tc[2], const uint8_t no_p[2],
                               const uint8_t no_q[2]);

}  // namespace zavo
