#include "convert/gif/kd_tree.h"

#include <gtest/gtest.h>

#include <memory>

#include "convert/gif/color_cache.h"
#include "convert/gif/test_frame.h"

namespace zavo::test {
namespace {

int squared_distance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

std::vector<Palette> awkward_palettes(std::mt19937& random) {
  const struct {
    int size, levels, step;
  } kinds[] = {
      {256, 256, 1},  // scattered
      {256, 7, 1},    // all in one cell of the cache
      {256, 6, 50},   // a lattice: many ties and repeats
      {4, 2, 255},    // corners, for the largest distances
      {2, 1, 0},      // black alone
  };
  std::vector<Palette> palettes;
  for (const auto& kind : kinds) {
    Palette& palette = palettes.emplace_back(Palette{.size = kind.size});
    for (Rgb& color : palette.entries()) color = random_color(random, kind.levels, kind.step);
  }

  // Blue is the widest axis all the way down and never splits anything: the tree is a chain.
  Palette& chain = palettes.emplace_back(Palette{.size = 256});
  for (int i = 1; i < 256; ++i) {
    chain.colors[i] = {static_cast<uint8_t>(i % 16), static_cast<uint8_t>(i / 16), 255};
  }
  return palettes;
}

TEST(KdTree, FindsWhatABruteForceSearchFindsAndTheCacheAgrees) {
  std::mt19937 random(1);
  for (Palette palette : awkward_palettes(random)) {
    KdTree tree;
    quant_kdtree_build(palette, tree);
    const auto cache = std::make_unique<ColorCache>();
    ASSERT_TRUE(cache->init(palette));

    for (int i = 0; i < 6000; ++i) {
      // The cache shows only in colours that share a cell.
      const Rgb color = i % 3 == 0   ? random_color(random)
                        : i % 3 == 1 ? random_color(random, 32)
                                     : random_color(random, 16, 17);
      const auto distance = [&](Rgb entry) { return squared_distance(color, entry); };
      const uint8_t index = quant_kdtree_nearest(tree, color);
      ASSERT_EQ(distance(palette.colors[index]), distance(std::ranges::min(palette.entries(), {}, distance)));
      ASSERT_EQ(index, std::ranges::find(palette.colors, palette.colors[index]) - palette.colors.begin());
      ASSERT_EQ(cache->nearest(color), index);
    }
  }
}

TEST(KdTree, EqualValuesKeepPaletteOrderAndTiesGoToTheFirstNodeMet) {
  // Red is the widest axis, and all but the first entry have the same.
  Palette palette = {.size = 64};
  for (int i = 1; i < 64; ++i) palette.colors[i] = {200, 0, static_cast<uint8_t>(2 * i)};
  KdTree tree;
  quant_kdtree_build(palette, tree);
  EXPECT_EQ(tree[0].palette_index, 32);
  EXPECT_EQ(quant_kdtree_nearest(tree, {200, 0, 63}), 32);
  EXPECT_EQ(quant_kdtree_nearest(tree, {200, 0, 65}), 32);
}

}  // namespace
}  // namespace zavo::test
