// The decoded-picture record.
#pragma once

#include <cstdint>
#include <memory>

#include "codec/buffer.h"
#include "codec/pixfmt.h"

namespace zavo {

inline constexpr int kMaxPlanes = 4;

// Owns its planes when plane_refs[0] is set; otherwise it is empty, or a view of another's planes.
struct VideoFrame {
  uint8_t* plane[kMaxPlanes] = {};
  int32_t stride[kMaxPlanes] = {};
  int32_t width = 0;
  int32_t height = 0;
  int32_t buffer_width = 0;
  int32_t buffer_height = 0;
  int32_t format = kPixFmtNone;
  int32_t key_picture = 1;
  int32_t carried_value = 0;
  int64_t picture_stamp = 0;
  BufferRef* plane_refs[kMaxPlanes] = {};
  int32_t more_carried_values[2] = {};
};

[[nodiscard]] VideoFrame* frame_alloc();
void frame_free(VideoFrame** frame);
void frame_unref(VideoFrame* frame);

// `dst` must be empty.
void frame_move_ref(VideoFrame* dst, VideoFrame* src);
[[nodiscard]] int frame_ref(VideoFrame* dst, const VideoFrame* src);

void frame_copy_properties(VideoFrame* dst, const VideoFrame* src);

// Makes the empty `dst` show the planes of `src` without owning them.
void frame_make_view(VideoFrame* dst, const VideoFrame* src);

struct FrameFree {
  void operator()(VideoFrame* frame) const { frame_free(&frame); }
};
using FrameHandle = std::unique_ptr<VideoFrame, FrameFree>;

}  // namespace zavo
