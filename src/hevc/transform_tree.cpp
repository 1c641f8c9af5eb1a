/*
 * Parses the transform quadtree of one coding unit and reconstructs its blocks along the way.
 * parse_node() recurses with the block size as a template argument and passes the chroma flags
 * down; parse_leaf() settles the luma flag, has the unit decoded and then records what deblocking
 * needs. Modes, position and QP state travel in `dec.ctu`, which must describe the unit
 * beforehand. The one error that a stream can cause here is a QP delta out of range.
 */
#include "hevc/transform_tree.h"

#include "hevc/deblock_strength.h"
#include "hevc/neighbours.h"
#include "hevc/qp.h"
#include "hevc/residual.h"
#include "hevc/syntax.h"

namespace zavo {
namespace {

struct ChromaCbf {
  bool cb, cr;

  bool any() const { return cb | cr; }
};

// Small intra blocks are scanned across the direction of their prediction (7.4.9.11).
ScanIdx choose_scan(bool small_intra_block, int mode) {
  if (!small_intra_block) return kScanDiagonal;
  // The ranges do not overlap, so at most one term counts. Mode 10, horizontal, gives the vertical
  // scan and mode 26, vertical, the horizontal one; a mode outside both gives 0, the diagonal
  // scan.
  return ScanIdx(in_range(mode, 6, 14) * kScanVertical + in_range(mode, 22, 30) * kScanHorizontal);
}

int parse_cu_qp_delta(HevcDecoder& dec) {
  int64_t delta = hevc_decode_cu_qp_delta_abs(dec);
  // A sign bit follows only a nonzero value.
  if (delta != 0 && hevc_decode_bypass_bit(dec)) delta = -delta;
  // The range for 8-bit video, tested before the value is narrowed to 32 bits.
  if (!in_range(delta, -26, 25)) return kErrInvalidData;
  dec.ctu.cu_qp_delta = static_cast<int32_t>(delta);
  dec.ctu.is_cu_qp_delta_coded = true;
  hevc_set_cu_qp(dec);
  return 0;
}

// Both chroma blocks of a luma area, for which the avail_ flags are set.
void reconstruct_chroma(HevcDecoder& dec, int x0, int y0, int log2_size, ChromaCbf cbf) {
  const bool intra = dec.ctu.pred_mode == kModeIntra;
  if (intra) {
    // `log2_size` is the size in chroma samples, while x0 and y0 stay luma positions. Entry 0 of
    // the table is for 4 x 4 blocks.
    dec.intra_pred.predict[log2_size - 2](dec, x0, y0, 1);
    dec.intra_pred.predict[log2_size - 2](dec, x0, y0, 2);
  }
  const ScanIdx scan_idx = choose_scan(intra && log2_size == 2, dec.ctu.intra_chroma_mode);
  if (cbf.cb) hevc_decode_residual(dec, x0, y0, log2_size, scan_idx, 1);
  if (cbf.cr) hevc_decode_residual(dec, x0, y0, log2_size, scan_idx, 2);
}

// A 4 x 4 unit has no chroma of its own: that follows the last of four.
template <int Log2Size>
int hevc_parse_transform_unit(HevcDecoder& dec, int x0, int y0, bool cbf_luma, ChromaCbf cbf) {
  CtuDecoderState& ctu = dec.ctu;
  const bool intra = ctu.pred_mode == kModeIntra;
  if (intra) {
    hevc_set_neighbour_available(dec, x0, y0, 1 << Log2Size, 1 << Log2Size);
    // Prediction must come before the residual, which is added on top of it.
    dec.intra_pred.predict[Log2Size - 2](dec, x0, y0, 0);
  }
  // The delta comes with the first unit that has any residual, and must be known before that
  // residual is scaled. A 4 x 4 block still carries the chroma flags of its 8 x 8 parent, so it
  // can bring a delta without luma residual of its own.
  if (dec.active_pps->cu_qp_delta_enabled && !ctu.is_cu_qp_delta_coded && (cbf_luma || cbf.any())) {
    ZAVO_TRY(parse_cu_qp_delta(dec));
  }
  if (cbf_luma) {
    hevc_decode_residual(dec, x0, y0, Log2Size, choose_scan(intra && Log2Size <= 3, ctu.intra_luma_mode), 0);
  }
  if (Log2Size > 2 && dec.active_sps->has_chroma()) reconstruct_chroma(dec, x0, y0, Log2Size - 1, cbf);
  return 0;
}

template <int Log2Size>
int parse_leaf(HevcDecoder& dec, int x0, int y0, int depth, ChromaCbf cbf) {
  const bool intra = dec.ctu.pred_mode == kModeIntra;
  // An inter unit that said it has a residual, and has none in chroma, need not say so again.
  const bool cbf_luma = !(intra || depth > 0 || cbf.any()) || hevc_decode_cbf_luma(dec, depth);
  ZAVO_TRY(hevc_parse_transform_unit<Log2Size>(dec, x0, y0, cbf_luma, cbf));
  // Next to an intra block the strength is 2 whatever this map says.
  if (cbf_luma && !intra) fill_pu_map(dec.maps.cbf_luma_map, *dec.active_sps, x0, y0, Log2Size, 1);
  if (!dec.slice.deblocking_filter_disabled) {
    hevc_deblock_strengths_tu(dec, x0, y0, Log2Size, intra, cbf_luma);
  }
  return 0;
}

bool parse_split(HevcDecoder& dec, int log2_size, int depth) {
  const SeqParamSet& sps = *dec.active_sps;
  const CtuDecoderState& ctu = dec.ctu;
  // These splits are implied and read no flag: a 64 x 64 unit exceeds the largest transform, and
  // an intra unit with four modes needs four blocks.
  if (log2_size > sps.log2_max_tb_size || (ctu.intra_split && depth == 0)) return true;
  if (log2_size == sps.log2_min_tb_size) return false;
  if (depth < ctu.max_trafo_depth) return hevc_decode_split_transform_flag(dec, log2_size);
  // At depth 0 this is reached only if `max_trafo_depth` is 0. An inter unit of several partitions
  // then still splits once, without a flag.
  return depth == 0 && ctu.part_mode != kPart2Nx2N;  // interSplitFlag
}

template <int Log2Size>
int parse_node(HevcDecoder& dec, int x0, int y0, int depth, ChromaCbf cbf) {
  if constexpr (Log2Size > 2) {
    const bool split = parse_split(dec, Log2Size, depth);
    // A flag is read only where the parent's is set; a clear one settles the whole subtree. `cbf`
    // is a copy, so siblings do not affect each other. 4 x 4 blocks skip this and keep their
    // parent's flags.
    cbf.cb = cbf.cb && hevc_decode_cbf_cb_cr(dec, depth);
    cbf.cr = cbf.cr && hevc_decode_cbf_cb_cr(dec, depth);
    if (split) {
      constexpr int kHalf = 1 << (Log2Size - 1);
      for (int i = 0; i < 4; ++i) {
        // Each quarter is predicted with its own mode, so the mode must be in place before the
        // recursion.
        if (dec.ctu.intra_split && depth == 0) dec.ctu.intra_luma_mode = dec.ctu.intra_luma_modes[i];
        ZAVO_TRY(parse_node<Log2Size - 1>(dec, x0 + (i & 1) * kHalf, y0 + (i >> 1) * kHalf, depth + 1, cbf));
      }
      if (Log2Size == 3 && dec.active_sps->has_chroma()) {
        // The four luma blocks left the availability flags set for their own positions, so they
        // are set again for the whole 8 x 8 area.
        hevc_set_neighbour_available(dec, x0, y0, 8, 8);
        reconstruct_chroma(dec, x0, y0, 2, cbf);
      }
      return 0;
    }
  }
  // The constexpr test also keeps a 64 x 64 leaf, for which there is no transform, from being
  // instantiated.
  if constexpr (Log2Size <= kMaxLog2TbSize) return parse_leaf<Log2Size>(dec, x0, y0, depth, cbf);
  return kErrInvalidData;  // never: a block above the largest transform always splits
}

}  // namespace

int hevc_parse_transform_tree(HevcDecoder& dec) {
  const SeqParamSet& sps = *dec.active_sps;
  CtuDecoderState& ctu = dec.ctu;
  // The implied split of an intra unit uses up one level, so it is added: with a coded depth of 1
  // the limit is 2, and a flag can still be read at depth 1.
  ctu.max_trafo_depth = ctu.pred_mode == kModeIntra
                            ? sps.max_transform_hierarchy_depth_intra + ctu.intra_split
                            : sps.max_transform_hierarchy_depth_inter;
  // Without chroma both flags start out false, so no node reads one.
  const ChromaCbf may_be_coded = {sps.has_chroma(), sps.has_chroma()};
  switch (ctu.log2_cb_size) {
    case 3: return parse_node<3>(dec, ctu.cu_x, ctu.cu_y, 0, may_be_coded);
    case 4: return parse_node<4>(dec, ctu.cu_x, ctu.cu_y, 0, may_be_coded);
    case 5: return parse_node<5>(dec, ctu.cu_x, ctu.cu_y, 0, may_be_coded);
    default: return parse_node<6>(dec, ctu.cu_x, ctu.cu_y, 0, may_be_coded);
  }
}

}  // namespace zavo
