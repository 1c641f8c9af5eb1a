/*
 * Predicts a block's motion vector from the motion stored with the collocated picture. The entry
 * point waits for that picture's decoding to get far enough, then tries the position at the
 * block's bottom right corner and falls back on its centre. Each try picks one stored vector,
 * finds the POC distance it spans from the reference lists of its own slice, and rescales it to
 * the wanted distance. An empty optional means no candidate.
 */
#include "hevc/mv_temporal.h"

#include <algorithm>
#include <cstdlib>

namespace zavo {
namespace {

// Later pictures see one motion for each 16 x 16 block.
constexpr int kTemporalGrid = 16;

const RefPicListPair& hevc_dpb_ref_lists_at(const HevcDecoder& dec, const DpbPicture& picture, int x, int y) {
  return *picture.ctb_lists[dec.active_sps->ctb_index(x, y)];
}

// One end of a vector.
struct Reference {
  int64_t distance;  // in POC, from the picture that holds the vector
  bool long_term;
};

Reference reference_of(int poc, const RefPicList& list, int ref_idx) {
  return {int64_t{poc} - list.pocs[ref_idx], list.is_long_term[ref_idx]};
}

std::optional<Mv> hevc_scale_colocated_mv(Mv mv, Reference collocated, Reference target) {
  // A long-term and a short-term distance cannot be compared, so a mixed pair gives no candidate.
  // Two long-term ones take the vector unscaled.
  if (collocated.long_term != target.long_term) return std::nullopt;
  return target.long_term ? mv : scale_mv(mv, collocated.distance, target.distance);
}

std::optional<Mv> hevc_colocated_mvs(const HevcDecoder& dec, int x, int y, int ref_idx, int list) {
  const DpbPicture& picture = *dec.current_picture->collocated;
  // Clearing the low four bits finds the grid block's top left entry: (37, 50) reads (32, 48).
  const PuMotion& motion =
      picture.motion[dec.active_sps->min_pu_index(x & -kTemporalGrid, y & -kTemporalGrid)];
  if (!motion.is_inter()) return std::nullopt;

  int col_list = motion.uses(1);
  // With two vectors to choose from, no_backward_pred selects the target's own list; otherwise it
  // is the one opposite to collocated_list.
  if (motion.pred_flag == kPredBi) col_list = dec.no_backward_pred ? list : !dec.slice.collocated_list;
  const RefPicList& col_refs = hevc_dpb_ref_lists_at(dec, picture, x, y)[col_list];
  return hevc_scale_colocated_mv(motion.mv[col_list],
                                 reference_of(picture.poc, col_refs, motion.ref_idx[col_list]),
                                 reference_of(dec.poc, (*dec.ref_lists)[list], ref_idx));
}

}  // namespace

Mv scale_mv(Mv mv, int64_t from, int64_t to) {
  // A zero distance would be the divisor below.
  if (from == to || from == 0) return mv;
  const auto td = static_cast<int>(std::clamp<int64_t>(from, -128, 127));
  const auto tb = static_cast<int>(std::clamp<int64_t>(to, -128, 127));
  const int tx = (16384 + std::abs(td / 2)) / td;
  // A factor of 256 stands for 1. From 4 to 2, tx is 16386 / 4 = 4096 and the factor 8224 >> 6 =
  // 128, so 10 becomes 1407 >> 8 = 5.
  const int factor = std::clamp((tb * tx + 32) >> 6, -4096, 4095);
  const auto scale = [factor](int component) {
    const int product = factor * component;
    // Sign(p) * ((Abs(p) + 127) >> 8), without the branch.
    return static_cast<int16_t>(std::clamp<int>((product + 127 + (product < 0)) >> 8, INT16_MIN, INT16_MAX));
  };
  return {scale(mv.x), scale(mv.y)};
}

std::optional<Mv> hevc_temporal_mv_pred(const HevcDecoder& dec, const Block& block, int ref_idx, int list) {
  if (!dec.slice.slice_temporal_mvp_enabled || !dec.current_picture->collocated->motion) return std::nullopt;
  const int right = block.x + block.width;
  const int bottom = block.y + block.height;
  thread_await_progress(&dec.current_picture->collocated->progress, bottom, 0);
  if (right < dec.active_sps->width && bottom < dec.ctu.tile_end_y) {
    if (const auto mv = hevc_colocated_mvs(dec, right, bottom, ref_idx, list)) return mv;
  }
  return hevc_colocated_mvs(dec, block.x + block.width / 2, block.y + block.height / 2, ref_idx, list);
}

}  // namespace zavo
