/*
 * Reads video usability information from the bit reader straight into the caller's struct. Most
 * groups are a presence bit followed by their fields, so each read depends on the ones before it
 * having taken exactly their bits. Fields of an absent group keep what the caller put there, which
 * leaves defaults to the caller. The helpers return no error, and values outside the known tables
 * are replaced or ignored.
 */
#include "hevc/vui.h"

#include <algorithm>
#include <iterator>

namespace zavo {
namespace {

// Table E.1.
constexpr AspectRatio kAspectRatios[] = {{0, 1},   {1, 1},    {12, 11}, {10, 11}, {16, 11}, {40, 33},
                                         {24, 11}, {20, 11},  {32, 11}, {80, 33}, {18, 11}, {15, 11},
                                         {64, 33}, {160, 99}, {4, 3},   {3, 2},   {2, 1}};
constexpr size_t kExtendedSar = 255;

void parse_aspect_ratio(BitReader& bits, AspectRatio& sar) {
  const size_t idc = hevc_bitreader_read_bits(bits, 8);
  // Codes 0 to 16 pick from the table and 255 brings two 16-bit numbers. Codes 17 to 254 leave
  // `sar` as it was.
  if (idc < std::size(kAspectRatios)) {
    sar = kAspectRatios[idc];
  } else if (idc == kExtendedSar) {
    sar.numerator = hevc_bitreader_read_bits(bits, 16);
    sar.denominator = hevc_bitreader_read_bits(bits, 16);
  }
}

// Takes 8 bits whatever the code is. With 10 known codes, 9 stays 9 and 10 becomes 2.
uint8_t read_colour_code(BitReader& bits, int known_codes) {
  constexpr int kUnspecified = 2;
  const int code = hevc_bitreader_read_bits(bits, 8);
  return code < known_codes ? code : kUnspecified;
}

void parse_video_signal_type(BitReader& bits, VuiParams& vui) {
  vui.video_format = hevc_bitreader_read_bits(bits, 3);
  vui.video_full_range = hevc_bitreader_read_bit(bits);
  vui.colour_description_present = hevc_bitreader_read_bit(bits);
  if (!vui.colour_description_present) return;
  vui.colour_primaries = read_colour_code(bits, 10);
  vui.transfer_characteristics = read_colour_code(bits, 16);
  vui.matrix_coeffs = read_colour_code(bits, 11);
}

void parse_bitstream_restriction(BitReader& bits, VuiParams& vui) {
  vui.tiles_fixed_structure = hevc_bitreader_read_bit(bits);
  vui.motion_vectors_over_pic_boundaries = hevc_bitreader_read_bit(bits);
  vui.restricted_ref_pic_lists = hevc_bitreader_read_bit(bits);
  vui.min_spatial_segmentation_idc = hevc_bitreader_read_ue_long(bits);
  vui.max_bytes_per_pic_denom = hevc_bitreader_read_ue_long(bits);
  vui.max_bits_per_min_cu_denom = hevc_bitreader_read_ue_long(bits);
  vui.log2_max_mv_length_horizontal = hevc_bitreader_read_ue_long(bits);
  vui.log2_max_mv_length_vertical = hevc_bitreader_read_ue_long(bits);
}

}  // namespace

Window hevc_parse_window(BitReader& bits, int scale) {
  constexpr uint32_t kBeyondAnyPicture = 1 << 24;
  // The cap must come before the cast and the product. A raw 2^32 - 1 would turn negative, while
  // 2^24 times a scale of 2 is 2^25 and fits.
  const auto offset = [&] {
    return scale * static_cast<int32_t>(std::min(hevc_bitreader_read_ue_long(bits), kBeyondAnyPicture));
  };
  // Braces evaluate from left to right, so the reads land in stream order. Function arguments
  // would not promise that.
  return {offset(), offset(), offset(), offset()};
}

void hevc_parse_vui(BitReader& bits, VuiParams& vui, int max_sub_layers) {
  if (hevc_bitreader_read_bit(bits)) parse_aspect_ratio(bits, vui.sar);

  vui.overscan_info_present = hevc_bitreader_read_bit(bits);
  if (vui.overscan_info_present) vui.overscan_appropriate = hevc_bitreader_read_bit(bits);

  vui.video_signal_type_present = hevc_bitreader_read_bit(bits);
  if (vui.video_signal_type_present) parse_video_signal_type(bits, vui);

  vui.chroma_loc_info_present = hevc_bitreader_read_bit(bits);
  if (vui.chroma_loc_info_present) {
    vui.chroma_sample_loc_type_top_field = hevc_bitreader_read_ue_long(bits);
    vui.chroma_sample_loc_type_bottom_field = hevc_bitreader_read_ue_long(bits);
  }

  vui.neutral_chroma_indication = hevc_bitreader_read_bit(bits);
  vui.field_seq = hevc_bitreader_read_bit(bits);
  vui.frame_field_info_present = hevc_bitreader_read_bit(bits);

  vui.default_display_window_flag = hevc_bitreader_read_bit(bits);
  if (vui.default_display_window_flag) vui.default_display_window = hevc_parse_window(bits, 2);

  vui.timing_info_present = hevc_bitreader_read_bit(bits);
  if (vui.timing_info_present) {
    hevc_parse_timing_info(bits, vui.timing);
    vui.hrd_parameters_present = hevc_bitreader_read_bit(bits);
    // No result is kept, but the HRD must be read to bring the reader to the restriction bit
    // behind it.
    if (vui.hrd_parameters_present) hevc_parse_hrd(bits, true, max_sub_layers);
  }

  vui.bitstream_restriction = hevc_bitreader_read_bit(bits);
  if (vui.bitstream_restriction) parse_bitstream_restriction(bits, vui);
}

}  // namespace zavo
