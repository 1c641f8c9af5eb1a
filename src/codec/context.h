// One open decoder: the binding to its codec, the picture geometry, and the pools that pictures come from.
#pragma once

#include <cstdint>
#include <memory>

#include "codec/codec_record.h"
#include "codec/frame.h"
#include "codec/packet.h"

namespace zavo {

struct FramePool;

inline constexpr int kSyntaxAnnexB = 0;
inline constexpr int kGetBufferReference = 1;  // later pictures may refer to this one

struct DecoderInternal {
  int is_thread_copy;
  int needs_progress;
  VideoFrame* held_output;  // keeps the planes of the last picture handed out
  FramePool* pool;
  void* slice_thread_context;
  const CodedPacket* current_packet;  // set only during the decode operation
  void* frame_thread_context;
};

using CodecJob = int (*)(DecoderContext* context, void* argument);
using CodecIndexedJob = int (*)(DecoderContext* context, void* argument, int job, int thread);

struct DecoderContext {
  int syntax_mode;
  int media_type;
  const CodecRecord* codec;
  int codec_id;
  void* codec_state;          // codec->private_size bytes, zeroed before the codec's init
  DecoderInternal* internal;  // set while the context is open
  int flags;
  int extra_flags;
  int width;  // of the active sequence, after cropping
  int height;
  int coded_width;
  int coded_height;
  int pixel_format;
  int reorder_depth;
  int (*get_picture_buffer)(DecoderContext* context, VideoFrame* picture, int flags);
  int error_flags;
  int64_t picture_stamp;
  int thread_count;  // stored only: no thread is ever started
  int thread_type;
  int active_threading;
  int (*run_jobs)(DecoderContext* context, CodecJob job, void* arguments, int* results, int count, int size);
  int (*run_indexed_jobs)(DecoderContext* context, CodecIndexedJob job, void* argument, int* results,
                          int count);
  int profile;
  int level;
  const CodecDescriptor* codec_descriptor;
  int reduced_resolution;
};

[[nodiscard]] DecoderContext* codec_context_alloc(const CodecRecord* codec);
[[nodiscard]] int codec_context_defaults(DecoderContext* context, const CodecRecord* codec);
void codec_context_free(DecoderContext** context);

struct ContextFree {
  void operator()(DecoderContext* context) const { codec_context_free(&context); }
};
using ContextHandle = std::unique_ptr<DecoderContext, ContextFree>;

// Runs the codec's init under the process-wide open lock. A failure leaves the context closed and, unless
// it was the lock that refused, without private state.
[[nodiscard]] int codec_open(DecoderContext* context, const CodecRecord* codec);
int codec_close(DecoderContext* context);

// With *got set, `picture` is a view that stays valid until the next picture comes out or the context closes.
[[nodiscard]] int codec_decode_packet(DecoderContext* context, VideoFrame* picture, int* got,
                                      const CodedPacket* packet);

// Gives `picture` pooled planes with a margin of kPictureMargin luma samples all round. A picture without
// a size gets room for the coded size, and the output size as its own; when it gets no planes, it is left
// without a size.
inline constexpr int kPictureMargin = 32;
[[nodiscard]] int codec_get_buffer(DecoderContext* context, VideoFrame* picture, int flags);
[[nodiscard]] int codec_default_get_picture_buffer(DecoderContext* context, VideoFrame* picture, int flags);

// Stamps `picture` with the context's picture stamp and pixel format.
void codec_init_buffer_info(const DecoderContext* context, VideoFrame* picture);

// Sets the coded and the output size; one that image_check_size refuses becomes 0 x 0.
int codec_set_dimensions(DecoderContext* context, int width, int height);

int codec_default_run_jobs(DecoderContext* context, CodecJob job, void* arguments, int* results, int count,
                           int size);
int codec_default_run_indexed_jobs(DecoderContext* context, CodecIndexedJob job, void* argument, int* results,
                                   int count);

}  // namespace zavo
