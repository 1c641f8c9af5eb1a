// The palette quantiser: colours are counted in an octree, whose least important nodes are folded into their
// parents until a palette can hold the mean colours of those that remain.
#pragma once

#include <array>
#include <cstdint>

#include "convert/gif/growing_array.h"
#include "convert/gif/leaf_heap.h"
#include "convert/gif/palette.h"

namespace zavo {

// The lowest bit of a channel selects no child, so a leaf stands for 2 x 2 x 2 colours.
inline constexpr int kOctreeDepth = 7;
inline constexpr int kBitsPerLevel = 3;
inline constexpr int kOctreeChildren = 1 << kBitsPerLevel;

// The child indexes from the root to the colour's leaf, the first in the highest bits. Each is made of one
// bit of green, red and blue, in falling order.
inline uint32_t octree_path(Rgb color) {
  static constexpr auto kSpread = [] {
    std::array<uint32_t, kChannelMax + 1> table = {};
    for (uint32_t value = 2; value <= kChannelMax; ++value) {
      table[value] = table[value / 2] << kBitsPerLevel | (value >> 1 & 1);
    }
    return table;
  }();
  return kSpread[color.g] * 4 + kSpread[color.r] * 2 + kSpread[color.b];
}

// In a full tree: how many nodes have the given depth, and how many paths, all consecutive, go through each.
constexpr uint32_t nodes_at(int depth) { return 1u << kBitsPerLevel * depth; }
constexpr uint32_t paths_through(int depth) { return nodes_at(kOctreeDepth - depth); }

// The start of a path, down to the given depth.
constexpr uint32_t path_prefix(uint32_t path, int depth) { return path / paths_through(depth); }

// Which child of its parent the path's node at the given depth is.
constexpr uint32_t child_index(uint32_t path, int depth) {
  return path_prefix(path, depth) % kOctreeChildren;
}

inline constexpr NodeId kRootNode = 0;
inline constexpr NodeId kNoChild = kRootNode;

struct OctreeNode {
  // Of the node's own pixels and those of the children folded into it.
  uint64_t sum_r, sum_g, sum_b, pixel_count;
  std::array<NodeId, kOctreeChildren> children;
  NodeId parent;
  uint8_t child_count;
  uint8_t index_in_parent;
  uint8_t depth;
};

using OctreeNodePool = GrowingArray<OctreeNode>;

struct Octree {
  // Counting a pixel starts this deep, which saves most of the walk.
  static constexpr int kShortcutDepth = 5;

  OctreeNodePool node_pool;
  OctreeLeafHeap leaf_heap;                                     // every node that holds pixels
  std::array<NodeId, nodes_at(kShortcutDepth)> shortcuts = {};  // by path prefix
  GrowingArray<uint16_t> shortcuts_taken;  // so that a small frame need not clear them all
};

// Empties the tree, which keeps its memory. This and the next fail when memory runs out.
[[nodiscard]] bool quant_octree_init(Octree& tree);

// Counts the first opaque pixel of the frame and every step-th after it.
[[nodiscard]] bool quant_octree_add_frame(Octree& tree, const ZavoFrame& frame, int step);

// Folds the tree to at most kMaxPaletteColors nodes with pixels, and makes them the palette, in the order of
// their slots in the heap. Colours beyond the new size are left alone. No frame may be added afterwards.
void quant_octree_reduce_to_palette(Octree& tree, Palette& palette);

}  // namespace zavo
