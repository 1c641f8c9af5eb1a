// The H.265 decoder as the framework sees it: its record and its operations.
#include <cstddef>
#include <memory>

#include "hevc/decoder.h"
#include "hevc/packet.h"

namespace zavo {
namespace {

// Releases all flags of each DPB slot, so pictures still waiting for output are dropped, not
// delivered. Whoever wants them must drain the decoder with empty packets first. Parameter sets
// are not touched here.
void hevc_decoder_flush(DecoderContext* context) {
  HevcDecoder& dec = hevc_decoder_of(context);
  for (DpbPicture& picture : dec.dpb) hevc_dpb_release_flags(dec, picture, kDpbAllFlags);
  dec.random_access_bound = kAwaitingRandomAccess;
  dec.previous_tid0_poc = 0;
}

// The flush has to come first, while the DPB still exists. destroy_at ends the object's life but
// does not free codec_state.
int hevc_decoder_close(DecoderContext* context) {
  hevc_decoder_flush(context);
  std::destroy_at(&hevc_decoder_of(context));
  return 0;
}

// Constructs the decoder in place in codec_state, so that block must offer sizeof(HevcDecoder)
// bytes at a suitable alignment.
int hevc_context_init(DecoderContext* context) {
  static_assert(alignof(HevcDecoder) <= kMemAlignment);
  HevcDecoder& dec = *std::construct_at(static_cast<HevcDecoder*>(context->codec_state));
  dec.context = context;
  dec.sao_frame.reset(frame_alloc());
  dec.output_frame.reset(frame_alloc());
  bool complete = dec.sao_frame && dec.output_frame;
  // The loop carries on after a failed allocation, so each slot has its number before
  // hevc_decoder_close flushes them all.
  for (uint8_t slot = 0; slot < kDpbSize; ++slot) {
    DpbPicture& picture = dec.dpb[slot];
    picture.slot = slot;
    picture.frame.reset(frame_alloc());
    // A second pointer to the frame that `picture` owns; replacing the frame means updating this
    // one too.
    picture.progress.frame = picture.frame.get();
    complete &= picture.frame != nullptr;
  }
  if (complete) return 0;
  hevc_decoder_close(context);
  return kErrNoMemory;
}

int hevc_decoder_init(DecoderContext* context) {
  context->internal->needs_progress = 1;
  return hevc_context_init(context);
}

// The two operations of frame threading, which the framework never starts: a copy shares nothing.
int hevc_init_thread_copy(DecoderContext* context) { return hevc_context_init(context); }
int hevc_update_thread_context(DecoderContext* /*dst*/, const DecoderContext* /*src*/) {
  return kErrUnsupported;
}

// The picture chosen for output may be the very one that failed, which goes with the rest of it.
void abandon_picture(HevcDecoder& dec) {
  hevc_dpb_return_output(dec, *dec.output_frame);
  if (dec.current_picture) {
    // The exchange clears current_picture before the release runs, so no pointer to the abandoned
    // picture stays behind.
    hevc_dpb_release_flags(dec, *std::exchange(dec.current_picture, nullptr), kDpbAllFlags);
  }
}

// Returns a negative error, the packet's full size, or 0 when draining. For a packet with data,
// *got is written only when a picture comes out, so the caller must clear it beforehand.
int hevc_decode_packet(DecoderContext* context, VideoFrame* out, int* got, const CodedPacket* packet) {
  HevcDecoder& dec = hevc_decoder_of(context);
  if (packet->size <= 0) {
    // An empty packet means the end of the stream: each such call hands out one more waiting
    // picture, until *got is 0.
    const int drained = hevc_dpb_output_next(dec, *out, true);
    *got = drained > 0;
    // A positive result only says that a picture came out, so it is reported as 0; errors pass
    // through.
    return std::min(drained, 0);
  }

  const int result = hevc_split_and_decode_nals(dec, {packet->data, static_cast<size_t>(packet->size)});
  // Cleared on success and failure alike, so that a hash is not held against a picture from a
  // later packet.
  dec.sei.picture_hash_present = false;
  if (result < 0) {
    abandon_picture(dec);
    return result;
  }
  // A reference in the first plane shows that decoding this packet chose a picture for output.
  if (dec.output_frame->plane_refs[0]) {
    frame_move_ref(out, dec.output_frame.get());
    *got = 1;
  }
  return packet->size;
}

constexpr OptionDef int_option(const char* name, const char* help, size_t offset, int maximum) {
  constexpr int kVideoDecodingOption = 0x12;
  return {name, help, offset, OptionType::kInt, 0, 0, maximum, kVideoDecodingOption};
}

// Offsets count from the start of HevcOptions. The empty entry closes the list, since kLogClass
// carries no count.
constexpr OptionDef kOptions[] = {
    int_option("decode-checksum", "decode picture checksum SEI message",
               offsetof(HevcOptions, decode_checksum), 1),
    int_option("strict-displaywin", "stricly apply default display window size",
               offsetof(HevcOptions, strict_displaywin), 1),
    int_option("decoder-id", "set the decoder id", offsetof(HevcOptions, decoder_id), 10),
    int_option("temporal-layer-id", "set the max temporal id", offsetof(HevcOptions, temporal_layer_id), 10),
    int_option("quality_layer_id", "set the max quality id", offsetof(HevcOptions, quality_layer_id), 10),
    {},
};

constexpr const char* kClassName = "RAVEL2 decoder";
constexpr LogClass kLogClass = {kClassName, [](const void*) { return kClassName; }, kOptions};

constexpr CodecProfile kProfiles[] = {
    {1, "Main"}, {2, "Main 10"}, {3, "Main Still Picture"}, {4, "Rext"}, {}};

}  // namespace

// private_size is the room that hevc_context_init needs in codec_state, so it must stay the size
// of the type constructed there.
constinit const CodecRecord hevc_codec_record = {
    .name = "ravel2",
    .long_name = "RAVEL2)",
    .media_type = kMediaTypeVideo,
    .codec_id = kCodecIdH265,
    .capabilities = 0x3022,
    .reserved = 0,
    .log_class = &kLogClass,
    .profiles = kProfiles,
    .private_size = sizeof(HevcDecoder),
    .next = nullptr,
    .init_thread_copy = hevc_init_thread_copy,
    .update_thread_context = hevc_update_thread_context,
    .init = hevc_decoder_init,
    .decode = hevc_decode_packet,
    .close = hevc_decoder_close,
    .flush = hevc_decoder_flush,
};

int hevc_last_slice_qp(const DecoderContext* context) { return hevc_decoder_of(context).slice.slice_qp; }

}  // namespace zavo
