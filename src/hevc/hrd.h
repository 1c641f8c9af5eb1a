// Timing and HRD parameters (E.2.2), which the VPS and the VUI share. Nothing here affects decoding.
#pragma once

#include "codec/bit_reader.h"

namespace zavo {

struct TimingInfo {
  uint32_t num_units_in_tick;
  uint32_t time_scale;
  bool poc_proportional_to_timing;
  uint32_t num_ticks_poc_diff_one_minus1;
};

void hevc_parse_timing_info(BitReader& bits, TimingInfo& timing);

// Reads and discards. Fails on a sub-layer with more than 32 CPBs.
int hevc_parse_hrd(BitReader& bits, bool common_info_present, int max_sub_layers);

}  // namespace zavo
