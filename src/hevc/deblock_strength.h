// Boundary strengths (8.7.2.4), recorded while a CTB is parsed. Only edges on the 8 x 8 grid have one.
#pragma once

#include "hevc/decoder.h"

namespace zavo {

inline constexpr int kDeblockGrid = 8;
inline constexpr uint8_t kIntraStrength = 2;

enum class Edge { kVertical, kHorizontal };

// The two strengths of the left or top edge of the 8 x 8 block at (x, y).
template <Edge Kind>
uint8_t* strengths_at(const HevcDecoder& dec, int x, int y) {
  const auto& map = Kind == Edge::kVertical ? dec.maps.bs_vertical : dec.maps.bs_horizontal;
  return &map[(y >> 3) * dec.active_sps->min_pu_width + 2 * (x >> 3)];
}

// The top and left edge of a transform block, or of a coding block without a residual.
void hevc_deblock_strengths_tu(HevcDecoder& dec, int x0, int y0, int log2_size, bool is_intra,
                               bool has_luma_coefficients);
void hevc_deblock_strengths_pcm_cu(HevcDecoder& dec, int x0, int y0, int log2_cb_size);

// The edge between the prediction blocks of an inter coding unit, after its transform blocks.
void hevc_deblock_strengths_pu_horizontal(HevcDecoder& dec, int x0, int y_edge, int log2_cb_size);
void hevc_deblock_strengths_pu_vertical(HevcDecoder& dec, int x_edge, int y0, int log2_cb_size);

// Keeps both in-loop filters away from a block's samples.
void hevc_deblock_mark_bypass(HevcDecoder& dec, int x0, int y0, int log2_size);

}  // namespace zavo
