// The private state of the H.265 decoder. The framework reaches it through hevc_codec_record.
#pragma once

#include "codec/context.h"
#include "hevc/ctu.h"
#include "hevc/dpb.h"
#include "hevc/dsp/dsp.h"
#include "hevc/dsp/edge_emu.h"
#include "hevc/intra_pred.h"
#include "hevc/nal.h"
#include "hevc/picture_maps.h"
#include "hevc/ref_lists.h"
#include "hevc/sei.h"
#include "hevc/slice_header.h"

namespace zavo {

// Values of random_access_bound other than the POC up to which RASL pictures are skipped.
inline constexpr int32_t kAwaitingRandomAccess = INT32_MAX;
inline constexpr int32_t kSkipNoPicture = INT32_MIN;

// Fixed: the option table describes them, and nothing applies it.
struct HevcOptions {
  int32_t decode_checksum = 0;
  int32_t strict_displaywin = 0;
  int32_t decoder_id = 0;
  int32_t temporal_layer_id = 8;
  int32_t quality_layer_id = 8;
};

struct HevcDecoder {
  HevcOptions options;  // first, so that the option table's offsets hold for both records
  DecoderContext* context;
  CtuDecoderState ctu;
  CabacContexts saved_cabac_states;  // after the second CTB of a wavefront row

  // The sets in force. A stored set may be replaced at any time, so each has a reference of its own.
  const SeqParamSet* active_sps;
  const PicParamSet* active_pps;
  BufferHandle active_sps_ref;
  BufferHandle active_pps_ref;

  // The picture being decoded. current_picture is null between pictures.
  DpbPicture* current_picture;
  VideoFrame* frame;
  PictureMaps maps;
  FrameHandle sao_frame;
  int32_t poc;
  int32_t first_slice_nal_type;
  int32_t decoded_ctb_count;  // segments must follow each other, so also the next tile-scan address

  // The slice being decoded.
  SliceHeader slice;
  bool slice_header_complete;
  int32_t slice_index;
  const RefPicListPair* ref_lists;
  bool no_backward_pred;  // no reference follows the picture in output order

  HevcIntraPredTable intra_pred;
  HevcDspTable dsp;
  EdgeEmuTable edge_emu;

  // The packet, and the header of the unit in hand.
  NalList nals;
  int32_t nal_unit_type;
  int32_t temporal_id;
  int32_t nuh_layer_id;
  bool sequence_ended;
  bool sequence_ended_before;  // in the previous packet

  BufferHandle vps_list[kMaxVpsCount];
  BufferHandle sps_list[kMaxSpsCount];
  BufferHandle pps_list[kMaxPpsCount];
  SeiState sei;

  DpbPicture dpb[kDpbSize];
  RefPicList rps_lists[kRpsListCount];
  FrameHandle output_frame;  // chosen when a picture starts, handed out when the packet ends
  int32_t previous_tid0_poc;
  int32_t random_access_bound = kAwaitingRandomAccess;
  uint8_t sequence_counter;
  uint8_t output_sequence_counter;

  bool picture_complete() const { return decoded_ctb_count == active_sps->ctb_count; }

  // Whether the picture can hold lossless or PCM samples that the in-loop filters must leave alone.
  bool may_bypass_filters() const {
    return active_pps->transquant_bypass_enabled || active_sps->pcm_loop_filter_disabled;
  }

  // The current picture's sample of a component at a position in that component's plane.
  uint8_t* sample_at(int c_idx, int x, int y) const {
    return frame->plane[c_idx] + (y * frame->stride[c_idx] + x);
  }
};

inline HevcDecoder& hevc_decoder_of(const DecoderContext* context) {
  return *static_cast<HevcDecoder*>(context->codec_state);
}

}  // namespace zavo
