/*
 * Walks the messages of an SEI NAL unit and stores the few it knows in dec.sei. hevc_sei_parse_nal
 * loops over hevc_sei_message, which reads a type and a size, lets the reader for that type look
 * at the payload, and then skips the payload by its size. Other types are thus passed over.
 * Picture timing is read with the SPS whose id an active parameter sets message stores, so the
 * order of the messages matters.
 */
#include "hevc/sei.h"

#include "hevc/checked_read.h"
#include "hevc/decoder.h"

namespace zavo {
namespace {

enum SeiType : int {
  kSeiPictureTiming = 1,
  kSeiFramePacking = 45,
  kSeiActiveParameterSets = 129,
  kSeiPictureHash = 132,
  kSeiPrefixPictureHash = 256,
};

constexpr int kHashMd5 = 0;
constexpr uint32_t kTrailingBits = 0x80;

// An id out of range is ignored rather than reported, and the stored id stays as it was.
void hevc_sei_active_parameter_sets(BitReader bits, SeiState& sei) {
  hevc_bitreader_skip(bits, 6);  // the VPS id and two flags
  int num_sps_ids_minus1;
  if (read_ue_up_to(bits, 15, num_sps_ids_minus1) < 0) return;
  const uint32_t id = hevc_bitreader_read_ue_long(bits);
  if (id < kMaxSpsCount) sei.sei_active_sps_id = static_cast<int32_t>(id);
}

// Table D.2.
constexpr int structure_of(int pic_struct) {
  if (pic_struct == 1 || pic_struct == 9 || pic_struct == 11) return kStructureTopField;
  if (pic_struct == 2 || pic_struct == 10 || pic_struct == 12) return kStructureBottomField;
  // What is left up to 8 is a frame; a larger value, such as 13, is kept as coded.
  return pic_struct <= 8 ? kStructureFrame : pic_struct;
}

int hevc_sei_picture_timing(BitReader bits, SeiState& sei, const SeqParamSet* sps) {
  // Without the SPS there is no telling whether pic_struct is coded at all.
  if (!sps) return kErrInvalidData;
  sei.picture_structure =
      sps->vui.frame_field_info_present ? structure_of(hevc_bitreader_read_bits(bits, 4)) : kStructureUnknown;
  return 0;
}

void hevc_sei_frame_packing(BitReader bits, SeiState& sei) {
  hevc_bitreader_read_ue(bits);  // frame_packing_arrangement_id
  // The bit cancels the arrangement, hence the negation. When it is set, the fields below keep
  // their old values.
  sei.frame_packing_present = !hevc_bitreader_read_bit(bits);
  if (!sei.frame_packing_present) return;
  sei.frame_packing_type = hevc_bitreader_read_bits(bits, 7);
  sei.quincunx_sampling = hevc_bitreader_read_bit(bits);
  sei.content_interpretation_type = hevc_bitreader_read_bits(bits, 6);
}

void hevc_sei_picture_hash(BitReader bits, SeiState& sei) {
  // A hash of another kind changes nothing, not even picture_hash_present.
  if (hevc_bitreader_read_bits(bits, 8) != kHashMd5) return;
  sei.picture_hash_present = true;
  for (auto& hash : sei.picture_hash) {
    for (uint8_t& byte : hash) byte = hevc_bitreader_read_bits(bits, 8);
  }
}

// A payload's type or size: bytes are added up to the first that is not 0xFF.
int64_t read_byte_sum(BitReader& bits) {
  // The bytes 0xFF 0x01 give 256, and 255 itself takes 0xFF 0x00.
  for (int64_t sum = 0;;) {
    const int byte = hevc_bitreader_read_bits(bits, 8);
    sum += byte;
    if (byte != 0xFF) return sum;
  }
}

// The payload readers get a copy of the reader, so that the size alone decides where the next message is.
int hevc_sei_message(HevcDecoder& dec) {
  BitReader& bits = dec.ctu.bit_reader;
  SeiState& sei = dec.sei;
  const int64_t type = read_byte_sum(bits);
  const int64_t payload_bits = 8 * read_byte_sum(bits);
  // Checked before any payload is read, so a size beyond the data fails the NAL unit.
  if (payload_bits > hevc_bitreader_bits_left(bits)) return kErrInvalidData;

  if (dec.nal_unit_type == kNalSuffixSei) {
    if (type == kSeiPictureHash) hevc_sei_picture_hash(bits, sei);
  } else if (type == kSeiPictureTiming) {
    ZAVO_TRY(
        hevc_sei_picture_timing(bits, sei, buffer_data<SeqParamSet>(dec.sps_list[sei.sei_active_sps_id])));
  } else if (type == kSeiFramePacking) {
    hevc_sei_frame_packing(bits, sei);
  } else if (type == kSeiActiveParameterSets) {
    hevc_sei_active_parameter_sets(bits, sei);
  } else if (type == kSeiPrefixPictureHash) {
    hevc_sei_picture_hash(bits, sei);
  }
  hevc_bitreader_skip(bits, payload_bits);
  return 0;
}

}  // namespace

int hevc_sei_parse_nal(HevcDecoder& dec) {
  const BitReader& bits = dec.ctu.bit_reader;
  // The top byte of the peeked word tells trailing bits from the start of another message.
  do {
    ZAVO_TRY(hevc_sei_message(dec));
  } while (hevc_bitreader_bits_left(bits) > 0 && hevc_bitreader_peek(bits) >> 24 != kTrailingBits);
  return 0;
}

}  // namespace zavo
