/*
 * Runs the colour correction on pixels laid out as a one-row RGBA frame and compares exact bytes
 * or digests, so that a change of a single rounding step shows.
 */
#include "api/color_matrix.h"

#include <gtest/gtest.h>

#include "support/host.h"

namespace zavo::test {
namespace {

Bytes corrected(Bytes pixels, int kind) {
  ZavoFrame frame{};
  frame.plane[0] = pixels.data();
  frame.stride[0] = static_cast<int>(pixels.size());
  frame.width = frame.stride[0] / 4;
  frame.height = 1;
  frame.format = ZAVO_FORMAT_RGBA;
  zavo_apply_color_matrix(frame, kind);
  return pixels;
}

TEST(ColorMatrix, WhiteFallsOnTheKnownSideOfItsBoundary) {
  const Bytes white = {255, 255, 255, 7};
  EXPECT_EQ(corrected(white, kColorMatrixMild), (Bytes{255, 254, 255, 7}));
  EXPECT_EQ(corrected(white, kColorMatrixStrong), (Bytes{255, 255, 254, 7}));
  // A kind that names no matrix must leave the pixels alone.
  EXPECT_EQ(corrected(white, 3), white);
}

// The digests were computed apart from this code, in IEEE doubles. Fused or wider arithmetic changes them.
TEST(ColorMatrix, RoundsEveryStepToDouble) {
  Bytes cube;
  for (int r = 0; r <= 255; r += 5) {
    for (int g = 0; g <= 255; g += 5) {
      for (int b = 0; b <= 255; b += 5) {
        // 52 steps per channel make 140608 pixels. Alpha repeats green, so it varies too and a
        // change to it would alter the digest.
        for (const int sample : {r, g, b, g}) cube.push_back(static_cast<uint8_t>(sample));
      }
    }
  }
  EXPECT_EQ(frame_digest(corrected(cube, kColorMatrixMild)), "951a6fec5db6e7df");
  EXPECT_EQ(frame_digest(corrected(cube, kColorMatrixStrong)), "cc6d7e130af92c86");
}

}  // namespace
}  // namespace zavo::test
