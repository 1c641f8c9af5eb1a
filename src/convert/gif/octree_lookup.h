// The palette index of a colour by a folded octree: that of the node where the colour's path ends, or, when
// that node holds no pixels, that of the nearest entry.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "convert/gif/octree.h"
#include "convert/gif/palette.h"

namespace zavo {

// The tree laid flat in two tables, so that a look-up neither loops nor branches on the depth.
class OctreeLookup {
 public:
  OctreeLookup();

  // The palette is the one that the tree was reduced to.
  void build(const Octree& tree, const Palette& palette);

  uint8_t quant_octree_lookup(Rgb color) const {
    const uint32_t path = octree_path(color);
    const uint8_t index = blocks_[block_numbers_[path / kBlockSize]][path % kBlockSize];
    if (index == kNoIndex) [[unlikely]] {
      return nearest_entry(color);
    }
    return index;
  }

 private:
  static constexpr uint8_t kNoIndex = kMaxPaletteColors;

  // A block answers for all paths through one node of this depth.
  static constexpr int kBlockDepth = 5;
  static constexpr int kBlockSize = paths_through(kBlockDepth);
  using Block = std::array<uint8_t, kBlockSize>;

  template <class T>
  void paint(const Octree& tree, NodeId id, std::span<T> range);
  uint8_t nearest_entry(Rgb color) const;

  std::array<uint16_t, nodes_at(kBlockDepth)> block_numbers_ = {};

  // Block n of the first kMaxPaletteSize answers n throughout, so an index can stand as a block number. Each
  // of the others belongs to a node with children, and so has a palette colour of its own beneath it.
  std::array<Block, kMaxPaletteSize + kMaxPaletteColors> blocks_ = {};
  uint16_t block_count_ = 0;

  PlanarPalette palette_;
};

}  // namespace zavo
