/*
 * Reads the general profile, tier and level, then those of the lower sub-layers. The presence
 * flags of all these sub-layers come before the data they announce, so they are kept in `ptl`
 * between the two loops.
 */
#include "hevc/ptl.h"

namespace zavo {
namespace {

void hevc_parse_ptl_common(BitReader& bits, PtlCommon& ptl) {
  ptl.profile_space = hevc_bitreader_read_bits(bits, 2);
  ptl.tier = hevc_bitreader_read_bit(bits);
  ptl.profile_idc = hevc_bitreader_read_bits(bits, 5);
  for (bool& flag : ptl.profile_compatibility) flag = hevc_bitreader_read_bit(bits);
  ptl.progressive_source = hevc_bitreader_read_bit(bits);
  ptl.interlaced_source = hevc_bitreader_read_bit(bits);
  ptl.non_packed_constraint = hevc_bitreader_read_bit(bits);
  ptl.frame_only_constraint = hevc_bitreader_read_bit(bits);
  // Completes the 88 bits of this part; without it the level would be read from the wrong place.
  hevc_bitreader_skip(bits, 44);  // reserved
}

}  // namespace

void hevc_parse_ptl(BitReader& bits, ProfileTierLevel& ptl, int max_sub_layers) {
  hevc_parse_ptl_common(bits, ptl.general);
  ptl.general.level_idc = hevc_bitreader_read_bits(bits, 8);

  const int sub_layers = max_sub_layers - 1;
  for (int i = 0; i < sub_layers; ++i) {
    ptl.sub_layer_profile_present[i] = hevc_bitreader_read_bit(bits);
    ptl.sub_layer_level_present[i] = hevc_bitreader_read_bit(bits);
  }
  // Pads the flags to 16 bits: two sub-layers use 4 and leave 12. With no sub-layers there is no
  // padding.
  if (sub_layers > 0) hevc_bitreader_read_bits(bits, 2 * (8 - sub_layers));  // reserved
  for (int i = 0; i < sub_layers; ++i) {
    if (ptl.sub_layer_profile_present[i]) hevc_parse_ptl_common(bits, ptl.sub_layers[i]);
    if (ptl.sub_layer_level_present[i]) ptl.sub_layers[i].level_idc = hevc_bitreader_read_bits(bits, 8);
  }
}

}  // namespace zavo
