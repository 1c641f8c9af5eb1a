// The slice segment header (7.3.6.1).
#pragma once

#include "hevc/pps.h"
#include "hevc/pred_weights.h"
#include "hevc/rps.h"

namespace zavo {

inline constexpr int kMaxMergeCandidates = 5;

enum SliceType : int { kSliceB, kSliceP, kSliceI };

// What a dependent segment takes over from the segment that began its slice.
struct SliceParams {
  int32_t slice_address;  // raster address of the slice's first CTB
  SliceType slice_type;
  int32_t pic_order_cnt_lsb;
  bool pic_output_flag;
  ShortTermRps st_rps;
  LongTermRps long_term_rps;
  bool ref_pic_list_modification_flag[2];
  uint8_t list_entry[2][kMaxRefs];
  bool slice_temporal_mvp_enabled;
  int32_t num_ref_idx_active[2];
  bool sao_luma;
  bool sao_chroma;
  bool mvd_l1_zero;
  bool cabac_init;
  bool deblocking_filter_disabled;
  bool loop_filter_across_slices;
  uint8_t collocated_list;
  int32_t collocated_ref_idx;
  int32_t slice_cb_qp_offset;
  int32_t slice_cr_qp_offset;
  DeblockCtbParams deblock;
  int32_t max_num_merge_cand;
  int32_t slice_qp;
  PredWeightTable pred_weights;
};

struct SliceHeader : SliceParams {
  bool first_slice_in_pic;
  bool no_output_of_prior_pics;
  int32_t pps_id;
  bool dependent_slice_segment;
  int32_t segment_address;  // raster address of the segment's first CTB
  int32_t num_entry_point_offsets;
};

// Also activates the parameter sets and derives the POC. Leaves the bit reader at byte_alignment().
[[nodiscard]] int hevc_parse_slice_header(HevcDecoder& dec);

}  // namespace zavo
