// Profile, tier and level (7.3.3). They are stored, never enforced.
#pragma once

#include "codec/bit_reader.h"

namespace zavo {

inline constexpr int kMaxSubLayers = 7;
inline constexpr int kProfileRangeExtensions = 4;

struct PtlCommon {
  uint8_t profile_space;
  bool tier;
  uint8_t profile_idc;
  // Indexed by profile_idc value, whose 5 bits span 32.
  bool profile_compatibility[32];
  // Parsed apart from the other fields, since a sub-layer can carry a level without a profile.
  uint8_t level_idc;
  bool progressive_source;
  bool interlaced_source;
  bool non_packed_constraint;
  bool frame_only_constraint;
};

struct ProfileTierLevel {
  PtlCommon general;
  PtlCommon sub_layers[kMaxSubLayers];
  // The parser fills the profile fields of sub_layers[i] only where this is set.
  bool sub_layer_profile_present[kMaxSubLayers];
  bool sub_layer_level_present[kMaxSubLayers];
};

void hevc_parse_ptl(BitReader& bits, ProfileTierLevel& ptl, int max_sub_layers);

}  // namespace zavo
