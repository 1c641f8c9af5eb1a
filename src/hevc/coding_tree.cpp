/*
 * Parses one coding tree block, from the quadtree down to its coding units, in bitstream order.
 * hevc_parse_coding_tree recurses to the leaves, where hevc_parse_coding_unit finds the prediction
 * mode and takes the intra or the inter path. Those lead on to prediction units, the transform
 * tree and deblocking strengths. The steps share their state through dec.ctu and consume the same
 * arithmetic-coded data, so their order is fixed. An error code ends the walk at once.
 */
#include "hevc/coding_tree.h"

#include "hevc/deblock_strength.h"
#include "hevc/intra_cu.h"
#include "hevc/neighbours.h"
#include "hevc/prediction_unit.h"
#include "hevc/qp.h"
#include "hevc/syntax.h"
#include "hevc/transform_tree.h"

namespace zavo {
namespace {

// Where each PartMode cuts a coding block, in quarters of its size; 4 is no cut.
struct Partitioning {
  uint8_t cut_x, cut_y;
};
// Indexed by part_mode, so the order must match that enumeration. {4, 1} on a block of 32 cuts at
// y = 8, giving 32x8 above 32x24.
constexpr Partitioning kPartitionings[] = {{4, 4}, {4, 2}, {2, 4}, {2, 2}, {4, 1}, {4, 3}, {1, 4}, {3, 4}};

int parse_intra_unit(HevcDecoder& dec, int x0, int y0, int log2_cb_size) {
  const SeqParamSet& sps = *dec.active_sps;
  CtuDecoderState& ctu = dec.ctu;
  // Intra blocks code a part mode only at the smallest size; larger ones keep the kPart2Nx2N that
  // hevc_parse_coding_unit set.
  if (log2_cb_size == sps.log2_min_cb_size) ctu.part_mode = hevc_decode_part_mode(dec, log2_cb_size);
  ctu.intra_split = ctu.part_mode == kPartNxN;
  // Replaces the motion of the whole block with a default PuMotion, so that nothing from an
  // earlier use remains.
  if (dec.current_picture->motion) {
    store_motion(dec, {x0, y0, 1 << log2_cb_size, 1 << log2_cb_size}, PuMotion{});
  }

  // The terminate bin comes last because reading it consumes data: it is present only if the other
  // conditions allow PCM here.
  const bool pcm_flag = sps.pcm_enabled && !ctu.intra_split &&
                        in_range(log2_cb_size, sps.log2_min_pcm_cb_size, sps.log2_max_pcm_cb_size) &&
                        hevc_decode_terminate_bit(dec);
  if (!pcm_flag) {
    hevc_parse_intra_modes(dec, x0, y0, log2_cb_size);
    return hevc_parse_transform_tree(dec);
  }
  hevc_set_pcm_intra_defaults(dec, x0, y0, log2_cb_size);
  if (!dec.slice.deblocking_filter_disabled) hevc_deblock_strengths_pcm_cu(dec, x0, y0, log2_cb_size);
  if (sps.pcm_loop_filter_disabled) hevc_deblock_mark_bypass(dec, x0, y0, log2_cb_size);
  return hevc_parse_pcm_block(dec, x0, y0, log2_cb_size);
}

int parse_inter_unit(HevcDecoder& dec, int x0, int y0, int log2_cb_size) {
  CtuDecoderState& ctu = dec.ctu;
  const bool skipped = ctu.pred_mode == kModeSkip;
  if (!skipped) ctu.part_mode = hevc_decode_part_mode(dec, log2_cb_size);

  const int size = 1 << log2_cb_size;
  const int cut_x = kPartitionings[ctu.part_mode].cut_x * size / 4;
  const int cut_y = kPartitionings[ctu.part_mode].cut_y * size / 4;
  int part_idx = 0;
  const auto predict = [&](const Block& block) { hevc_parse_prediction_unit(dec, block, part_idx++); };
  // A cut of 4 quarters equals `size`, so the tests below skip the part behind it. {4, 2} on a
  // block of 16 gives two 16x8 parts; {2, 2} gives four 8x8 parts, left to right and then down.
  predict({x0, y0, cut_x, cut_y});
  if (cut_x < size) predict({x0 + cut_x, y0, size - cut_x, cut_y});
  if (cut_y < size) predict({x0, y0 + cut_y, cut_x, size - cut_y});
  if (ctu.part_mode == kPartNxN) predict({x0 + cut_x, y0 + cut_y, cut_x, cut_y});

  // One merged block without a residual would have been skipped.
  const bool has_residual =
      !skipped && ((ctu.part_mode == kPart2Nx2N && ctu.merge_flag) || hevc_decode_rqt_root_cbf(dec));
  if (has_residual) ZAVO_TRY(hevc_parse_transform_tree(dec));

  if (dec.slice.deblocking_filter_disabled) return 0;
  // Without a residual the transform tree was not entered, so the unit is treated here as a single
  // transform block.
  if (!has_residual) hevc_deblock_strengths_tu(dec, x0, y0, log2_cb_size, false, false);
  if (cut_x < size) hevc_deblock_strengths_pu_vertical(dec, x0 + cut_x, y0, log2_cb_size);
  if (cut_y < size) hevc_deblock_strengths_pu_horizontal(dec, x0, y0 + cut_y, log2_cb_size);
  return 0;
}

PredMode parse_pred_mode(HevcDecoder& dec, int x0, int y0) {
  if (dec.slice.slice_type == kSliceI) return kModeIntra;
  const bool skipped = hevc_decode_cu_skip_flag(dec, x0, y0);
  skip_flag_at(dec, dec.ctu.ct_depth, x0, y0) = skipped;
  return skipped ? kModeSkip : hevc_decode_pred_mode_flag(dec);
}

int hevc_parse_coding_unit(HevcDecoder& dec, int x0, int y0, int log2_cb_size) {
  const SeqParamSet& sps = *dec.active_sps;
  const PicParamSet& pps = *dec.active_pps;
  CtuDecoderState& ctu = dec.ctu;
  ctu.cu_x = x0;
  ctu.cu_y = y0;
  ctu.log2_cb_size = log2_cb_size;
  // Defaults for units that do not code a part mode: skipped ones, and intra ones above the
  // smallest size.
  ctu.part_mode = kPart2Nx2N;
  ctu.intra_split = false;
  ctu.cu_transquant_bypass_flag = pps.transquant_bypass_enabled && hevc_decode_cu_transquant_bypass_flag(dec);
  if (ctu.cu_transquant_bypass_flag) hevc_deblock_mark_bypass(dec, x0, y0, log2_cb_size);

  ctu.pred_mode = parse_pred_mode(dec, x0, y0);
  ZAVO_TRY(ctu.pred_mode == kModeIntra ? parse_intra_unit(dec, x0, y0, log2_cb_size)
                                       : parse_inter_unit(dec, x0, y0, log2_cb_size));

  // With no delta coded so far in the group, the QP is set here; this must precede storing qp_y in
  // the map.
  if (pps.cu_qp_delta_enabled && !ctu.is_cu_qp_delta_coded) hevc_set_cu_qp(dec);
  const int index = sps.min_cb_index(x0, y0);
  // The maps hold one entry per smallest coding block: a 32x32 unit with a minimum of 8x8 has
  // log2_blocks = 2, so 4 by 4 entries.
  const int log2_blocks = log2_cb_size - sps.log2_min_cb_size;
  fill_map(&dec.maps.qp_y_map[index], sps.min_cb_width, log2_blocks, ctu.qp_y);
  fill_map(&dec.maps.depth_map[index], sps.min_cb_width, log2_blocks, ctu.ct_depth);
  return 0;
}

}  // namespace

int hevc_parse_coding_tree(HevcDecoder& dec, int x0, int y0, int log2_cb_size, int cb_depth) {
  const SeqParamSet& sps = *dec.active_sps;
  const int size = 1 << log2_cb_size;
  const bool inside = x0 + size <= sps.width && y0 + size <= sps.height;
  // The flag is read only where there is a choice. A block at the smallest size stays whole, and a
  // larger one that crosses the picture edge splits unasked: with a height of 1080, a 64x64 block
  // at y = 1024 reaches 1088.
  const bool split =
      log2_cb_size > sps.log2_min_cb_size && (!inside || hevc_decode_split_cu_flag(dec, cb_depth, x0, y0));
  // Done before the recursion, so that smaller blocks inside one group share its QP state instead
  // of restarting it.
  if (log2_cb_size >= log2_qp_group_size(dec)) hevc_start_qp_group(dec.ctu);

  if (!split) {
    dec.ctu.ct_depth = cb_depth;
    return hevc_parse_coding_unit(dec, x0, y0, log2_cb_size);
  }
  for (int i = 0; i < 4; ++i) {
    const int x = x0 + (i & 1) * size / 2;
    const int y = y0 + (i >> 1) * size / 2;
    // Quarters that start outside the picture have no data. One that starts inside but reaches
    // over the edge is still parsed and splits further.
    if (x < sps.width && y < sps.height) {
      ZAVO_TRY(hevc_parse_coding_tree(dec, x, y, log2_cb_size - 1, cb_depth + 1));
    }
  }
  return 0;
}

}  // namespace zavo
