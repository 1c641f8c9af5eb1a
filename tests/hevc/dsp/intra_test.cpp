/*
 * Predicts each sample on its own from the formulas and compares the blocks with the output of the
 * planar, DC and angular kernels. predicted_sample chooses the formula and hands the angular modes
 * to angular_sample, with the roles of top and left exchanged for the horizontal half.
 */
#include "hevc/dsp/intra.h"

#include <cmath>
#include <numeric>

#include "hevc/dsp/kernel_fixture.h"
#include "hevc/intra_pred.h"

namespace zavo::test {
namespace {

// 8.4.4.2.6 for the modes from the top; the others are their mirror image.
int angular_sample(const uint8_t* top, const uint8_t* left, int distance, int x, int y, bool filter_edge) {
  constexpr int kAngles[] = {0, 2, 5, 9, 13, 17, 21, 26, 32};
  const int angle = distance < 0 ? -kAngles[-distance] : kAngles[distance];
  if (angle == 0 && x == 0 && filter_edge) return clip_sample(top[0] + ((left[y] - left[-1]) >> 1));
  const auto ref = [&](int i) {
    // Index 0 is the corner, and lower ones are projected onto the other side: at angle -32 the
    // factor is -256, so i = -1 reads left[0]. Negative indices come only from negative angles, so
    // angle 0 never reaches the division.
    return i >= 0 ? top[i - 1] : left[((i * std::lround(8192.0 / angle) + 128) >> 8) - 1];
  };
  const int index = x + ((y + 1) * angle >> 5), fraction = (y + 1) * angle & 31;
  // With fraction 0 the second sample has no weight and may lie past the neighbours, so it is not
  // read.
  return fraction ? ((32 - fraction) * ref(index + 1) + fraction * ref(index + 2) + 16) >> 5 : ref(index + 1);
}

int predicted_sample(const uint8_t* top, const uint8_t* left, int n, int mode, int c_idx, int x, int y) {
  const bool filter_edge = c_idx == 0 && n < 32;
  if (mode == kIntraPlanar) {
    return ((n - 1 - x) * left[y] + (x + 1) * top[n] + (n - 1 - y) * top[x] + (y + 1) * left[n] + n) /
           (2 * n);
  }
  if (mode == kIntraDc) {
    const int dc = (std::accumulate(top, top + n, 0) + std::accumulate(left, left + n, 0) + n) / (2 * n);
    // Interior samples come out as (4 * dc + 2) >> 2 = dc. Edges mix in one neighbour and the
    // corner sample two.
    return filter_edge ? ((y == 0 ? top[x] : dc) + (x == 0 ? left[y] : dc) + 2 * dc + 2) >> 2 : dc;
  }
  return mode >= 18 ? angular_sample(top, left, mode - kIntraVertical, x, y, filter_edge)
                    : angular_sample(left, top, kIntraHorizontal - mode, y, x, filter_edge);
}

using Intra = KernelTest;

TEST_F(Intra, EveryModeMatchesItsFormula) {
  HevcIntraPredTable table;
  hevc_intra_pred_init(table, 8);
  for (int round = 0; round < 32; ++round) {
    // Round 13 gives size 8 and component 1. Four rounds in a row share a size and component,
    // which matches the four turns of random_plane.
    const int index = round / 8, n = 4 << index, c_idx = round / 4 % 2;
    TestPlane neighbours = random_plane();
    // top[-1] and left[-1] are both the corner but lie in different rows here, so they must be
    // made equal.
    neighbours.at(-1, 1) = neighbours.at(-1, 0);
    const uint8_t* top = &neighbours.at(0, 0);
    const uint8_t* left = &neighbours.at(0, 1);
    for (int mode = 0; mode <= kIntraLastMode; ++mode) {
      TestPlane plane, expected;
      for (int i = 0; i < n * n; ++i) {
        expected.at(i % n, i / n) = predicted_sample(top, left, n, mode, c_idx, i % n, i / n);
      }
      if (mode == kIntraPlanar) table.planar[index](plane.origin(), top, left, TestPlane::kStride);
      if (mode == kIntraDc) table.dc(plane.origin(), top, left, TestPlane::kStride, index + 2, c_idx);
      if (mode > kIntraDc) table.angular[index](plane.origin(), top, left, TestPlane::kStride, c_idx, mode);
      ASSERT_TRUE(plane == expected) << "size " << n << ", mode " << mode << ", component " << c_idx;
    }
  }
}

}  // namespace
}  // namespace zavo::test
