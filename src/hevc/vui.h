// Video usability information (E.2.1). No value is refused, and only the picture timing SEI consults one.
#pragma once

#include "hevc/hrd.h"

namespace zavo {

// Luma samples to take off each side of a picture.
struct Window {
  int32_t left, right, top, bottom;
};

struct AspectRatio {
  int32_t numerator, denominator;
};

struct VuiParams {
  AspectRatio sar;
  bool overscan_info_present;
  bool overscan_appropriate;
  bool video_signal_type_present;
  int32_t video_format;
  bool video_full_range;
  bool colour_description_present;
  uint8_t colour_primaries;
  uint8_t transfer_characteristics;
  uint8_t matrix_coeffs;
  bool chroma_loc_info_present;
  uint32_t chroma_sample_loc_type_top_field;
  uint32_t chroma_sample_loc_type_bottom_field;
  bool neutral_chroma_indication;
  bool field_seq;
  bool frame_field_info_present;
  bool default_display_window_flag;
  Window default_display_window;
  bool timing_info_present;
  TimingInfo timing;
  bool hrd_parameters_present;
  bool bitstream_restriction;
  bool tiles_fixed_structure;
  bool motion_vectors_over_pic_boundaries;
  bool restricted_ref_pic_lists;
  uint32_t min_spatial_segmentation_idc;
  uint32_t max_bytes_per_pic_denom;
  uint32_t max_bits_per_min_cu_denom;
  uint32_t log2_max_mv_length_horizontal;
  uint32_t log2_max_mv_length_vertical;
};

// Four offsets in units of `scale` samples. One that exceeds every picture is cut to a size that still does.
Window hevc_parse_window(BitReader& bits, int scale);

void hevc_parse_vui(BitReader& bits, VuiParams& vui, int max_sub_layers);

}  // namespace zavo
