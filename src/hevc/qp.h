// Quantisation parameters (8.6.1).
#pragma once

#include "hevc/decoder.h"

namespace zavo {

inline constexpr int kMaxQp = 51;

// QpC for 4:2:0 (Table 8-10).
inline constexpr uint8_t chroma_qp_table[] = {29, 30, 31, 32, 33, 33, 34, 34, 35, 35, 36, 36, 37, 37};

constexpr int chroma_qp(int qp_i) {
  return qp_i < 30 ? qp_i : qp_i > 43 ? qp_i - 6 : chroma_qp_table[qp_i - 30];
}

inline int log2_qp_group_size(const HevcDecoder& dec) {
  return dec.active_sps->log2_ctb_size - dec.active_pps->diff_cu_qp_delta_depth;
}

// qp_y is still that of the last coding unit, or the slice's where prediction starts afresh.
inline void hevc_start_qp_group(CtuDecoderState& ctu) {
  ctu.qPy_pred = ctu.qp_y;
  ctu.cu_qp_delta = 0;
  ctu.is_cu_qp_delta_coded = false;
}

// qPY_PRED. Only neighbours inside the CTB count, and those are always decoded.
inline int hevc_predict_qp(const HevcDecoder& dec, int x_base, int y_base) {
  const SeqParamSet& sps = *dec.active_sps;
  const int x = x_base & -(1 << log2_qp_group_size(dec));
  const int y = y_base & -(1 << log2_qp_group_size(dec));
  const int ctb_mask = sps.ctb_size() - 1;
  const int left = x & ctb_mask ? dec.maps.qp_y_map[sps.min_cb_index(x - 1, y)] : dec.ctu.qPy_pred;
  const int up = y & ctb_mask ? dec.maps.qp_y_map[sps.min_cb_index(x, y - 1)] : dec.ctu.qPy_pred;
  return (left + up + 1) >> 1;
}

// QpY of the coding unit in hand.
inline void hevc_set_cu_qp(HevcDecoder& dec) {
  CtuDecoderState& ctu = dec.ctu;
  ctu.qp_y = (hevc_predict_qp(dec, ctu.cu_x, ctu.cu_y) + ctu.cu_qp_delta + kMaxQp + 1) % (kMaxQp + 1);
}

}  // namespace zavo
