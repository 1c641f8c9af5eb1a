// Plane geometry. Every function gives kErrInvalidArgument for a size that an int32 does not hold.
#pragma once

#include <cstdint>

#include "codec/pixfmt.h"

namespace zavo {

// Accepts sizes up to about 16,255 x 16,255.
[[nodiscard]] int image_check_size(int64_t width, int64_t height);

// The largest step of each plane, and the component that has it (`components` may be null).
void image_max_sample_steps(int steps[4], int components[4], const PixFmtDescriptor* descriptor);

[[nodiscard]] int image_plane_stride(int width, int max_step, int max_step_component,
                                     const PixFmtDescriptor* descriptor);
[[nodiscard]] int image_fill_strides(int strides[4], int format, int width);

// Where each plane starts within one block (0 for an absent plane); returns the block's size.
[[nodiscard]] int image_fill_planes(int offsets[4], int format, int height, const int strides[4]);

}  // namespace zavo
