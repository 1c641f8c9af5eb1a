/*
 * Checks diffuse_errors against a plain loop that computes the same formula pixel by pixel. Both
 * map random frames with holes through the same scrambled index function, so one wrong error
 * changes the indexes that follow.
 */
#include "convert/gif/error_diffusion.h"

#include <gtest/gtest.h>

#include "convert/gif/test_frame.h"

namespace zavo::test {
namespace {

// Any change of the colour shows, and the errors reach their extremes.
uint8_t scrambled_index(Rgb color) { return static_cast<uint8_t>(color.r + 3 * color.g + 7 * color.b); }

std::vector<uint8_t> diffuse_plainly(TestFrame& frame, const Palette& palette) {
  std::vector<uint8_t> indexes(frame.pixels.size());
  // One entry more than the width, so that above[x + 1] exists in the last column. Entries from x
  // on still hold the errors of the row above.
  std::vector<std::array<int, 3>> above(frame.width + 1);
  for (int y = 0; y < frame.height; ++y) {
    std::array<int, 3> left = {};
    for (int x = 0; x < frame.width; ++x) {
      const auto [r, g, b, a] = frame.at(x, y);
      // A hole keeps index 0 and leaves both errors standing, so they pass on to the next opaque
      // pixel.
      if (a == 0) continue;
      const auto channel = [&](int value, int c) {
        // Half of the left error and a quarter of each upper one, rounded: value 100 with errors
        // 10, 4 and -6 gives (400 + 20 + 4 - 6 + 2) >> 2 = 105.
        return static_cast<uint8_t>(
            std::clamp((4 * value + 2 * left[c] + above[x][c] + above[x + 1][c] + 2) >> 2, 0, 255));
      };
      const uint8_t index = scrambled_index({channel(r, 0), channel(g, 1), channel(b, 2)});
      const Rgb got = palette.colors[index];
      // The error is taken from the original colour, not from the corrected one, so it stays
      // within -255 to 255.
      above[x] = left = {r - got.r, g - got.g, b - got.b};
      indexes[y * frame.width + x] = index;
    }
  }
  return indexes;
}

TEST(ErrorDiffusion, EqualsThePlainFormulaInRasterOrder) {
  std::mt19937 random(1);
  const auto some_color = [&] { return random() % 2 ? random_color(random) : random_color(random, 2, 255); };
  Palette palette = {.size = 256};
  std::ranges::generate(palette.colors, some_color);

  for (const int width : {1, 2, 5, 13, 200}) {
    for (const int height : {1, 3, 4, 5, 18}) {
      TestFrame frame(width, height);
      for (Rgba& pixel : frame.pixels) pixel = random() % 5 ? opaque(some_color()) : Rgba{9, 9, 9, 0};
      diffuse_errors(frame, palette, frame.buffers(), scrambled_index);
      EXPECT_EQ(frame.indexes, diffuse_plainly(frame, palette)) << width << " x " << height;
    }
  }
}

}  // namespace
}  // namespace zavo::test
