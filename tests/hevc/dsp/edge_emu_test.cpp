/*
 * Compares the two ways of filling in samples beyond a picture's edge with a plain clamp of the
 * coordinates. One test covers the routines that copy a block from any position, the other those
 * that widen a plane in place.
 */
#include "hevc/dsp/edge_emu.h"

#include "hevc/dsp/kernel_fixture.h"
#include "platform/cpu.h"

namespace zavo::test {
namespace {

using Edges = KernelTest;

// On x86 the table holds the MMX routine.
TEST_F(Edges, BothEmulationsGiveTheNearestSample) {
  EdgeEmuTable table;
  edge_emu_init(table, 8);
  EXPECT_EQ(table.emulate != edge_emu_block, (cpu_get_flags() & kCpuMmx) != 0);

  for (int round = 0; round < 3000; ++round) {
    const int w = between(1, 80), h = between(1, 20), block_w = between(1, 71), block_h = between(1, 12);
    const int reach = round % 10 == 0 ? 1 << 15 : 0;
    // Reaches past both sides: a block 71 wide at -75 ends at -5 and consists of the first column
    // alone. Every tenth round goes up to 32768 further out.
    const int src_x = between(-75 - reach, 85 + reach), src_y = between(-15 - reach, 25 + reach);
    std::vector<uint8_t> plane(w * h);  // without a margin, so that a sanitizer sees any read outside
    // Zero is left out because an untouched TestPlane is zero, so a sample that was never written
    // shows.
    for (uint8_t& sample : plane) sample = between(1, 255);

    TestPlane expected;
    for (int y = 0; y < block_h; ++y) {
      for (int x = 0; x < block_w; ++x) {
        expected.at(x, y) = plane[std::clamp(src_y + y, 0, h - 1) * w + std::clamp(src_x + x, 0, w - 1)];
      }
    }
    for (const EdgeEmuFn emulate : {&edge_emu_block, table.emulate}) {
      TestPlane block;
      emulate(block.origin(), plane.data(), TestPlane::kStride, w, block_w, block_h, src_x, src_y, w, h);
      // MMX code leaves the x87 registers occupied, and floating-point code after it would go
      // wrong without this.
      cpu_emms();
      ASSERT_TRUE(block == expected) << block_w << " x " << block_h << " at " << src_x << ", " << src_y;
    }
  }
}

TEST_F(Edges, BordersRepeatTheNearestSample) {
  constexpr int kWidth = 24, kHeight = 8;
  for (const auto& [extend, border] :
       {std::pair(dsp_.extend_borders_32, 32), std::pair(dsp_.extend_borders_16, 16)}) {
    TestPlane plane = random_plane(), expected = plane;
    for (int y = -border; y < kHeight + border; ++y) {
      for (int x = -border; x < kWidth + border; ++x) {
        // Computed before the call, since the kernel changes `plane` itself. Beyond the border
        // `expected` stays a copy, which reveals writes that go too far.
        expected.at(x, y) = plane.at(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
      }
    }
    extend(plane.origin(), TestPlane::kStride, kWidth, kHeight);
    EXPECT_TRUE(plane == expected) << border;
  }
}

}  // namespace
}  // namespace zavo::test
