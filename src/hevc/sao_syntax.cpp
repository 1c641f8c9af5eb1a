#include "hevc/sao_syntax.h"

#include "hevc/syntax.h"

namespace zavo {
namespace {

constexpr int kCb = 1, kCr = 2;

void parse_component(HevcDecoder& dec, SaoCtbParams& sao, int c_idx) {
  sao.type_idx[c_idx] = c_idx == kCr ? sao.type_idx[kCb] : hevc_decode_sao_type_idx(dec);
  if (sao.type_idx[c_idx] == kSaoOff) return;
  const bool band = sao.type_idx[c_idx] == kSaoBand;

  for (uint8_t& offset : sao.offset_abs[c_idx]) offset = hevc_decode_sao_offset_abs(dec);
  for (int i = 0; i < 4; ++i) {
    const int offset = sao.offset_abs[c_idx][i];
    // An edge offset always smooths: valleys go up and peaks go down.
    sao.offset_sign[c_idx][i] = band ? offset != 0 && hevc_decode_bypass_bit(dec) : i >= 2;
    sao.offset_val[c_idx][i + 1] = static_cast<int16_t>(sao.offset_sign[c_idx][i] ? -offset : offset);
  }
  if (band) {
    sao.band_position[c_idx] = hevc_decode_bypass_5bits(dec);
  } else {
    sao.eo_class[c_idx] = c_idx == kCr ? sao.eo_class[kCb] : hevc_decode_sao_eo_class(dec);
  }
}

}  // namespace

void hevc_parse_sao(HevcDecoder& dec, int rx, int ry) {
  const int row_length = dec.active_sps->ctb_width;
  const SliceHeader& slice = dec.slice;
  SaoCtbParams* sao = &dec.maps.sao_params[ry * row_length + rx];
  *sao = {};
  if (!slice.sao_luma && !slice.sao_chroma) return;

  // The CTB to merge with lies in the same slice, so it has the same components switched off.
  if (dec.ctu.ctb_left_available && hevc_decode_sao_merge_flag(dec)) {
    *sao = sao[-1];
  } else if (dec.ctu.ctb_up_available && hevc_decode_sao_merge_flag(dec)) {
    *sao = sao[-row_length];
  } else {
    if (slice.sao_luma) parse_component(dec, *sao, 0);
    if (slice.sao_chroma) parse_component(dec, *sao, kCb);
    if (slice.sao_chroma) parse_component(dec, *sao, kCr);
  }
}

}  // namespace zavo
