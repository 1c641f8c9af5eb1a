// The state of slice-data decoding, from the arithmetic decoder down to the transform unit in hand.
#pragma once

#include "codec/bit_reader.h"
#include "hevc/cabac.h"
#include "hevc/cabac_contexts.h"
#include "hevc/motion.h"

namespace zavo {

enum PredMode : int { kModeInter, kModeIntra, kModeSkip };
enum PartMode : int {
  kPart2Nx2N,
  kPart2NxN,
  kPartNx2N,
  kPartNxN,
  kPart2NxnU,
  kPart2NxnD,
  kPartnLx2N,
  kPartnRx2N
};

struct CtuDecoderState {
  BitReader bit_reader;  // over the NAL unit in hand, for every parser
  CabacDecoder cabac;
  CabacContexts cabac_state;

  // The CTB. A neighbour is available when it lies in the same slice and tile.
  bool ctb_left_available;
  bool ctb_up_available;
  bool ctb_up_right_available;
  bool ctb_up_left_available;
  bool deblock_ctb_left;  // whether the CTB's own left and top edge may be filtered
  bool deblock_ctb_top;
  int32_t tile_end_y;  // the CTB's bottom, at most the picture's

  // The quantization group.
  int32_t qPy_pred;  // qPY_PREV
  int32_t cu_qp_delta;
  bool is_cu_qp_delta_coded;

  // The coding unit.
  int32_t qp_y;
  int32_t ct_depth;
  int32_t cu_x;
  int32_t cu_y;
  int32_t log2_cb_size;
  PredMode pred_mode;
  PartMode part_mode;
  bool intra_split;
  int32_t max_trafo_depth;
  bool cu_transquant_bypass_flag;
  bool merge_flag;  // of its last prediction unit
  uint8_t intra_luma_modes[4];
  int32_t intra_chroma_mode;

  // The block in hand.
  int32_t intra_luma_mode;
  bool avail_bottom_left;
  bool avail_left;
  bool avail_up;
  bool avail_up_left;
  bool avail_up_right;
};

}  // namespace zavo
