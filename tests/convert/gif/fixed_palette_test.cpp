/*
 * Maps small frames onto a palette of four entries that is given in advance. The tests check the
 * indexes, the colours written back to the pixels and the returned entry, which no opaque pixel
 * uses afterwards.
 */
#include "convert/gif/fixed_palette.h"

#include <gtest/gtest.h>

#include <memory>

#include "convert/gif/test_frame.h"

namespace zavo::test {
namespace {

class FixedPalette : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cache_->init(palette_)); }
  uint8_t map(TestFrame& frame) {
    return quant_map_frame_dithered(palette_, frame, frame.buffers(), *cache_);
  }

  // From black, blue is the nearest by the weights 3, 5, 2, and green by plain distance.
  Palette palette_ = {{{{0, 0, 0}, {100, 0, 0}, {0, 80, 0}, {0, 0, 120}}}, 4};
  std::unique_ptr<ColorCache> cache_ = std::make_unique<ColorCache>();
};

TEST_F(FixedPalette, DithersTheIndexesButNotThePixels) {
  // The first pixel goes to black with an error of 40. Half of it lifts the second to 60, which is
  // nearer to red.
  TestFrame frame(2, {{40, 0, 0, 255}, {40, 0, 0, 7}});
  EXPECT_EQ(map(frame), 2);
  EXPECT_EQ(frame.indexes, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(frame.pixels, (std::vector<Rgba>{{0, 0, 0, 255}, {0, 0, 0, 7}}));
}

TEST_F(FixedPalette, TheRarestEntryGivesWayWhenAllAreInUse) {
  std::vector<Rgba> pixels;
  // Entries 0 and 2 have one pixel each, and the lower one is given up. Its pixel moves to blue,
  // entry 3.
  for (const int index : {1, 1, 0, 2, 3, 3}) pixels.push_back(opaque(palette_.colors[index]));
  TestFrame frame(3, pixels);
  EXPECT_EQ(map(frame), 0);
  EXPECT_EQ(frame.indexes, (std::vector<uint8_t>{1, 1, 3, 2, 3, 3}));
}

}  // namespace
}  // namespace zavo::test
