/*
 * Parses timing fields into a struct, and walks through the HRD syntax only to leave the reader at
 * the bit after it. Since the values are dropped, what matters is that each conditional field is
 * consumed exactly when it is coded.
 */
#include "hevc/hrd.h"

namespace zavo {
namespace {

constexpr uint32_t kMaxCpbCount = 32;

void hevc_parse_sub_layer_hrd(BitReader& bits, uint32_t cpb_count, bool sub_pic_params_present) {
  for (uint32_t cpb = 0; cpb < cpb_count; ++cpb) {
    // A bit rate and a size, then the same for decoding units.
    for (int i = 0; i < (sub_pic_params_present ? 4 : 2); ++i) hevc_bitreader_read_ue_long(bits);
    hevc_bitreader_skip(bits, 1);  // cbr_flag
  }
}

}  // namespace

void hevc_parse_timing_info(BitReader& bits, TimingInfo& timing) {
  // A full 32-bit field, hence the long read.
  timing.num_units_in_tick = hevc_bitreader_read_long(bits, 32);
  timing.time_scale = hevc_bitreader_read_long(bits, 32);
  timing.poc_proportional_to_timing = hevc_bitreader_read_bit(bits);
  if (timing.poc_proportional_to_timing) {
    timing.num_ticks_poc_diff_one_minus1 = hevc_bitreader_read_ue_long(bits);
  }
}

int hevc_parse_hrd(BitReader& bits, bool common_info_present, int max_sub_layers) {
  bool nal_params_present = false;
  bool vcl_params_present = false;
  bool sub_pic_params_present = false;
  if (common_info_present) {
    nal_params_present = hevc_bitreader_read_bit(bits);
    vcl_params_present = hevc_bitreader_read_bit(bits);
  }
  if (nal_params_present || vcl_params_present) {
    sub_pic_params_present = hevc_bitreader_read_bit(bits);
    // Only the total has to be right: 23 + 23 = 46 bits with decoding-unit parameters, 23 without.
    if (sub_pic_params_present) hevc_bitreader_skip(bits, 19 + 4);  // the decoding units' fields and scale
    hevc_bitreader_skip(bits, 8 + 15);                              // two scales, three lengths
  }

  for (int i = 0; i < max_sub_layers; ++i) {
    const bool fixed_pic_rate_general = hevc_bitreader_read_bit(bits);
    // The short circuit matters, because this flag is coded only when the general one is zero.
    const bool fixed_pic_rate_within_cvs = fixed_pic_rate_general || hevc_bitreader_read_bit(bits);
    if (fixed_pic_rate_within_cvs) hevc_bitreader_read_ue_long(bits);  // elemental_duration_in_tc_minus1
    const bool low_delay = !fixed_pic_rate_within_cvs && hevc_bitreader_read_bit(bits);
    const uint32_t cpb_cnt_minus1 = low_delay ? 0 : hevc_bitreader_read_ue_long(bits);
    // Checked before adding one, so 31 passes as 32 CPBs and a huge value can neither wrap nor
    // drive the loops. On failure the reader stops in the middle of the structure.
    if (cpb_cnt_minus1 >= kMaxCpbCount) return kErrGeneric;
    if (nal_params_present) hevc_parse_sub_layer_hrd(bits, cpb_cnt_minus1 + 1, sub_pic_params_present);
    if (vcl_params_present) hevc_parse_sub_layer_hrd(bits, cpb_cnt_minus1 + 1, sub_pic_params_present);
  }
  return 0;
}

}  // namespace zavo
