/*
 * Flattens a reduced octree into two tables by walking it from the root and giving each child its
 * share of the range. Down to depth 5 the walk writes block numbers, and below that palette
 * indexes inside one block of 64. The build must follow the reduction, since an index is the
 * node's heap slot less one.
 */
#include "convert/gif/octree_lookup.h"

#include <algorithm>

namespace zavo {
namespace {

int16_t gap(int16_t a, int16_t b) { return static_cast<int16_t>(std::max(a, b) - std::min(a, b)); }

}  // namespace

OctreeLookup::OctreeLookup() {
  for (int i = 0; i < kMaxPaletteSize; ++i) blocks_[i].fill(static_cast<uint8_t>(i));
}

// `range` holds the answers, or the block numbers, of the paths through the node.
template <class T>
void OctreeLookup::paint(const Octree& tree, NodeId id, std::span<T> range) {
  const OctreeNode& node = tree.node_pool[id];
  const uint32_t slot = tree.leaf_heap.heap_index(id);
  const auto own_index =
      static_cast<uint8_t>(slot == OctreeLeafHeap::kNoSlot ? kNoIndex : slot - OctreeLeafHeap::kTopSlot);

  if (node.child_count == 0) {
    std::ranges::fill(range, own_index);
  } else if (range.size() == 1) {
    // Reached at depth 5 only, where 32768 paths have been divided by 8 five times: the same node
    // is painted again, over the 64 paths of a block.
    const uint16_t block = block_count_++;
    range[0] = static_cast<T>(block);
    paint<uint8_t>(tree, id, blocks_[block]);
  } else {
    const size_t share = range.size() / kOctreeChildren;
    for (int i = 0; i < kOctreeChildren; ++i) {
      const std::span<T> child_range = range.subspan(i * share, share);
      if (node.children[i] == kNoChild) {
        // Paths without a child end here; if the node holds no pixels they get kNoIndex, which
        // sends the look-up to nearest_entry.
        std::ranges::fill(child_range, own_index);
      } else {
        paint(tree, node.children[i], child_range);
      }
    }
  }
}

void OctreeLookup::build(const Octree& tree, const Palette& palette) {
  block_count_ = kMaxPaletteSize;
  paint<uint16_t>(tree, kRootNode, block_numbers_);
  palette_.assign(palette);
}

// The first among equals.
uint8_t OctreeLookup::nearest_entry(Rgb color) const {
  std::array<int16_t, kMaxPaletteSize> distances;
  int16_t least = INT16_MAX;
  for (int i = 0; i < palette_.size; ++i) {
    // At most 10 * 255 = 2550, which fits int16_t.
    const auto distance = static_cast<int16_t>(
        2 * gap(color.r, palette_.r[i]) + 5 * gap(color.g, palette_.g[i]) + 3 * gap(color.b, palette_.b[i]));
    distances[i] = distance;
    least = std::min(least, distance);
  }
  return static_cast<uint8_t>(std::find(distances.begin(), distances.begin() + palette_.size, least) -
                              distances.begin());
}

}  // namespace zavo
