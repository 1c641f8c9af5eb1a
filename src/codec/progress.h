// How the codec takes, publishes and releases pictures. Decoding is sequential, so a reference picture is
// always complete before it is read, and there is never anything to publish or to wait for.
#pragma once

#include "codec/context.h"

namespace zavo {

struct ProgressFrame {
  VideoFrame* frame = nullptr;
  DecoderContext* owner = nullptr;  // null while released
  BufferRef* progress = nullptr;
};

[[nodiscard]] int thread_get_buffer(DecoderContext* context, ProgressFrame* picture, int flags);
void thread_release_buffer(DecoderContext* context, ProgressFrame* picture);

inline void thread_report_progress(ProgressFrame*, int /*row*/, int /*field*/) {}
inline void thread_await_progress(const ProgressFrame*, int /*row*/, int /*field*/) {}
inline void thread_setup_done(DecoderContext*) {}
[[nodiscard]] inline int thread_row_progress_alloc(DecoderContext*, int /*count*/) { return 0; }
inline void thread_row_progress_reset(DecoderContext*) {}

}  // namespace zavo
