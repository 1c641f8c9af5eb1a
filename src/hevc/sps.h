// The sequence parameter set (7.3.2.2): 8 bits, 4:2:0 or monochrome, no extensions.
#pragma once

#include "hevc/rps.h"
#include "hevc/scaling_list.h"
#include "hevc/vps.h"
#include "hevc/vui.h"

namespace zavo {

inline constexpr int kMaxSpsCount = 32;
inline constexpr int kMaxShortTermSets = 64;
inline constexpr int kBitDepth = 8;
inline constexpr int kMinLog2CtbSize = 4;
inline constexpr int kMaxLog2CtbSize = 6;
inline constexpr int kMaxLog2TbSize = 5;

// Motion, intra modes and filter marks are kept for 4 x 4 blocks, whatever the smallest block of a stream.
inline constexpr int kLog2MinPuSize = 2;

// Both pixel formats halve chroma in each direction.
constexpr int chroma_shift(int c_idx) { return c_idx > 0; }

struct SeqParamSet {
  int32_t vps_id;
  int32_t chroma_format_idc;
  int32_t output_width;
  int32_t output_height;
  Window output_window;
  Window conformance_window;
  int32_t bit_depth;
  int32_t pixel_format;
  bool rep_format_flag;  // rep_format_idx too: layers other than 0 only
  int32_t rep_format_idx;
  int32_t log2_max_poc_lsb;
  bool pcm_enabled;
  int32_t max_sub_layers;
  bool temporal_id_nesting;
  SubLayerOrdering temporal_layer[kMaxSubLayers];
  VuiParams vui;
  ProfileTierLevel ptl;

  bool scaling_list_enabled;
  bool infer_scaling_list;  // scaling_list_ref_layer_id too: layers other than 0 only
  bool scaling_list_data_present;
  uint32_t scaling_list_ref_layer_id;
  ScalingList scaling_list;

  int32_t num_short_term_ref_pic_sets;
  ShortTermRps st_rps[kMaxShortTermSets];
  bool amp_enabled;
  bool sao_enabled;
  bool long_term_ref_pics_present;
  uint16_t lt_ref_pic_poc_lsb_sps[kMaxRpsEntries];
  bool used_by_curr_pic_lt_sps[kMaxRpsEntries];
  uint8_t num_long_term_ref_pics_sps;

  uint8_t pcm_bit_depth_luma;
  uint8_t pcm_bit_depth_chroma;
  int32_t log2_min_pcm_cb_size;
  int32_t log2_max_pcm_cb_size;
  bool pcm_loop_filter_disabled;
  bool temporal_mvp_enabled;
  bool strong_intra_smoothing;

  int32_t log2_min_cb_size;
  int32_t log2_diff_max_min_cb_size;
  int32_t log2_min_tb_size;
  int32_t log2_max_tb_size;
  int32_t log2_ctb_size;
  int32_t max_transform_hierarchy_depth_inter;
  int32_t max_transform_hierarchy_depth_intra;

  int32_t width;  // 0 in an SPS of a layer other than 0, which no picture can use
  int32_t height;
  int32_t ctb_width;
  int32_t ctb_height;
  int32_t ctb_count;
  int32_t min_cb_width;
  int32_t min_cb_height;
  int32_t min_pu_width;
  int32_t min_pu_height;

  bool has_chroma() const { return chroma_format_idc != 0; }
  int component_count() const { return has_chroma() ? 3 : 1; }
  int ctb_size() const { return 1 << log2_ctb_size; }
  const SubLayerOrdering& highest_sub_layer() const { return temporal_layer[max_sub_layers - 1]; }

  // Where a luma position lies in the per-picture maps.
  int ctb_index(int x, int y) const { return (y >> log2_ctb_size) * ctb_width + (x >> log2_ctb_size); }
  int min_cb_index(int x, int y) const {
    return (y >> log2_min_cb_size) * min_cb_width + (x >> log2_min_cb_size);
  }
  int min_pu_index(int x, int y) const {
    return (y >> kLog2MinPuSize) * min_pu_width + (x >> kLog2MinPuSize);
  }
};

[[nodiscard]] int hevc_parse_sps(HevcDecoder& dec);

}  // namespace zavo
