/*
 * Tests how the octree gathers colours, reduces them to a palette and finds the entry for a
 * colour. A tree has to be initialised, fed with frames and reduced before the palette or a lookup
 * means anything. The flat lookup is checked against a plain walk of the same tree.
 */
#include "convert/gif/octree.h"

#include <gtest/gtest.h>

#include <memory>

#include "convert/gif/octree_lookup.h"
#include "convert/gif/test_frame.h"

namespace zavo::test {
namespace {

// One tree serves all cases of a test, as it serves frame after frame.
class OctreePalette : public testing::Test {
 protected:
  std::vector<Rgb> quantize(const std::vector<Rgba>& pixels, int step = 1) {
    // The initialisation has to clear what the previous case left in the shared tree.
    EXPECT_TRUE(quant_octree_init(*tree_) && quant_octree_add_frame(*tree_, TestFrame(1, pixels), step));
    return reduce();
  }

  std::vector<Rgb> reduce() {
    quant_octree_reduce_to_palette(*tree_, palette_);
    return {palette_.entries().begin(), palette_.entries().end()};
  }

  int look_up_plainly(Rgb color) const {
    NodeId node = kRootNode;
    // Stops before the lowest bit, so the tree has at most seven levels below the root, and
    // colours that differ only in that bit share a leaf.
    for (int mask = 128; mask > 1; mask /= 2) {
      const int index = (color.g & mask ? 4 : 0) + (color.r & mask ? 2 : 0) + (color.b & mask ? 1 : 0);
      if (tree_->node_pool[node].children[index] == kNoChild) break;
      node = tree_->node_pool[node].children[index];
    }
    // Only a leaf has pixels of its own. Its place in the heap, less one, is its palette entry.
    if (tree_->node_pool[node].pixel_count > 0) {
      return static_cast<int>(tree_->leaf_heap.heap_index(node)) - 1;
    }

    const auto entries = palette_.entries();
    // The walk ended at an inner node, so the nearest entry by weighted distance is taken, and the
    // first one on a tie.
    const auto distance = [&](Rgb entry) {
      return 2 * std::abs(color.r - entry.r) + 5 * std::abs(color.g - entry.g) +
             3 * std::abs(color.b - entry.b);
    };
    return static_cast<int>(std::ranges::min_element(entries, {}, distance) - entries.begin());
  }

  std::unique_ptr<Octree> tree_ = std::make_unique<Octree>();
  Palette palette_;
};

TEST_F(OctreePalette, HoldsTheRoundedMeanOfEachLeafOfSampledOpaquePixels) {
  using Colors = std::vector<Rgb>;
  const Rgba hole = {1, 2, 3, 0}, red = {255, 0, 0, 255}, green = {0, 255, 0, 1}, blue = {0, 0, 255, 255};
  EXPECT_EQ(quantize({red, hole, green}), (Colors{red.color(), green.color()}));
  EXPECT_EQ(quantize({hole}), Colors{});
  // Both colours fall into one leaf, and the mean red of 10.5 is rounded up to 11.
  EXPECT_EQ(quantize({{10, 20, 30, 255}, {11, 20, 30, 255}}), (Colors{{11, 20, 30}}));
  // The step counts opaque pixels only: the first is red and the fifth is blue, while the greens
  // between them are passed over.
  EXPECT_EQ(quantize({hole, red, green, hole, green, green, blue, green}, 4),
            (Colors{red.color(), blue.color()}));

  // A leaf sinks in the heap with its 128th pixel.
  std::vector<Rgba> pixels(128, red);
  // This leaves 127 red pixels, one too few for red to sink. The one added below makes 128, and
  // blue moves to the front.
  pixels[1] = blue;
  EXPECT_EQ(quantize(pixels), (Colors{red.color(), blue.color()}));
  pixels.push_back(red);
  EXPECT_EQ(quantize(pixels), (Colors{blue.color(), red.color()}));
}

TEST_F(OctreePalette, CountsBeyond32Bits) {
  const TestFrame white(1, {{255, 255, 255, 255}}), black(1, {{0, 0, 0, 255}});
  ASSERT_TRUE(quant_octree_init(*tree_) && quant_octree_add_frame(*tree_, white, 1));
  // White is the only colour so far, so its leaf is at the top of the heap.
  OctreeNode& leaf = tree_->node_pool[tree_->leaf_heap.at(OctreeLeafHeap::kTopSlot)];
  leaf.pixel_count = (uint64_t{1} << 40) - 1;
  // The sums have to match the new count, or the mean would no longer be 255.
  leaf.sum_r = leaf.sum_g = leaf.sum_b = 255 * leaf.pixel_count;

  // The last white pixel brings the count to 2^40, whose lower 32 bits are all zero. A count cut
  // to 32 bits would not put white behind the single black pixel.
  ASSERT_TRUE(quant_octree_add_frame(*tree_, black, 1) && quant_octree_add_frame(*tree_, white, 1));
  EXPECT_EQ(reduce(), (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
}

TEST_F(OctreePalette, TheFlatLookupEqualsAWalkOfTheTree) {
  // With 14 levels, dropping the lowest bit leaves 7 values per channel, so the 5000 pixels share
  // at most 343 leaves.
  const struct { int pixels, levels; } cases[] = {{255, 256}, {5000, 256}, {5000, 14}, {600, 40}, {1, 256}};
  std::mt19937 random(1);
  const auto lookup = std::make_unique<OctreeLookup>();
  for (const auto& [count, levels] : cases) {
    std::vector<Rgba> pixels;
    for (int i = 0; i < count; ++i) pixels.push_back(opaque(random_color(random, levels)));
    EXPECT_EQ(quantize(pixels).size(), std::min(count, kMaxPaletteColors));
    lookup->build(*tree_, palette_);

    for (int i = 0; i < 2000; ++i) {
      // Colours from the frame end in leaves, while arbitrary ones mostly leave the tree early and
      // need the nearest entry.
      for (const Rgb color :
           {pixels[i % count].color(), random_color(random, levels), random_color(random)}) {
        ASSERT_EQ(lookup->quant_octree_lookup(color), look_up_plainly(color))
            << count << " pixels, " << levels << " levels";
      }
    }
  }
}

}  // namespace
}  // namespace zavo::test
