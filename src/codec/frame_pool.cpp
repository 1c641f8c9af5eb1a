#include "codec/frame_pool.h"

#include <algorithm>
#include <cstdlib>

#include "codec/error.h"
#include "codec/image.h"
#include "codec/int_math.h"

namespace zavo {
namespace {

// Behind the last row, for kernels that load whole vectors.
constexpr int kPlaneSpareBytes = 31;

struct Dimensions {
  int width;
  int height;
};

// The width is a multiple of twice the alignment, which keeps the chroma strides aligned too.
Dimensions frame_pool_align_dimensions(int width, int height) {
  constexpr int kRowAlignment = 32;
  return {align_up(width, 2 * kPlaneAlignment), align_up(height, kRowAlignment)};
}

int lay_out_planes(const VideoFrame& picture, int strides[kMaxPlanes], int sizes[kMaxPlanes]) {
  const auto [width, height] = frame_pool_align_dimensions(picture.width, picture.height);
  ZAVO_TRY(image_fill_strides(strides, picture.format, width + 2 * kPictureMargin));
  int offsets[kMaxPlanes];
  int end = image_fill_planes(offsets, picture.format, height + 2 * kPictureMargin, strides);
  ZAVO_TRY(end);
  for (int i = kMaxPlanes - 1; i >= 0; --i) {
    sizes[i] = strides[i] ? end - offsets[i] : 0;
    end -= sizes[i];
  }
  return 0;
}

// From the start of a plane's buffer, past the margin, to its first sample.
int first_sample_offset(const PixFmtDescriptor& format, int plane, int stride) {
  const int rows = kPictureMargin >> (plane ? format.chroma_shift_h : 0);
  const int columns = kPictureMargin >> (plane ? format.chroma_shift_w : 0);
  return align_up(rows * stride + columns, kPlaneAlignment);
}

}  // namespace

int frame_pool_update(DecoderContext* context, const VideoFrame* picture) {
  if (context->media_type != kMediaTypeVideo) std::abort();
  FramePool& pool = *context->internal->pool;
  if (pool.format == picture->format && pool.width == picture->width && pool.height == picture->height) {
    return 0;
  }

  int strides[kMaxPlanes], sizes[kMaxPlanes];
  if (lay_out_planes(*picture, strides, sizes) < 0) return kErrGeneric;
  pool = {};
  for (int i = 0; i < kMaxPlanes && sizes[i] > 0; ++i) {
    pool.strides[i] = strides[i];
    pool.pools[i].reset(buffer_pool_init(sizes[i] + kPlaneSpareBytes, buffer_allocz));
    if (!pool.pools[i]) {
      pool = {};
      return kErrNoMemory;
    }
  }
  pool.format = picture->format;
  pool.width = picture->width;
  pool.height = picture->height;
  return 0;
}

int frame_pool_get_buffer(DecoderContext* context, VideoFrame* picture) {
  if (picture->plane[0]) return kErrGeneric;
  const FramePool& pool = *context->internal->pool;
  std::ranges::fill(picture->plane, nullptr);
  std::ranges::copy(pool.strides, picture->stride);
  for (int i = 0; i < kMaxPlanes && pool.pools[i]; ++i) {
    BufferRef* ref = buffer_pool_get(pool.pools[i].get());
    if (!ref) {
      frame_unref(picture);
      return kErrNoMemory;
    }
    picture->plane_refs[i] = ref;
    picture->plane[i] = ref->data + first_sample_offset(*pixfmt_descriptor(pool.format), i, pool.strides[i]);
  }
  return 0;
}

}  // namespace zavo
