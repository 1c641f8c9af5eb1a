// The picture parameter set (7.3.2.3).
#pragma once

#include "codec/mem.h"
#include "hevc/scaling_list.h"

namespace zavo {

struct HevcDecoder;

inline constexpr int kMaxPpsCount = 256;
// Applies in both directions, so an offset lies between -12 and 12.
inline constexpr int kMaxChromaQpOffset = 12;

// Twice the coded values.
struct DeblockCtbParams {
  int8_t beta_offset;
  int8_t tc_offset;
};

// Owns its tile arrays, so it must be destroyed as this type and cannot be compared byte by byte.
struct PicParamSet {
  int32_t sps_id;
  bool sign_data_hiding;
  bool cabac_init_present;
  // By list; already one more than the coded value.
  int32_t num_ref_idx_default_active[2];
  // Adding 26 gives a QP from 0 to 51.
  int32_t init_qp_minus26;
  bool constrained_intra_pred;
  bool transform_skip_enabled;
  bool cu_qp_delta_enabled;
  // How often the CTB is halved to reach the area that shares a QP delta: 64 with depth 2 gives
  // 16.
  int32_t diff_cu_qp_delta_depth;
  int32_t cb_qp_offset;
  int32_t cr_qp_offset;
  bool slice_chroma_qp_offsets_present;
  bool weighted_pred;
  bool weighted_bipred;
  bool output_flag_present;
  bool transquant_bypass_enabled;
  bool dependent_slice_segments_enabled;
  bool tiles_enabled;
  bool entropy_coding_sync_enabled;
  // These defaults hold for a PPS without tiles, for which parse_tiles is not called.
  int32_t num_tile_columns = 1;
  int32_t num_tile_rows = 1;
  bool uniform_spacing = true;
  bool loop_filter_across_tiles = true;
  bool loop_filter_across_slices;
  bool deblocking_filter_control_present;
  bool deblocking_filter_override_enabled;
  bool deblocking_filter_disabled;
  DeblockCtbParams deblock;
  bool scaling_list_data_present;
  // Filled in only if scaling_list_data_present is set.
  ScalingList scaling_list;
  bool lists_modification_present;
  // Already includes the 2 that the coded value leaves out, so it is at least 2.
  int32_t log2_parallel_merge_level;
  int32_t num_extra_slice_header_bits;
  bool slice_header_extension_present;
  MemArray<int32_t> column_width;  // in CTBs; both null with uniform spacing
  MemArray<int32_t> row_height;
};

[[nodiscard]] int hevc_parse_pps(HevcDecoder& dec);

// The two offsets as the PPS and the slice header code them.
[[nodiscard]] int hevc_parse_deblock_offsets(BitReader& bits, DeblockCtbParams& offsets);

}  // namespace zavo
