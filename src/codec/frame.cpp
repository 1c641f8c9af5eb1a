#include "codec/frame.h"

#include <algorithm>
#include <utility>

#include "codec/mem.h"

namespace zavo {

VideoFrame* frame_alloc() { return mem_new<VideoFrame>().release(); }

void frame_free(VideoFrame** frame) {
  if (!frame || !*frame) return;
  frame_unref(*frame);
  mem_freep(frame);
}

void frame_unref(VideoFrame* frame) {
  for (BufferRef*& ref : frame->plane_refs) buffer_unref(&ref);
  *frame = {};
}

void frame_move_ref(VideoFrame* dst, VideoFrame* src) { *dst = std::exchange(*src, {}); }

int frame_ref(VideoFrame* dst, const VideoFrame* src) {
  for (int i = 0; i < kMaxPlanes; ++i) {
    if (!src->plane_refs[i]) continue;
    dst->plane_refs[i] = buffer_ref(src->plane_refs[i]);
    if (!dst->plane_refs[i]) {
      frame_unref(dst);
      return kErrNoMemory;
    }
  }
  frame_make_view(dst, src);
  return 0;
}

void frame_copy_properties(VideoFrame* dst, const VideoFrame* src) {
  dst->key_picture = src->key_picture;
  dst->picture_stamp = src->picture_stamp;
  dst->carried_value = src->carried_value;
  std::ranges::copy(src->more_carried_values, dst->more_carried_values);
}

void frame_make_view(VideoFrame* dst, const VideoFrame* src) {
  frame_copy_properties(dst, src);
  std::ranges::copy(src->plane, dst->plane);
  std::ranges::copy(src->stride, dst->stride);
  dst->format = src->format;
  dst->width = src->width;
  dst->height = src->height;
}

}  // namespace zavo
