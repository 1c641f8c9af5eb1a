#include "codec/image.h"

#include <algorithm>

#include "codec/error.h"
#include "codec/int_math.h"

namespace zavo {
namespace {

constexpr int kPlanes = 4;

// Of a component, or of the plane with the same number.
constexpr bool is_chroma(int index) { return index == 1 || index == 2; }

constexpr int64_t shift_rounding_up(int64_t value, int shift) { return (value + (1 << shift) - 1) >> shift; }

bool has_plane(const PixFmtDescriptor& descriptor, int plane) {
  return std::ranges::any_of(descriptor.components, [plane](PixFmtComponent c) { return c.plane == plane; });
}

}  // namespace

int image_check_size(int64_t width, int64_t height) {
  constexpr int kBorder = 128;
  constexpr int64_t kAreaLimit = INT32_MAX / 8;
  if (!in_range(width, 1, kAreaLimit) || !in_range(height, 1, kAreaLimit)) return kErrInvalidArgument;
  return (width + kBorder) * (height + kBorder) < kAreaLimit ? 0 : kErrInvalidArgument;
}

void image_max_sample_steps(int steps[4], int components[4], const PixFmtDescriptor* descriptor) {
  std::fill_n(steps, kPlanes, 0);
  if (components) std::fill_n(components, kPlanes, 0);
  for (int i = 0; i < kPlanes; ++i) {
    const PixFmtComponent component = descriptor->components[i];
    const int step = component.step_minus1 + 1;
    if (step <= steps[component.plane]) continue;
    steps[component.plane] = step;
    if (components) components[component.plane] = i;
  }
}

int image_plane_stride(int width, int max_step, int max_step_component, const PixFmtDescriptor* descriptor) {
  if (!descriptor || width < 0) return kErrInvalidArgument;
  const int shift = is_chroma(max_step_component) ? descriptor->chroma_shift_w : 0;
  const int64_t stride = max_step * shift_rounding_up(width, shift);
  return stride <= INT32_MAX ? static_cast<int>(stride) : kErrInvalidArgument;
}

int image_fill_strides(int strides[4], int format, int width) {
  std::fill_n(strides, kPlanes, 0);
  const PixFmtDescriptor* descriptor = pixfmt_descriptor(format);
  if (!descriptor) return kErrInvalidArgument;
  int steps[kPlanes], components[kPlanes];
  image_max_sample_steps(steps, components, descriptor);
  for (int i = 0; i < kPlanes; ++i) {
    const int stride = image_plane_stride(width, steps[i], components[i], descriptor);
    ZAVO_TRY(stride);
    strides[i] = stride;
  }
  return 0;
}

int image_fill_planes(int offsets[4], int format, int height, const int strides[4]) {
  constexpr int kMaxFirstPlaneSize = INT32_MAX - 1024;
  std::fill_n(offsets, kPlanes, 0);
  const PixFmtDescriptor* descriptor = pixfmt_descriptor(format);
  if (!descriptor) return kErrInvalidArgument;
  int64_t total = 0;
  for (int i = 0; i < kPlanes && has_plane(*descriptor, i); ++i) {
    offsets[i] = static_cast<int>(total);
    total += strides[i] * shift_rounding_up(height, is_chroma(i) ? descriptor->chroma_shift_h : 0);
    if (!in_range(total, 0, i == 0 ? kMaxFirstPlaneSize : INT32_MAX)) return kErrInvalidArgument;
  }
  return static_cast<int>(total);
}

}  // namespace zavo
