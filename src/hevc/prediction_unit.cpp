/*
 * Takes one prediction unit from syntax to samples: the motion comes either from merge mode or
 * from parse_explicit_motion, then drives the prediction and is stored. The decode calls follow
 * the order of the bins in the stream, so they cannot trade places.
 */
#include "hevc/prediction_unit.h"

#include "hevc/inter_pred.h"
#include "hevc/mv_amvp.h"
#include "hevc/mv_merge.h"
#include "hevc/neighbours.h"
#include "hevc/syntax.h"

namespace zavo {
namespace {

void parse_explicit_motion(HevcDecoder& dec, const Block& block, PuMotion& motion) {
  const SliceHeader& slice = dec.slice;
  hevc_set_neighbour_available(dec, block.x, block.y, block.width, block.height);
  motion = {};
  motion.pred_flag =
      slice.slice_type == kSliceB ? hevc_decode_inter_pred_idc(dec, block.width, block.height) : kPredL0;
  for (int list = 0; list < 2; ++list) {
    if (!motion.uses(list)) continue;
    const int ref_idx = hevc_decode_ref_idx(dec, slice.num_ref_idx_active[list]);
    const bool mvd_is_zero = list == 1 && slice.mvd_l1_zero && motion.pred_flag == kPredBi;
    // With mvd_l1_zero, a bi-predicted unit has no list 1 difference in the stream, so no bins may
    // be read for it.
    const Mv mvd = mvd_is_zero ? Mv{} : hevc_decode_mvd(dec);
    const Mv predictor = hevc_luma_mv_amvp_mode(dec, block, list, ref_idx, hevc_decode_mvp_flag(dec));
    // The sum wraps in 16 bits (8-194).
    motion.mv[list] = {static_cast<int16_t>(predictor.x + mvd.x), static_cast<int16_t>(predictor.y + mvd.y)};
    motion.ref_idx[list] = static_cast<int8_t>(ref_idx);
    // Nothing checks the index here: dec.ref_lists must already hold a picture at ref_idx.
    motion.ref_slot[list] = (*dec.ref_lists)[list].pictures[ref_idx]->slot;
  }
}

}  // namespace

void hevc_parse_prediction_unit(HevcDecoder& dec, const Block& block, int part_idx) {
  // A skipped unit has no merge flag in the stream; merging is implied.
  dec.ctu.merge_flag = dec.ctu.pred_mode == kModeSkip || hevc_decode_merge_flag(dec);
  PuMotion motion;
  if (dec.ctu.merge_flag) {
    hevc_luma_mv_merge_mode(dec, block, part_idx, hevc_decode_merge_idx(dec), motion);
  } else {
    parse_explicit_motion(dec, block, motion);
  }
  // In this order, the record's own stores have landed by the time that it is read as one vector.
  hevc_predict_inter(dec, block, motion);
  store_motion(dec, block, motion);
}

}  // namespace zavo
