// Sample adaptive offset's sample work (8.7.3), on one component of one CTB.
//
// `src` is a copy of the deblocked samples with one more all round, and room to read 16 beyond a row's end.
// The width is a multiple of 4, and a kernel may write up to the next multiple of 8: such a width only
// occurs at the picture's right edge, where the margin takes the rest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zavo {

enum SaoType : uint8_t { kSaoOff, kSaoBand, kSaoEdge, kSaoApplied };
enum SaoEdgeClass : uint8_t { kSaoHorizontal, kSaoVertical, kSaoDiagonal135, kSaoDiagonal45 };

// Indexed by component.
struct SaoCtbParams {
  uint8_t offset_abs[3][4];
  uint8_t offset_sign[3][4];
  uint8_t band_position[3];
  int16_t offset_val[3][5];  // SaoOffsetVal, -7 to 7; for edges 1 and 2 are >= 0, 3 and 4 are <= 0
  SaoEdgeClass eo_class[3];
  SaoType type_idx[3];
};

// `borders`: the CTB touches the picture's left, top, right, bottom edge.
using SaoFn = void (*)(uint8_t* dst, const uint8_t* src, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                       const SaoCtbParams& sao, const int borders[4], int width, int height, int c_idx);

// Samples must not be filtered across: vert_edge left, right; horiz_edge top, bottom; diag_edge top-left,
// top-right, bottom-right, bottom-left.
using SaoRestoreFn = void (*)(uint8_t* dst, const uint8_t* src, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                              const SaoCtbParams& sao, const int borders[4], int width, int height, int c_idx,
                              const uint8_t vert_edge[2], const uint8_t horiz_edge[2],
                              const uint8_t diag_edge[4]);

void hevc_dsp_sao_band(uint8_t* dst, const uint8_t* src, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                       const SaoCtbParams& sao, const int borders[4], int width, int height, int c_idx);
void hevc_dsp_sao_edge(uint8_t* dst, const uint8_t* src, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                       const SaoCtbParams& sao, const int borders[4], int width, int height, int c_idx);
void hevc_dsp_sao_edge_restore(uint8_t* dst, const uint8_t* src, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                               const SaoCtbParams& sao, const int borders[4], int width, int height,
                               int c_idx, const uint8_t vert_edge[2], const uint8_t horiz_edge[2],
                               const uint8_t diag_edge[4]);

}  // namespace zavo
