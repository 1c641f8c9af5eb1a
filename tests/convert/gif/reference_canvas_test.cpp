/*
 * Tests which part of a frame has to be written, given what the canvas already shows. The first
 * test compares two frames directly, and the second plays a sequence in which the canvas remembers
 * earlier writes.
 */
#include "convert/gif/reference_canvas.h"

#include <gtest/gtest.h>

#include "convert/gif/test_frame.h"

namespace zavo::test {
namespace {

TEST(ReferenceCanvas, TheChangedRectBoundsThePixelsThatDiffer) {
  const struct {
    std::vector<std::pair<int, int>> changed;
    Rect rect;
  } cases[] = {
      {{}, {7, 5, 1, 1}},
      {{{0, 0}}, {0, 0, 1, 1}},
      {{{2, 5}}, {2, 5, 1, 1}},
      {{{7, 2}}, {7, 2, 1, 1}},
      {{{4, 1}, {1, 2}, {6, 3}, {3, 4}}, {1, 1, 6, 4}},
      {{{7, 0}, {0, 5}}, {0, 0, 8, 6}},
  };
  const TestFrame canvas(8, 6);
  for (const auto& [changed, rect] : cases) {
    TestFrame frame(8, 6);
    for (const auto& [x, y] : changed) frame.at(x, y).a = 1;
    EXPECT_EQ(gif_enc_changed_rect(frame, canvas), rect);
  }
}

TEST(ReferenceCanvas, AFrameThatClearsCoversAllThatWasWrittenSinceTheLastClear) {
  ReferenceCanvas canvas;
  ASSERT_TRUE(canvas.allocate(8, 6));
  TestFrame frame(8, 6);
  const auto add_dot_and_show = [&](int x, int y, int disposal) {
    frame.at(x, y).a = 255;
    frame.disposal = disposal;
    // The rectangle is taken first, because show updates the canvas it is measured against.
    const Rect rect = canvas.image_rect(frame);
    canvas.show(frame, rect);
    return rect;
  };
  EXPECT_EQ(add_dot_and_show(1, 4, 0), (Rect{1, 4, 1, 1}));
  EXPECT_EQ(add_dot_and_show(3, 1, 2), (Rect{3, 1, 1, 1}));
  // The dots at (1, 4), (3, 1) and (5, 2) span columns 1 to 5 and rows 1 to 4.
  EXPECT_EQ(add_dot_and_show(5, 2, 1), (Rect{1, 1, 5, 4}));

  std::ranges::fill(frame.pixels, Rgba{});
  EXPECT_EQ(add_dot_and_show(5, 2, 1), (Rect{5, 2, 1, 1}));
}

}  // namespace
}  // namespace zavo::test
