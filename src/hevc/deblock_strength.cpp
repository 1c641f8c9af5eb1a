/*
 * Decides, while a CTB is parsed, how strongly its block edges will be filtered, and stores one
 * byte for each 4-sample segment. Transform edges overwrite what the map held, and prediction
 * edges inside a coding unit are then ORed in, so the reverse order would lose motion strengths.
 * For inter blocks, the motion on both sides of the edge must be stored by then.
 */
#include "hevc/deblock_strength.h"

#include <cstdlib>

#include "hevc/neighbours.h"

namespace zavo {
namespace {

// Less than one luma sample apart.
bool are_close(Mv a, Mv b) { return (std::abs(a.x - b.x) | std::abs(a.y - b.y)) < 4; }

// Both blocks are inter. What counts is the pictures that they use, not the lists that name them.
uint8_t hevc_deblock_motion_strength(const PuMotion& q, const PuMotion& p) {
  const auto alike = [&](int q_list, int p_list) {
    return (q.ref_slot[q_list] == p.ref_slot[p_list]) & are_close(q.mv[q_list], p.mv[p_list]);
  };
  if (q.pred_flag == kPredBi && p.pred_flag == kPredBi) {
    // Two bi-predicted blocks match if their vectors pair up straight or crossed: references A, B
    // against B, A with close vectors give 0.
    return !((alike(0, 0) & alike(1, 1)) | (alike(0, 1) & alike(1, 0)));
  }
  // One vector against two gives 1. With one on each side, uses(1) serves as the index of the list
  // that holds it.
  return !((q.pred_flag != kPredBi) & (p.pred_flag != kPredBi) & alike(q.uses(1), p.uses(1)));
}

// The 4-sample segments of one edge, from (x, y) downwards or to the right.
template <Edge Kind>
class EdgeSegments {
 public:
  // A 4-sample transform block may start halfway along a grid edge, and then the second of the
  // block's two strengths is its own.
  EdgeSegments(const HevcDecoder& dec, int x, int y)
      : row_(dec.active_sps->min_pu_width),
        first_block_(dec.active_sps->min_pu_index(x, y)),
        strengths_(strengths_at<Kind>(dec, x, y) + ((kVertical ? y : x) >> 2 & 1)) {}

  // An edge of more than one segment starts on the grid.
  uint8_t& strength(int i) const { return strengths_[kVertical ? (i >> 1) * row_ + (i & 1) : i]; }

  // The blocks after and before the edge, in a map of 4 x 4 blocks.
  ptrdiff_t q(int i) const { return first_block_ + i * (kVertical ? row_ : 1); }
  ptrdiff_t p(int i) const { return q(i) - (kVertical ? 1 : row_); }

 private:
  static constexpr bool kVertical = Kind == Edge::kVertical;
  const ptrdiff_t row_;
  const ptrdiff_t first_block_;
  uint8_t* const strengths_;
};

template <Edge Kind>
bool is_filtered(const HevcDecoder& dec, int position) {
  const bool ctb_edge_is_filtered =
      Kind == Edge::kVertical ? dec.ctu.deblock_ctb_left : dec.ctu.deblock_ctb_top;
  // Inside a CTB the low bits of the position are nonzero, so the flag decides at the CTB's own
  // edge alone: with 64-sample CTBs, 136 leaves 8 and 128 leaves 0.
  return position % kDeblockGrid == 0 &&
         (ctb_edge_is_filtered || position & (dec.active_sps->ctb_size() - 1));
}

template <Edge Kind>
[[gnu::always_inline]] inline void mark_transform_edge(HevcDecoder& dec, int x, int y, int segments,
                                                       bool is_intra, bool has_coefficients) {
  if (!is_filtered<Kind>(dec, Kind == Edge::kVertical ? x : y)) return;
  const EdgeSegments<Kind> edge(dec, x, y);
  // Must return before the motion is read, which is null in an IRAP picture.
  if (is_intra) {
    for (int i = 0; i < segments; ++i) edge.strength(i) = kIntraStrength;
    return;
  }
  const PuMotion* motion = dec.current_picture->motion;
  const uint8_t* cbf = dec.maps.cbf_luma_map.get();
  for (int i = 0; i < segments; ++i) {
    const PuMotion& p = motion[edge.p(i)];
    const PuMotion& q = motion[edge.q(i)];
    if (!p.is_inter()) {
      edge.strength(i) = kIntraStrength;
    } else {
      // Yields 0 or 1. Comparing the whole motion first spares the longer test where both sides
      // moved alike.
      edge.strength(i) = has_coefficients || cbf[edge.p(i)] || (q != p && hevc_deblock_motion_strength(q, p));
    }
  }
}

template <Edge Kind>
void mark_prediction_edge(HevcDecoder& dec, int x, int y, int log2_cb_size) {
  // The coordinate along the edge is the coding unit's own and a multiple of 8, so this tests the
  // edge's position. A 16-sample unit split at 4 is skipped, a 32-sample unit split at 8 is not.
  if ((x | y) % kDeblockGrid != 0) return;
  const EdgeSegments<Kind> edge(dec, x, y);
  const PuMotion* motion = dec.current_picture->motion;
  for (int i = 0; i < 1 << (log2_cb_size - 2); ++i) {
    edge.strength(i) |= hevc_deblock_motion_strength(motion[edge.q(i)], motion[edge.p(i)]);
  }
}

}  // namespace

void hevc_deblock_strengths_tu(HevcDecoder& dec, int x0, int y0, int log2_size, bool is_intra,
                               bool has_luma_coefficients) {
  const int segments = 1 << (log2_size - 2);
  mark_transform_edge<Edge::kHorizontal>(dec, x0, y0, segments, is_intra, has_luma_coefficients);
  mark_transform_edge<Edge::kVertical>(dec, x0, y0, segments, is_intra, has_luma_coefficients);
}

void hevc_deblock_strengths_pcm_cu(HevcDecoder& dec, int x0, int y0, int log2_cb_size) {
  // The unit counts as intra, so the coefficient flag has no effect.
  hevc_deblock_strengths_tu(dec, x0, y0, log2_cb_size, true, false);
}

void hevc_deblock_strengths_pu_horizontal(HevcDecoder& dec, int x0, int y_edge, int log2_cb_size) {
  mark_prediction_edge<Edge::kHorizontal>(dec, x0, y_edge, log2_cb_size);
}

void hevc_deblock_strengths_pu_vertical(HevcDecoder& dec, int x_edge, int y0, int log2_cb_size) {
  mark_prediction_edge<Edge::kVertical>(dec, x_edge, y0, log2_cb_size);
}

void hevc_deblock_mark_bypass(HevcDecoder& dec, int x0, int y0, int log2_size) {
  fill_pu_map(dec.maps.bypass_map, *dec.active_sps, x0, y0, log2_size, 1);
}

}  // namespace zavo
