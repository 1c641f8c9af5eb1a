// Frames and colours for the tests of the GIF encoder's steps.
#pragma once

#include <random>
#include <utility>
#include <vector>

#include "convert/gif/error_diffusion.h"
#include "convert/gif/pixels.h"

namespace zavo::test {

inline Rgba opaque(Rgb color) { return {color.r, color.g, color.b, 255}; }

// Each channel is one of `levels` values, `step` apart.
inline Rgb random_color(std::mt19937& random, int levels = 256, int step = 1) {
  // levels - 1 times step must not exceed 255, or the value wraps: 16 levels with step 17 just
  // reach it.
  const auto channel = [&] { return static_cast<uint8_t>(random() % levels * step); };
  return {channel(), channel(), channel()};
}

// A frame that owns its pixels and the buffers for mapping it. The plane points into the frame's
// own vector, so copying is ruled out. Pixels must stay declared before indexes, whose size is
// taken from them.
struct TestFrame : ZavoFrame {
  TestFrame(int columns, std::vector<Rgba> content)
      : ZavoFrame{}, pixels(std::move(content)), indexes(pixels.size()), errors(columns + 1, -1) {
    plane[0] = reinterpret_cast<uint8_t*>(pixels.data());
    stride[0] = 4 * columns;
    width = columns;
    height = static_cast<int>(pixels.size()) / columns;
    format = ZAVO_FORMAT_RGBA;
  }
  TestFrame(int columns, int rows) : TestFrame(columns, std::vector<Rgba>(columns * rows)) {}
  TestFrame(const TestFrame&) = delete;

  Rgba& at(int x, int y) { return pixels[y * width + x]; }
  MappingBuffers buffers() { return {indexes.data(), errors.data()}; }

  std::vector<Rgba> pixels;
  std::vector<uint8_t> indexes;
  std::vector<WideColor> errors;
};

}  // namespace zavo::test
