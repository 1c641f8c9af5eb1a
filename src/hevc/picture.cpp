/*
 * Puts parameter sets in force and brackets the decoding of a picture. Activating a PPS also
 * activates its SPS when that is another record, which rebuilds whatever depends on the sequence:
 * the maps, the sample functions and the caller's context. Starting a picture relies on both sets
 * being active, and takes its DPB entry before the reference set is applied and the maps are
 * cleared. Padding comes last, once every CTB is decoded. The active pointers look into records
 * that the matching _ref handles keep alive.
 */
#include "hevc/picture.h"

#include <algorithm>

namespace zavo {
namespace {

// SAO works through the picture a row of CTBs at a time, so its scratch is one row high.
int hevc_alloc_sao_picture(HevcDecoder& dec, const SeqParamSet& sps) {
  dec.sao_frame->width = sps.width;
  dec.sao_frame->height = std::min(sps.ctb_size(), sps.height);
  return codec_get_buffer(dec.context, dec.sao_frame.get(), kGetBufferReference);
}

// The coded size and the output size can differ, as with 1088 coded rows of which 1080 are shown.
void publish_sequence(DecoderContext& context, const SeqParamSet& sps) {
  context.coded_width = sps.width;
  context.coded_height = sps.height;
  context.width = sps.output_width;
  context.height = sps.output_height;
  context.pixel_format = sps.pixel_format;
  context.reorder_depth = sps.highest_sub_layer().num_reorder_pics;
  context.profile = sps.ptl.general.profile_idc;
  context.level = sps.ptl.general.level_idc;
}

int hevc_activate_sps(HevcDecoder& dec, const BufferHandle& record) {
  const SeqParamSet& sps = *buffer_data<SeqParamSet>(record);
  // Null until every step below has succeeded. After a failure the next activation therefore sees
  // a different SPS and sets everything up again.
  dec.active_sps = nullptr;
  // A reference of our own keeps the record alive when its slot in sps_list is overwritten.
  dec.active_sps_ref.reset(buffer_ref(record.get()));
  if (!dec.active_sps_ref) return kErrNoMemory;

  // The old maps go first, so that two sets are never held at once.
  hevc_free_picture_maps(dec.maps);
  ZAVO_TRY(hevc_alloc_picture_maps(dec.maps, sps));
  publish_sequence(*dec.context, sps);
  hevc_intra_pred_init(dec.intra_pred, sps.bit_depth);
  hevc_dsp_init(dec.dsp, sps.bit_depth);
  edge_emu_init(dec.edge_emu, sps.bit_depth);
  frame_unref(dec.sao_frame.get());
  if (sps.sao_enabled) ZAVO_TRY(hevc_alloc_sao_picture(dec, sps));
  dec.active_sps = &sps;
  return 0;
}

// When the buffer's shape changes, the flag that asks to discard waiting pictures is not honoured.
bool changes_buffer_shape(const HevcDecoder& dec, const SeqParamSet& next) {
  const SeqParamSet* last = dec.active_sps;
  const auto holds_last = [&](const BufferHandle& stored) {
    return buffer_data<SeqParamSet>(stored) == last;
  };
  // If the active record is no longer in any slot, nothing is compared and the flag stays as it
  // was read.
  return last && std::ranges::any_of(dec.sps_list, holds_last) &&
         (last->width != next.width || last->height != next.height ||
          last->highest_sub_layer().max_dec_pic_buffering != next.highest_sub_layer().max_dec_pic_buffering);
}

void clear_picture_maps(HevcDecoder& dec) {
  const SeqParamSet& sps = *dec.active_sps;
  PictureMaps& maps = dec.maps;
  const int min_pu_count = sps.min_pu_width * sps.min_pu_height;
  // No CTB has been reached yet, and -1 cannot be mistaken for a slice address.
  std::fill_n(maps.slice_address_map.get(), sps.ctb_count, -1);
  std::fill_n(maps.bs_horizontal.get(), strength_map_size(sps), 0);
  std::fill_n(maps.bs_vertical.get(), strength_map_size(sps), 0);
  // An IRAP picture has only intra blocks, whose deblocking strength does not depend on coded
  // coefficients.
  if (!is_irap(dec.nal_unit_type)) std::fill_n(maps.cbf_luma_map.get(), min_pu_count, 0);
  if (dec.may_bypass_filters()) std::fill_n(maps.bypass_map.get(), min_pu_count, 0);
}

}  // namespace

int hevc_activate_pps(HevcDecoder& dec, const BufferHandle& record) {
  const PicParamSet& pps = *buffer_data<PicParamSet>(record);
  dec.active_pps = nullptr;
  dec.active_pps_ref.reset(buffer_ref(record.get()));
  if (!dec.active_pps_ref) return kErrNoMemory;

  const BufferHandle& sps_record = dec.sps_list[pps.sps_id];
  const SeqParamSet& sps = *buffer_data<SeqParamSet>(sps_record);
  // Compares addresses, not contents: a record that replaces the active one in its slot counts as
  // a new sequence even under the same id.
  if (&sps != dec.active_sps) {
    // Must come before hevc_activate_sps, which clears the active_sps that this compares with.
    if (changes_buffer_shape(dec, sps)) dec.slice.no_output_of_prior_pics = false;
    hevc_dpb_drop_references(dec);
    ZAVO_TRY(hevc_activate_sps(dec, sps_record));
    hevc_start_sequence(dec);
  }
  dec.active_pps = &pps;
  return 0;
}

int hevc_start_picture(HevcDecoder& dec) {
  // Every further slice segment of the picture is checked against this type.
  dec.first_slice_nal_type = dec.nal_unit_type;
  dec.decoded_ctb_count = 0;
  ZAVO_TRY(hevc_dpb_new_picture(dec));
  ZAVO_TRY(hevc_dpb_apply_frame_rps(dec));
  if (!is_irap(dec.nal_unit_type)) hevc_dpb_mark_bumping(dec);
  frame_unref(dec.output_frame.get());
  ZAVO_TRY(hevc_dpb_output_next(dec, *dec.output_frame, false));
  // Done for each picture, because the tile layout belongs to the PPS and can change without a new
  // SPS.
  hevc_fill_tile_scan(dec.maps.scan, *dec.active_sps, *dec.active_pps);
  clear_picture_maps(dec);
  thread_setup_done(dec.context);
  return 0;
}

void hevc_pad_picture(HevcDecoder& dec) {
  const SeqParamSet& sps = *dec.active_sps;
  const VideoFrame& frame = *dec.frame;
  dec.dsp.extend_borders_32(frame.plane[0], frame.stride[0], sps.width, sps.height);
  // Chroma planes are half as wide and high, so 1920 x 1080 luma goes with 960 x 540 here.
  for (int c_idx = 1; c_idx < sps.component_count(); ++c_idx) {
    dec.dsp.extend_borders_16(frame.plane[c_idx], frame.stride[c_idx], sps.width / 2, sps.height / 2);
  }
}

}  // namespace zavo
