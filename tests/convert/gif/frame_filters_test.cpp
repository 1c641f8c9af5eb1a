/*
 * Tests the steps that change or drop whole frames before they are encoded: shrinking, flattening
 * on white and thinning out. The expected values are worked out by hand from small inputs.
 */
#include "convert/gif/frame_filters.h"

#include <gtest/gtest.h>

#include "convert/gif/test_frame.h"

namespace zavo::test {
namespace {

// The last row and column take the source pixel at the truncated position. The last column, at
// 5.17, gives 30 * 5 = 150, where blending would give 155.
TEST(FrameFilters, ResizingInterpolatesExceptOnTheLastRowAndColumn) {
  TestFrame source(7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      source.at(x, y) = {static_cast<uint8_t>(30 * x), static_cast<uint8_t>(40 * y), 77, 255};
    }
  }
  source.disposal = 1;
  TestFrame small(3, 2);
  gif_enc_resize_bilinear(source, small);

  // Columns are taken at 0.5, 2.83 and 5.17, rows at 0.5 and 3.
  EXPECT_EQ(small.pixels, (std::vector<Rgba>{{15, 20, 77, 255},
                                             {85, 20, 77, 255},
                                             {150, 0, 77, 255},  //
                                             {0, 120, 77, 255},
                                             {60, 120, 77, 255},
                                             {150, 120, 77, 255}}));
  // The disposal has to travel with the resized frame.
  EXPECT_EQ(small.disposal, 1);
}

TEST(FrameFilters, ResizingStaysInsideTheWidestPicture) {
  const Rgba color = {255, 1, 128, 255};
  // With a single colour throughout, a wrong weight or a position that overflows shows as a pixel
  // that differs.
  const TestFrame source(65535, std::vector(3 * 65535, color));
  for (const int width : {1, 40000, 65534}) {
    TestFrame small(width, 2);
    gif_enc_resize_bilinear(source, small);
    EXPECT_EQ(std::ranges::count(small.pixels, color), 2 * width);
  }
}

TEST(FrameFilters, FlatteningRoundsDown) {
  // Green of the first pixel: 100 * 128 / 255 = 50, plus 255 - 128 = 127, gives 177. Alpha 0 turns
  // white, and alpha 255 changes nothing.
  TestFrame frame(3, {{0, 100, 255, 128}, {1, 2, 3, 0}, {1, 2, 3, 255}});
  gif_enc_flatten_on_white(frame);
  EXPECT_EQ(frame.pixels, (std::vector<Rgba>{{127, 177, 255, 255}, {255, 255, 255, 255}, {1, 2, 3, 255}}));
}

TEST(FrameFilters, DroppingKeepsAsManyOfTenAsAsked) {
  for (int frames_per_ten = 1; frames_per_ten < 10; ++frames_per_ten) {
    int kept = 0;
    // Ten consecutive numbers that do not start at 0, so the pattern has to hold beyond the first
    // ten frames.
    for (int frame = 10; frame < 20; ++frame) kept += !gif_enc_drops_frame(frames_per_ten, frame);
    EXPECT_EQ(kept, frames_per_ten);
  }
}

}  // namespace
}  // namespace zavo::test
