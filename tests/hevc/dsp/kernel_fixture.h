// What the kernel tests share. Each holds a kernel against the standard's formula, written as plainly as it
// stands there, on the same plane.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "hevc/dsp/dsp.h"

namespace zavo::test {

inline int clip_sample(int value) { return std::clamp(value, 0, 255); }

// 64 x 64 samples with a margin, so that a stray write shows when two planes are compared.
struct TestPlane {
  static constexpr int kMargin = 32;
  static constexpr int kStride = 64 + 2 * kMargin;

  uint8_t& at(int x, int y) { return samples[(y + kMargin) * kStride + x + kMargin]; }
  uint8_t* origin() { return &at(0, 0); }
  bool operator==(const TestPlane&) const = default;

  std::vector<uint8_t> samples = std::vector<uint8_t>(kStride * kStride);
};

class KernelTest : public testing::Test {
 protected:
  KernelTest() { hevc_dsp_init(dsp_, 8); }

  int between(int low, int high) { return low + static_cast<int>(random_() % (high - low + 1)); }

  // Takes turns between noise, nothing but extremes, and nearly flat areas at any level.
  TestPlane random_plane() {
    TestPlane plane;
    const int kind = planes_made_++ % 4;
    const int level = between(-2, 257), spread = between(1, 4);
    for (uint8_t& sample : plane.samples) {
      sample = kind == 0   ? between(0, 255)
               : kind == 1 ? 255 * between(0, 1)
                           : clip_sample(level + between(-spread, spread));
    }
    return plane;
  }

  HevcDspTable dsp_{};

 private:
  std::minstd_rand random_;
  int planes_made_ = 0;
};

}  // namespace zavo::test
