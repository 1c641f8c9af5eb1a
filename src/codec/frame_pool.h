// One buffer pool for each plane of the pictures of one format and size.
#pragma once

#include "codec/buffer_pool.h"
#include "codec/context.h"

namespace zavo {

// Of every plane pointer and stride.
inline constexpr int kPlaneAlignment = 16;

struct FramePool {  // NOLINT(bugprone-reserved-identifier): in the compiler's own assignment
  BufferPoolHandle pools[kMaxPlanes];
  int format = kPixFmtNone;  // what the pools were built for
  int width = 0;
  int height = 0;
  int strides[kMaxPlanes] = {};
};

// Rebuilds the context's pools unless they already suit the format and size of `picture`. Pictures from the
// old pools stay valid.
[[nodiscard]] int frame_pool_update(DecoderContext* context, const VideoFrame* picture);

// Gives planes to a picture that has none.
[[nodiscard]] int frame_pool_get_buffer(DecoderContext* context, VideoFrame* picture);

}  // namespace zavo
