/*
 * Derives the luma and chroma prediction modes of an intra coding unit, and reads the raw samples
 * of a PCM one. Modes pass between blocks through intra_mode_map: a luma mode is predicted from
 * the entries to the left and above, then written back for the blocks that follow. The chroma mode
 * is derived last, as it can refer to the luma mode. PCM parsing leaves the CABAC decoder for
 * plain bits and restarts it behind the samples.
 */
#include "hevc/intra_cu.h"

#include <algorithm>

#include "hevc/dsp/intra.h"
#include "hevc/neighbours.h"
#include "hevc/syntax.h"

namespace zavo {
namespace {

int neighbour_mode(const HevcDecoder& dec, bool available, int x, int y) {
  // An available neighbour lies in the same slice, so in an I slice it is intra.
  if (!available || (dec.slice.slice_type != kSliceI && motion_at(dec, x, y).is_inter())) return kIntraDc;
  return dec.maps.intra_mode_map[dec.active_sps->min_pu_index(x, y)];
}

// candModeList, and the same in ascending order.
struct Candidates {
  uint8_t modes[3], sorted[3];
};

// Equal angular neighbours give that mode and the two next to it, wrapping around within the
// angular range: 10 gives 10, 9, 11, and 2 gives 2, 33, 3.
constexpr Candidates most_probable_modes(int left, int up) {
  std::array<int, 3> modes = {kIntraPlanar, kIntraDc, kIntraVertical};
  if (left != up) {
    // Two modes cannot exclude all three distinct defaults, so the search always finds one. It
    // reads the defaults before the assignment replaces them.
    modes = {left, up, *std::ranges::find_if(modes, [&](int mode) { return mode != left && mode != up; })};
  } else if (left > kIntraDc) {
    modes = {left, 2 + (left + 29) % 32, 2 + (left - 1) % 32};
  }
  Candidates candidates{};
  std::ranges::copy(modes, candidates.modes);
  std::ranges::sort(modes);
  std::ranges::copy(modes, candidates.sorted);
  return candidates;
}

// By the left and the upper neighbour's mode. Branches on those would be hard to predict.
constexpr auto kCandidates = [] {
  std::array<std::array<Candidates, kIntraLastMode + 1>, kIntraLastMode + 1> table{};
  for (int left = 0; left <= kIntraLastMode; ++left) {
    for (int up = 0; up <= kIntraLastMode; ++up) table[left][up] = most_probable_modes(left, up);
  }
  return table;
}();

// Also reads mpm_idx or rem_intra_luma_pred_mode.
int hevc_derive_luma_intra_mode(HevcDecoder& dec, int x0, int y0, bool prev_intra_luma_pred_flag) {
  const int ctb_mask = dec.active_sps->ctb_size() - 1;
  const int left = neighbour_mode(dec, dec.ctu.ctb_left_available || x0 & ctb_mask, x0 - 1, y0);
  // On the top row of a CTB the block above counts as missing even if it is decoded, and DC stands
  // in for it.
  const int up = neighbour_mode(dec, y0 & ctb_mask, x0, y0 - 1);
  const Candidates& candidates = kCandidates[left][up];
  if (prev_intra_luma_pred_flag) return candidates.modes[hevc_decode_mpm_idx(dec)];

  // The remaining modes are numbered without the candidates.
  int mode = hevc_decode_bypass_5bits(dec);
  // Needs ascending order, as each step past a candidate can reach the next one. With candidates
  // 0, 1 and 26, a coded 0 becomes 2 and a coded 24 becomes 27.
  for (const int candidate : candidates.sorted) mode += mode >= candidate;
  return mode;
}

// A listed mode equal to the luma mode would only repeat kChromaModeFromLuma, so its code stands
// for kIntraLastMode instead.
int parse_chroma_mode(HevcDecoder& dec, int luma_mode) {
  constexpr int kModes[] = {kIntraPlanar, kIntraVertical, kIntraHorizontal, kIntraDc};
  const int index = hevc_decode_intra_chroma_pred_mode(dec);
  if (index == kChromaModeFromLuma) return luma_mode;
  return kModes[index] == luma_mode ? kIntraLastMode : kModes[index];
}

}  // namespace

void hevc_parse_intra_modes(HevcDecoder& dec, int x0, int y0, int log2_cb_size) {
  CtuDecoderState& ctu = dec.ctu;
  const int blocks = ctu.intra_split ? 4 : 1;
  const int log2_size = log2_cb_size - ctu.intra_split;

  bool prev_intra_luma_pred_flag[4];
  // The stream holds the flags of all blocks before the first mpm_idx or remaining mode, hence two
  // loops.
  for (int i = 0; i < blocks; ++i) prev_intra_luma_pred_flag[i] = hevc_decode_prev_intra_luma_pred_flag(dec);
  for (int i = 0; i < blocks; ++i) {
    const int x = x0 + ((i & 1) << log2_size);
    const int y = y0 + ((i >> 1) << log2_size);
    ctu.intra_luma_modes[i] = hevc_derive_luma_intra_mode(dec, x, y, prev_intra_luma_pred_flag[i]);
    // Must come before the next round: block 1 reads block 0 as its left neighbour, and block 2
    // reads it as its upper one.
    fill_pu_map(dec.maps.intra_mode_map, *dec.active_sps, x, y, log2_size, ctu.intra_luma_modes[i]);
  }
  ctu.intra_luma_mode = ctu.intra_luma_modes[0];
  if (dec.active_sps->has_chroma()) ctu.intra_chroma_mode = parse_chroma_mode(dec, ctu.intra_luma_mode);
}

void hevc_set_pcm_intra_defaults(HevcDecoder& dec, int x0, int y0, int log2_cb_size) {
  fill_pu_map(dec.maps.intra_mode_map, *dec.active_sps, x0, y0, log2_cb_size, kIntraDc);
}

int hevc_parse_pcm_block(HevcDecoder& dec, int x0, int y0, int log2_cb_size) {
  const SeqParamSet& sps = *dec.active_sps;
  CabacDecoder& cabac = dec.ctu.cabac;
  const int size = 1 << log2_cb_size;
  // Both chroma planes together have half as many samples as luma. An 8 x 8 unit with 8 bits
  // throughout takes 512 + 256 bits, or 96 bytes.
  const int chroma_bits = sps.has_chroma() ? size * size / 2 * sps.pcm_bit_depth_chroma : 0;
  const int bytes = (size * size * sps.pcm_bit_depth_luma + chroma_bits) / 8;
  const uint8_t* data = hevc_cabac_position(cabac);
  // Comes before the sample loop, so a truncated unit fails with nothing written to the picture.
  if (cabac.end - data < bytes) return kErrInvalidData;

  BitReader bits;
  ZAVO_TRY(hevc_bitreader_init(bits, data, bytes));
  for (int c_idx = 0; c_idx < sps.component_count(); ++c_idx) {
    const int shift = chroma_shift(c_idx);
    dec.dsp.put_pcm(dec.sample_at(c_idx, x0 >> shift, y0 >> shift), dec.frame->stride[c_idx], size >> shift,
                    size >> shift, bits, c_idx == 0 ? sps.pcm_bit_depth_luma : sps.pcm_bit_depth_chroma);
  }
  hevc_cabac_init_decoder(cabac, data + bytes, cabac.end);
  return 0;
}

}  // namespace zavo
