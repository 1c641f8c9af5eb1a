// The syntax elements of slice data above the residual: binarisation (9.3.3) and context choice (9.3.4.2).
// None can fail, and each value lies within its element's range whatever the bins are.
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// One above the values 0 to 3 that the two bypass bits of hevc_decode_intra_chroma_pred_mode() can
// give.
inline constexpr int kChromaModeFromLuma = 4;

// Reads one bin and adapts the model at index `context`. A bin too many, or one read with the
// wrong model, puts everything decoded after it out of step, so the conditions around these calls
// are part of the syntax.
[[gnu::always_inline]] inline unsigned decode_flag(HevcDecoder& dec, int context) {
  return hevc_cabac_decode_bin(dec.ctu.cabac, dec.ctu.cabac_state[context]);
}

inline int decode_bypass(HevcDecoder& dec, int count) {
  return static_cast<int>(hevc_cabac_decode_bypass_bits(dec.ctu.cabac, count));
}

inline bool hevc_decode_bypass_bit(HevcDecoder& dec) { return decode_bypass(dec, 1); }
inline int hevc_decode_bypass_5bits(HevcDecoder& dec) { return decode_bypass(dec, 5); }
inline bool hevc_decode_terminate_bit(HevcDecoder& dec) { return hevc_cabac_decode_terminate(dec.ctu.cabac); }

// ---- SAO

inline bool hevc_decode_sao_merge_flag(HevcDecoder& dec) { return decode_flag(dec, kCtxSaoMerge); }

inline SaoType hevc_decode_sao_type_idx(HevcDecoder& dec) {
  // Bins: 0 is off, 10 band, 11 edge. Only the first has a context.
  if (!decode_flag(dec, kCtxSaoType)) return kSaoOff;
  return hevc_decode_bypass_bit(dec) ? kSaoEdge : kSaoBand;
}

inline int hevc_decode_sao_offset_abs(HevcDecoder& dec) {
  // The limit is (1 << (depth - 5)) - 1, which is 7 for 8-bit samples.
  return cabac_decode_bypass_unary(dec.ctu.cabac, 7);
}
inline SaoEdgeClass hevc_decode_sao_eo_class(HevcDecoder& dec) { return SaoEdgeClass(decode_bypass(dec, 2)); }

// ---- Coding tree and coding unit

// How many of the left and upper neighbour are available and meet `condition` (9.3.4.2.2).
template <class Condition>
int count_neighbours(const HevcDecoder& dec, int x0, int y0, Condition condition) {
  const int ctb_mask = dec.active_sps->ctb_size() - 1;
  int count = 0;
  // A nonzero offset within the CTB means that the neighbour lies in the same CTB and is already
  // decoded; only at the CTB's edge does the flag decide. With CTBs of 64, x0 = 72 needs no flag
  // and x0 = 64 does. `condition` reads the maps, so it must not run for an unavailable neighbour.
  if (dec.ctu.ctb_left_available || x0 & ctb_mask) count += condition(x0 - 1, y0);
  if (dec.ctu.ctb_up_available || y0 & ctb_mask) count += condition(x0, y0 - 1);
  return count;
}

inline int depth_at(const HevcDecoder& dec, int x, int y) {
  return dec.maps.depth_map[dec.active_sps->min_cb_index(x, y)];
}

// The entry of the coding unit of that depth which covers (x, y).
inline bool& skip_flag_at(const HevcDecoder& dec, int depth, int x, int y) {
  // Each depth has its own map with one entry per block of that size. With CTBs of 64 and a width
  // of 1920, depth 2 gives a shift of 4 and a row of 120 entries, so (40, 20) is entry 1 * 120 + 2
  // = 122. Coding units lie inside the picture, so rounding the width down loses none.
  const int shift = dec.active_sps->log2_ctb_size - depth;
  return dec.maps.skip_maps[depth][(y >> shift) * (dec.active_sps->width >> shift) + (x >> shift)];
}

inline bool hevc_decode_split_cu_flag(HevcDecoder& dec, int ct_depth, int x0, int y0) {
  const auto is_deeper = [&](int x, int y) { return depth_at(dec, x, y) > ct_depth; };
  return decode_flag(dec, kCtxSplitCu + count_neighbours(dec, x0, y0, is_deeper));
}

inline bool hevc_decode_cu_skip_flag(HevcDecoder& dec, int x0, int y0) {
  // The neighbour's own depth has to be looked up first, as it selects the map that holds its
  // flag.
  const auto is_skipped = [&](int x, int y) { return skip_flag_at(dec, depth_at(dec, x, y), x, y); };
  return decode_flag(dec, kCtxSkip + count_neighbours(dec, x0, y0, is_skipped));
}

inline bool hevc_decode_cu_transquant_bypass_flag(HevcDecoder& dec) {
  return decode_flag(dec, kCtxTransquantBypass);
}

inline PredMode hevc_decode_pred_mode_flag(HevcDecoder& dec) {
  return PredMode(decode_flag(dec, kCtxPredMode));
}

inline PartMode hevc_decode_part_mode(HevcDecoder& dec, int log2_cb_size) {
  if (decode_flag(dec, kCtxPartMode)) return kPart2Nx2N;
  // Intra units have just these two shapes, so `pred_mode` must be set before this call.
  if (dec.ctu.pred_mode == kModeIntra) return kPartNxN;
  const bool horizontal = decode_flag(dec, kCtxPartMode + 1);
  if (log2_cb_size == dec.active_sps->log2_min_cb_size) {
    if (horizontal) return kPart2NxN;
    // An 8 x 8 inter unit cannot be cut into four, so the third bin is absent and Nx2N is implied.
    return log2_cb_size == 3 || decode_flag(dec, kCtxPartMode + 2) ? kPartNx2N : kPartNxN;
  }
  if (!dec.active_sps->amp_enabled || decode_flag(dec, kCtxPartMode + 3)) {
    return horizontal ? kPart2NxN : kPartNx2N;
  }
  // The bypass bit picks the second shape of a pair, which relies on the two enumerators of each
  // pair being neighbours.
  return PartMode((horizontal ? kPart2NxnU : kPartnLx2N) + decode_bypass(dec, 1));
}

