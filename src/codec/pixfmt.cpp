#include "codec/pixfmt.h"

#include <iterator>

#include "codec/error.h"
#include "codec/int_math.h"

namespace zavo {
namespace {

constexpr PixFmtComponent byte_samples_in(uint16_t plane) {
  return {.plane = plane, .step_minus1 = 0, .offset_plus1 = 1, .shift = 0, .depth_minus1 = 7};
}

constexpr PixFmtDescriptor planar_420(const char* name) {
  return {.name = name,
          .component_count = 3,
          .chroma_shift_w = 1,
          .chroma_shift_h = 1,
          .flags = kPixFmtPlanar,
          .components = {byte_samples_in(0), byte_samples_in(1), byte_samples_in(2), {}}};
}

constexpr PixFmtDescriptor kDescriptors[] = {planar_420("yuv420p"), planar_420("yuv400p")};

}  // namespace

const PixFmtDescriptor* pixfmt_descriptor(int format) {
  return in_range(format, 0, std::ssize(kDescriptors) - 1) ? &kDescriptors[format] : nullptr;
}

int pixfmt_chroma_shift(int format, int* shift_w, int* shift_h) {
  const PixFmtDescriptor* descriptor = pixfmt_descriptor(format);
  if (!descriptor) return kErrPixelFormat;
  *shift_w = descriptor->chroma_shift_w;
  *shift_h = descriptor->chroma_shift_h;
  return 0;
}

}  // namespace zavo
