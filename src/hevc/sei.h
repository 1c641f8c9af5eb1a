// Supplemental enhancement information (7.3.5, Annex D). Four messages are stored; none affects a picture.
#pragma once

#include <cstdint>

namespace zavo {

struct HevcDecoder;

enum PictureStructure : int { kStructureUnknown, kStructureTopField, kStructureBottomField, kStructureFrame };

struct SeiState {
  uint8_t picture_hash[3][16];
  bool picture_hash_present;  // until the end of the packet
  int32_t sei_active_sps_id;
  bool frame_packing_present;
  int32_t frame_packing_type;
  int32_t content_interpretation_type;
  bool quincunx_sampling;
  int32_t picture_structure;  // a PictureStructure, or a reserved pic_struct as it was coded
};

[[nodiscard]] int hevc_sei_parse_nal(HevcDecoder& dec);

}  // namespace zavo
