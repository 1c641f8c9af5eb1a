// The palette entry nearest to a colour, in squared Euclidean distance.
#pragma once

#include <array>
#include <cstdint>

#include "convert/gif/palette.h"

namespace zavo {

inline constexpr int kNoKdNode = -1;

// Colours that equal the node's on its axis lie to the left.
struct KdNode {
  Rgb color;
  uint8_t palette_index;
  uint8_t Rgb::*axis;
  int left;
  int right;
};

// One node for each distinct colour; node 0 is the root.
using KdTree = std::array<KdNode, kMaxPaletteSize>;

// Sorts the palette, which is not empty, by blue, green and red. Of equal entries the first enters the tree.
void quant_kdtree_build(Palette& palette, KdTree& tree);

// Among entries at the same distance, the one that the search meets first.
uint8_t quant_kdtree_nearest(const KdTree& tree, Rgb color);

}  // namespace zavo