// ---- Intra modes

inline bool hevc_decode_prev_intra_luma_pred_flag(HevcDecoder& dec) {
  return decode_flag(dec, kCtxPrevIntraLumaPred);
}
inline int hevc_decode_mpm_idx(HevcDecoder& dec) { return cabac_decode_bypass_unary(dec.ctu.cabac, 2); }

inline int hevc_decode_intra_chroma_pred_mode(HevcDecoder& dec) {
  return decode_flag(dec, kCtxIntraChromaPredMode) ? decode_bypass(dec, 2) : kChromaModeFromLuma;
}

// ---- Prediction unit

inline bool hevc_decode_merge_flag(HevcDecoder& dec) { return decode_flag(dec, kCtxMergeFlag); }

inline int hevc_decode_merge_idx(HevcDecoder& dec) {
  const int max = dec.slice.max_num_merge_cand - 1;
  // With a single candidate nothing is coded. With five, one context bin and up to three bypass
  // bins give 0 to 4.
  if (max == 0 || !decode_flag(dec, kCtxMergeIdx)) return 0;
  return 1 + cabac_decode_bypass_unary(dec.ctu.cabac, max - 1);
}

// 8 x 4 and 4 x 8 blocks are never predicted from two references.
constexpr bool allows_bi_prediction(int width, int height) { return width + height != 12; }

inline PredFlag hevc_decode_inter_pred_idc(HevcDecoder& dec, int width, int height) {
  // Blocks too small for two references skip this bin. The depth is at most 3 (64 down to 8), so
  // it stays clear of context 4, used for the choice of list.
  if (allows_bi_prediction(width, height) && decode_flag(dec, kCtxInterPredIdc + dec.ctu.ct_depth)) {
    return kPredBi;
  }
  return decode_flag(dec, kCtxInterPredIdc + 4) ? kPredL1 : kPredL0;
}

inline int hevc_decode_ref_idx(HevcDecoder& dec, int num_ref_idx_active) {
  const int max = num_ref_idx_active - 1;
  int value = 0;
  for (; value < 2; ++value) {
    // The largest index has no closing 0 bin, so a list of one entry reads nothing. With four
    // entries, bins 1 1 lead to a single bypass bin that chooses 2 or 3. `num_ref_idx_active` must
    // be at least 1.
    if (value == max || !decode_flag(dec, kCtxRefIdx + value)) return value;
  }
  return value + cabac_decode_bypass_unary(dec.ctu.cabac, max - value);
}

inline Mv hevc_decode_mvd(HevcDecoder& dec) {
  uint32_t values[2];
  // The components are interleaved in the stream: both greater-than-0 flags, both greater-than-1
  // flags, then remainder and sign of each. Merging these loops would misread it.
  for (uint32_t& value : values) value = decode_flag(dec, kCtxMvdGreater0);
  for (uint32_t& value : values) {
    if (value) value += decode_flag(dec, kCtxMvdGreater1);
  }
  for (uint32_t& value : values) {
    if (value == 0) continue;
    if (value == 2) value += cabac_decode_exp_golomb(dec.ctu.cabac, 1, 30);
    const uint32_t sign = -hevc_cabac_decode_bypass(dec.ctu.cabac);
    // `sign` is 0 or all ones, so this negates without a branch: flags 1 1 and a remainder of 3
    // make 5, and a set sign bit turns it into -5.
    value = (value ^ sign) - sign;
  }
  return {static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1])};
}

inline int hevc_decode_mvp_flag(HevcDecoder& dec) { return static_cast<int>(decode_flag(dec, kCtxMvpFlag)); }

// ---- Transform tree

inline bool hevc_decode_rqt_root_cbf(HevcDecoder& dec) { return decode_flag(dec, kCtxRqtRootCbf); }

inline bool hevc_decode_split_transform_flag(HevcDecoder& dec, int log2_size) {
  // Sizes 32, 16 and 8 take contexts 0, 1 and 2.
  return decode_flag(dec, kCtxSplitTransform + kMaxLog2TbSize - log2_size);
}

inline bool hevc_decode_cbf_luma(HevcDecoder& dec, int depth) {
  return decode_flag(dec, kCtxCbfLuma + (depth == 0));
}
inline bool hevc_decode_cbf_cb_cr(HevcDecoder& dec, int depth) {
  return decode_flag(dec, kCtxCbfChroma + depth);
}

inline int64_t hevc_decode_cu_qp_delta_abs(HevcDecoder& dec) {
  constexpr int kMaxPrefix = 5;
  for (int prefix = 0; prefix < kMaxPrefix; ++prefix) {
    // The first bin has a context of its own and the other four share the next.
    if (!decode_flag(dec, kCtxCuQpDelta + (prefix > 0))) return prefix;
  }
  // Five ones mean that a suffix follows: a suffix of 3 gives 8. The sum is 64 bits wide so that a
  // huge suffix reaches the caller's range check without wrapping.
  return int64_t{kMaxPrefix} + cabac_decode_exp_golomb(dec.ctu.cabac, 0, 31);
}

}  // namespace zavo
