#include "hevc/packet.h"

#include "hevc/picture.h"
#include "hevc/slice_data.h"

namespace zavo {
namespace {

// No later unit can complete a picture, and its missing CTBs would show another picture's samples.
int end_picture(HevcDecoder& dec) {
  if (dec.current_picture && !dec.picture_complete()) return kErrInvalidData;
  dec.current_picture = nullptr;
  return 0;
}

// RASL pictures refer to what came before their random access point, which is gone if decoding began there.
bool skip_for_random_access(HevcDecoder& dec) {
  const int type = dec.nal_unit_type;
  const bool no_rasl_output = dec.random_access_bound == kAwaitingRandomAccess && is_irap(type);
  if (no_rasl_output) dec.random_access_bound = is_idr(type) ? kSkipNoPicture : dec.poc;
  if (is_rasl(type) && dec.poc <= dec.random_access_bound) return true;
  if (type == kNalRaslR) dec.random_access_bound = kSkipNoPicture;
  return false;
}

int decode_slice_segment(HevcDecoder& dec) {
  const bool first_slice_in_pic = hevc_bitreader_peek(dec.ctu.bit_reader) >> 31;
  if (first_slice_in_pic) ZAVO_TRY(end_picture(dec));  // before the header can activate another SPS
  ZAVO_TRY(hevc_parse_slice_header(dec));
  if (first_slice_in_pic && !skip_for_random_access(dec)) ZAVO_TRY(hevc_start_picture(dec));
  if (!dec.current_picture || dec.picture_complete()) return 0;
  if (dec.nal_unit_type != dec.first_slice_nal_type) return kErrInvalidData;

  if (!dec.slice.dependent_slice_segment && dec.slice.slice_type != kSliceI) {
    ZAVO_TRY(hevc_build_slice_ref_lists(dec));
  }
  ZAVO_TRY(hevc_decode_slice_data(dec));
  if (dec.picture_complete()) hevc_pad_picture(dec);
  return 0;
}

int parse_non_vcl_unit(HevcDecoder& dec) {
  switch (dec.nal_unit_type) {
    case kNalVps: return hevc_parse_vps(dec);
    case kNalSps: return hevc_parse_sps(dec);
    case kNalPps: return hevc_parse_pps(dec);
    case kNalParameterSets:
      ZAVO_TRY(hevc_parse_vps(dec));
      ZAVO_TRY(hevc_parse_sps(dec));
      return hevc_parse_pps(dec);
    case kNalPrefixSei:
    case kNalSuffixSei: return hevc_sei_parse_nal(dec);
    case kNalEndOfSequence:
    case kNalEndOfBitstream:
      dec.sequence_ended = true;
      hevc_start_sequence(dec);
      return 0;
    default: return 0;
  }
}

bool is_wanted(const HevcDecoder& dec) {
  const HevcOptions& options = dec.options;
  const bool serves_all_layers = dec.nal_unit_type == kNalVps || dec.nal_unit_type == kNalSps;
  return (dec.nuh_layer_id == options.decoder_id || serves_all_layers) &&
         dec.temporal_id <= options.temporal_layer_id && dec.nuh_layer_id <= options.quality_layer_id;
}

int hevc_decode_nal(HevcDecoder& dec, const NalUnit& nal) {
  ZAVO_TRY(hevc_bitreader_init(dec.ctu.bit_reader, nal.buffer, nal.size));
  if (hevc_parse_nal_header(dec) < 0 || !is_wanted(dec)) return 0;
  if (is_slice(dec.nal_unit_type)) return decode_slice_segment(dec);
  // A set that was lost for want of memory must not leave an older one to be used in its place.
  return parse_non_vcl_unit(dec) == kErrNoMemory ? kErrNoMemory : 0;
}

}  // namespace

int hevc_split_and_decode_nals(HevcDecoder& dec, std::span<const uint8_t> packet) {
  dec.sequence_ended_before = std::exchange(dec.sequence_ended, false);
  ZAVO_TRY(hevc_split_nals(dec.nals, packet));
  for (int i = 0; i < dec.nals.count; ++i) ZAVO_TRY(hevc_decode_nal(dec, dec.nals.units[i]));
  return end_picture(dec);
}

}  // namespace zavo
