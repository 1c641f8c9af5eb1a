/*
 * Opens, runs and closes a decoder context around the function table of a CodecRecord. A non-null
 * `internal` marks the context as open, and codec_decode_packet relies on it. codec_get_buffer
 * supplies picture planes through a replaceable callback, which by default draws on the frame
 * pools. The context keeps the last decoded picture and hands the caller a view of it, until the
 * next picture or a close takes it away.
 */
#include "codec/context.h"

#include <algorithm>

#include "codec/frame_pool.h"
#include "codec/image.h"
#include "codec/mem.h"
#include "codec/open_lock.h"
#include "platform/cpu.h"

namespace zavo {
namespace {

// Runs at allocation and again at opening. State that already exists is kept, so values put into
// it between the two survive.
int ensure_codec_state(DecoderContext& context, const CodecRecord& codec) {
  if (context.codec_state || codec.private_size == 0) return 0;
  context.codec_state = mem_allocz(codec.private_size);
  return context.codec_state ? 0 : kErrNoMemory;
}

// The parts stay in local owners until all three exist, so a failure frees them and `internal` is
// either null or complete.
int create_internal(DecoderContext& context) {
  auto internal = mem_new<DecoderInternal>();
  auto pool = mem_new<FramePool>();
  FrameHandle held_output(frame_alloc());
  if (!internal || !pool || !held_output) return kErrNoMemory;
  internal->pool = pool.release();
  internal->held_output = held_output.release();
  context.internal = internal.release();
  return 0;
}

// Everything that an open context owns, short of what the codec's close operation frees.
void release_open_state(DecoderContext& context) {
  // Null when opening failed before create_internal was done. The held picture and the pool go
  // first, as only `internal` points to them.
  if (context.internal) {
    frame_free(&context.internal->held_output);
    MemDelete()(context.internal->pool);
    mem_freep(&context.internal);
  }
  mem_freep(&context.codec_state);
  context.codec = nullptr;
}

// A size that the caller set before opening counts only as a whole pair, the coded one first.
int apply_preset_size(DecoderContext& context) {
  // codec_set_dimensions writes both pairs, so a preset coded size of 1920x1088 also replaces an
  // output size of 1920x1080.
  if (context.coded_width && context.coded_height) {
    return codec_set_dimensions(&context, context.coded_width, context.coded_height);
  }
  if (context.width && context.height) return codec_set_dimensions(&context, context.width, context.height);
  // The result is dropped because having no size yet is no error; all four fields end up 0 either
  // way.
  codec_set_dimensions(&context, 0, 0);
  return 0;
}

// An id that the caller has set is kept, and the descriptor is looked up by that id, so it can be
// null for a foreign one.
void bind_codec(DecoderContext& context, const CodecRecord& codec) {
  context.codec = &codec;
  const bool type_agrees = context.media_type == kMediaTypeUnknown || context.media_type == codec.media_type;
  if (type_agrees && context.codec_id == 0) {
    context.media_type = codec.media_type;
    context.codec_id = codec.codec_id;
  }
  context.codec_descriptor = codec_descriptor_find(context.codec_id);
}

int open_under_lock(DecoderContext& context, const CodecRecord& codec) {
  ZAVO_TRY(ensure_codec_state(context, codec));  // gone after a close or a failed open
  ZAVO_TRY(create_internal(context));
  ZAVO_TRY(apply_preset_size(context));
  bind_codec(context, codec);
  // Comes last, so that init finds the state, the size and the codec in place. If it fails, the
  // codec's close is not called, so init must undo its own work.
  ZAVO_TRY(codec.init(&context));
  return 0;
}

// Takes over the references of `picture`, which becomes a view. The previous output returns to its pools.
void codec_unref_output(DecoderInternal& internal, VideoFrame* picture) {
  frame_unref(internal.held_output);
  frame_move_ref(internal.held_output, picture);
  frame_make_view(picture, internal.held_output);
}

void copy_size(VideoFrame& to, const VideoFrame& from) {
  to.width = from.width;
  to.height = from.height;
  to.buffer_width = from.buffer_width;
  to.buffer_height = from.buffer_height;
}

}  // namespace

DecoderContext* codec_context_alloc(const CodecRecord* codec) {
  auto context = mem_new<DecoderContext>();
  return context && codec_context_defaults(context.get(), codec) == 0 ? context.release() : nullptr;
}

// Only for a context that owns nothing: the assignment overwrites its pointers without freeing
// what they hold.
int codec_context_defaults(DecoderContext* context, const CodecRecord* codec) {
  *context = {};
  context->media_type = codec ? codec->media_type : kMediaTypeUnknown;
  context->codec_id = codec ? codec->codec_id : 0;
  context->pixel_format = kPixFmtNone;
  context->picture_stamp = kNoTimestamp;
  context->get_picture_buffer = codec_default_get_picture_buffer;
  context->run_jobs = codec_default_run_jobs;
  context->run_indexed_jobs = codec_default_run_indexed_jobs;
  return codec ? ensure_codec_state(*context, *codec) : 0;
}

void codec_context_free(DecoderContext** context) {
  if (!context || !*context) return;
  codec_close(*context);
  mem_freep(context);
}

int codec_open(DecoderContext* context, const CodecRecord* codec) {
  // A context that is already open is left as it is and reports success, whichever codec is
  // passed.
  if (context->internal) return 0;
  ZAVO_TRY(codec_open_lock());
  const int result = open_under_lock(*context, *codec);
  // The steps of opening return early from their own function, so each failure is cleaned up here,
  // and the lock is given back on every path.
  if (result < 0) release_open_state(*context);
  codec_open_unlock();
  return result;
}

int codec_close(DecoderContext* context) {
  // Must precede the release, which frees the private state and clears the codec pointer that this
  // call needs. After a failed open `internal` is null, and the codec is not called.
  if (context->internal) context->codec->close(context);
  release_open_state(*context);
  context->active_threading = 0;
  return 0;
}

int codec_decode_packet(DecoderContext* context, VideoFrame* picture, int* got, const CodedPacket* packet) {
  const CodedPacket copy = *packet;
  *got = 0;
  frame_unref(picture);

  // Points at a local copy, so it has to be cleared before this function returns.
  context->internal->current_packet = &copy;
  const int result = context->codec->decode(context, picture, got, &copy);
  cpu_emms();
  context->internal->current_packet = nullptr;

  // `got` decides, not the result: a picture can be handed out even with an error code, and one
  // left half made without `got` is dropped.
  if (*got) {
    codec_unref_output(*context->internal, picture);
  } else {
    frame_unref(picture);
  }
  return result;
}

int codec_get_buffer(DecoderContext* context, VideoFrame* picture, int flags) {
  ZAVO_TRY(image_check_size(context->width, context->height));
  if (context->pixel_format < 0) return kErrInvalidArgument;
  codec_init_buffer_info(context, picture);
  // A picture that brings its own size keeps it, and the context's size is not applied.
  if (picture->width > 0 && picture->height > 0) return context->get_picture_buffer(context, picture, flags);

  // Planes of the coded size, showing the output size. A picture that gets none is left without a size: with
  // one, the next request would lay its planes out for the output size, which may be far smaller.
  const VideoFrame unsized = *picture;
  // With an output of 1920x1080 and a coded size of 1920x1088, the planes are laid out for 1088
  // rows. Afterwards `height` goes back to 1080, while `buffer_height` stays 1088.
  picture->width = picture->buffer_width = std::max(context->width, context->coded_width);
  picture->height = picture->buffer_height = std::max(context->height, context->coded_height);
  const int result = context->get_picture_buffer(context, picture, flags);
  if (result < 0) {
    copy_size(*picture, unsized);
    return result;
  }
  picture->width = context->width;
  picture->height = context->height;
  return result;
}

int codec_default_get_picture_buffer(DecoderContext* context, VideoFrame* picture, int /*flags*/) {
  ZAVO_TRY(frame_pool_update(context, picture));
  return frame_pool_get_buffer(context, picture);
}

// Leaves the size alone, because codec_get_buffer tests it next to see whether the caller chose
// one.
void codec_init_buffer_info(const DecoderContext* context, VideoFrame* picture) {
  picture->picture_stamp = context->picture_stamp;
  picture->format = context->pixel_format;
}

// A refused size clears all four fields, so no earlier size lingers beside the error.
int codec_set_dimensions(DecoderContext* context, int width, int height) {
  const int result = image_check_size(width, height);
  context->width = context->coded_width = result < 0 ? 0 : width;
  context->height = context->coded_height = result < 0 ? 0 : height;
  return result;
}

// Runs the jobs in order on the calling thread. `arguments` is an array of elements of `size`
// bytes: with 16, job 3 gets the address 48 bytes in. A failing job stops nothing and shows only
// in `results`, as the return value is 0 regardless.
int codec_default_run_jobs(DecoderContext* context, CodecJob job, void* arguments, int* results, int count,
                           int size) {
  for (ptrdiff_t i = 0; i < count; ++i) {
    const int result = job(context, static_cast<uint8_t*>(arguments) + i * size);
    if (results) results[i] = result;
  }
  return 0;
}

// Here the jobs share one argument and tell their work apart by index. Thread 0 is passed to each,
// since they run one after another on the caller's thread.
int codec_default_run_indexed_jobs(DecoderContext* context, CodecIndexedJob job, void* argument, int* results,
                                   int count) {
  for (int i = 0; i < count; ++i) {
    const int result = job(context, argument, i, /*thread=*/0);
    if (results) results[i] = result;
  }
  return 0;
}

}  // namespace zavo
