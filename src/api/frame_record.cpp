#include "api/frame_record.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zavo {
namespace {

// Of plane 0, by format.
constexpr int kBytesPerPixel[] = {1, 3, 3, 4, 4};

bool is_valid_layout(int width, int height, unsigned format) {
  if (width < 0 || height < 0 || int64_t{width} * height > ZAVO_MAX_PIXELS) return false;
  if (format == ZAVO_FORMAT_YUV420) return width % 2 == 0 && height % 2 == 0;
  return format <= ZAVO_FORMAT_BGRA;
}

bool allocate_planes(ZavoFrame& frame) {
  const bool planar = frame.format == ZAVO_FORMAT_YUV420;
  // Unsigned, because a frame without rows may be of any width.
  const size_t stride = static_cast<size_t>(frame.width) * kBytesPerPixel[frame.format];
  const size_t first_size = stride * frame.height;
  const size_t chroma_size = planar ? first_size / 4 : 0;

  // malloc(0) may give null, which would pass for a failure.
  frame.plane[0] = static_cast<uint8_t*>(std::malloc(std::max<size_t>(first_size + 2 * chroma_size, 1)));
  if (!frame.plane[0]) return false;
  frame.stride[0] = static_cast<int32_t>(stride);
  if (planar) {
    frame.plane[1] = frame.plane[0] + first_size;
    frame.plane[2] = frame.plane[1] + chroma_size;
    frame.stride[1] = frame.stride[2] = frame.width / 2;
  }
  return true;
}

// The area's x and width count bytes.
void copy_plane(const ZavoFrame& from, ZavoFrame& to, int plane, const FrameArea& area) {
  for (int row = 0; row < area.height; ++row) {
    std::memcpy(to.plane[plane] + (area.y + row) * to.stride[plane] + area.x,
                from.plane[plane] + row * from.stride[plane], area.width);
  }
}

}  // namespace

void copy_into_area(const ZavoFrame& from, ZavoFrame& to, const FrameArea& area) {
  const int step = kBytesPerPixel[to.format];
  copy_plane(from, to, 0, {area.x * step, area.y, area.width * step, area.height});
  if (to.format != ZAVO_FORMAT_YUV420) return;

  // Sizes round up, so that neighbouring areas of an odd size overlap rather than leave a gap.
  const FrameArea chroma = {area.x / 2, area.y / 2, (area.width + 1) / 2, (area.height + 1) / 2};
  copy_plane(from, to, 1, chroma);
  copy_plane(from, to, 2, chroma);
}

}  // namespace zavo

ZavoFrame* ZavoFrame_new(int width, int height, unsigned format) {
  if (!zavo::is_valid_layout(width, height, format)) return nullptr;
  zavo::FrameRecordHandle frame(static_cast<ZavoFrame*>(std::calloc(1, sizeof(ZavoFrame))));
  if (!frame) return nullptr;
  frame->width = width;
  frame->height = height;
  frame->format = static_cast<int32_t>(format);
  return zavo::allocate_planes(*frame) ? frame.release() : nullptr;
}

void ZavoFrame_delete(ZavoFrame* frame) {
  if (!frame) return;
  std::free(frame->plane[0]);
  std::free(frame);
}
