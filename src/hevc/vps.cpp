/*
 * Parses a video parameter set into a fresh record and files it in `dec.vps_list`, where the SPS
 * parser looks it up. The record is stored only after it parsed to the end, so an error leaves the
 * earlier set in place. The reader of sub-layer ordering serves the SPS as well.
 */
#include "hevc/vps.h"

#include "hevc/checked_read.h"
#include "hevc/decoder.h"
#include "hevc/param_set_store.h"

namespace zavo {
namespace {

int parse_timing_and_hrd(BitReader& bits, VideoParamSet& vps) {
  hevc_parse_timing_info(bits, vps.timing);
  // There is at most one HRD per layer set, so `num_layer_sets` must be set before this call.
  ZAVO_TRY(read_ue_up_to(bits, vps.num_layer_sets, vps.num_hrd_parameters));
  for (int i = 0; i < vps.num_hrd_parameters; ++i) {
    vps.hrd_layer_set_idx[i] = hevc_bitreader_read_ue_long(bits);
    // The first HRD has no flag, as it has no predecessor whose common parameters it could share.
    const bool cprms_present = i == 0 || hevc_bitreader_read_bit(bits);
    if (hevc_parse_hrd(bits, cprms_present, vps.max_sub_layers) < 0) return kErrInvalidData;
  }
  return 0;
}

int parse_record(BitReader& bits, VideoParamSet& vps) {
  if (hevc_bitreader_read_bits(bits, 2) != 3) return kErrInvalidData;  // the base layer must be here
  vps.max_layers = hevc_bitreader_read_bits(bits, 6) + 1;
  vps.max_sub_layers = hevc_bitreader_read_bits(bits, 3) + 1;
  if (vps.max_sub_layers > kMaxSubLayers) return kErrInvalidData;
  vps.temporal_id_nesting = hevc_bitreader_read_bit(bits);
  vps.reserved_16_bits = hevc_bitreader_read_bits(bits, 16);
  hevc_parse_ptl(bits, vps.ptl, vps.max_sub_layers);

  vps.sub_layer_ordering_info_present = hevc_bitreader_read_bit(bits);
  for (int i = vps.sub_layer_ordering_info_present ? 0 : vps.max_sub_layers - 1; i < vps.max_sub_layers;
       ++i) {
    SubLayerOrdering& layer = vps.temporal_layer[i];
    ZAVO_TRY(hevc_parse_sub_layer_ordering(bits, layer));
    if (layer.num_reorder_pics >= layer.max_dec_pic_buffering) return kErrInvalidData;
  }

  vps.max_layer_id = hevc_bitreader_read_bits(bits, 6);
  int num_layer_sets_minus1;
  ZAVO_TRY(read_ue_up_to(bits, kMaxLayerSets - 1, num_layer_sets_minus1));
  vps.num_layer_sets = num_layer_sets_minus1 + 1;
  // Each set after the first has one flag per layer id from 0: two such sets with a `max_layer_id`
  // of 5 take 12 bits.
  hevc_bitreader_skip(bits, num_layer_sets_minus1 * (vps.max_layer_id + 1));  // layer_id_included_flag

  vps.timing_info_present = hevc_bitreader_read_bit(bits);
  if (vps.timing_info_present) ZAVO_TRY(parse_timing_and_hrd(bits, vps));
  return hevc_bitreader_read_bit(bits) ? kErrInvalidData : 0;  // vps_extension_flag
}

}  // namespace

int hevc_parse_sub_layer_ordering(BitReader& bits, SubLayerOrdering& ordering) {
  ZAVO_TRY(read_ue_up_to(bits, kMaxDecPicBuffering - 1, ordering.max_dec_pic_buffering));
  // Coded less one, whereas the reorder count is coded as it is.
  ++ordering.max_dec_pic_buffering;
  ZAVO_TRY(read_ue_up_to(bits, kMaxDecPicBuffering - 1, ordering.num_reorder_pics));
  // A coded 0 means no limit and becomes -1: the unsigned subtraction wraps and the cast brings it
  // back.
  ordering.max_latency_increase = static_cast<int32_t>(hevc_bitreader_read_ue_long(bits) - 1);
  return 0;
}

int hevc_parse_vps(HevcDecoder& dec) {
  BufferHandle record(buffer_allocz(sizeof(VideoParamSet)));
  if (!record) return kErrNoMemory;
  BitReader& bits = dec.ctu.bit_reader;
  // Four bits give an index of 0 to 15.
  const int id = hevc_bitreader_read_bits(bits, 4);
  ZAVO_TRY(parse_record(bits, *buffer_data<VideoParamSet>(record)));
  store_unless_repeated(dec.vps_list[id], std::move(record));
  return 0;
}

}  // namespace zavo
