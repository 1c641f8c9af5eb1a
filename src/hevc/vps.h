// The video parameter set (7.3.2.1). An SPS needs its VPS to exist; pictures need nothing from it.
#pragma once

#include "hevc/hrd.h"
#include "hevc/ptl.h"

namespace zavo {

struct HevcDecoder;

inline constexpr int kMaxVpsCount = 16;
inline constexpr int kMaxLayerSets = 1024;
inline constexpr int kMaxDecPicBuffering = 16;

struct SubLayerOrdering {
  int32_t max_dec_pic_buffering;
  int32_t num_reorder_pics;
  int32_t max_latency_increase;  // -1 for no limit
};

struct VideoParamSet {
  bool temporal_id_nesting;
  int32_t max_layers;
  int32_t max_sub_layers;
  int32_t reserved_16_bits;
  ProfileTierLevel ptl;
  bool sub_layer_ordering_info_present;
  SubLayerOrdering temporal_layer[kMaxSubLayers];
  int32_t max_layer_id;
  int32_t num_layer_sets;
  bool timing_info_present;
  TimingInfo timing;
  int32_t num_hrd_parameters;
  uint32_t hrd_layer_set_idx[kMaxLayerSets];
};

[[nodiscard]] int hevc_parse_sub_layer_ordering(BitReader& bits, SubLayerOrdering& ordering);

[[nodiscard]] int hevc_parse_vps(HevcDecoder& dec);

}  // namespace zavo
