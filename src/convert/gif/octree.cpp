/*
 * Counts a frame's opaque pixels into a tree of colours and folds it down to a palette. A pixel's
 * path leads, by way of a shortcut at depth 5, to a leaf at depth 7 that sums its colour, while a
 * heap orders the nodes that hold pixels. Reduction folds the least node into its parent until few
 * enough remain, then averages each. Initialise first, add frames next and reduce last.
 */
#include "convert/gif/octree.h"

namespace zavo {
namespace {

// Nodes without children come first; among them the rare and the deep.
uint64_t heap_key(const OctreeNode& node) {
  constexpr int kChildCountShift = 56;
  // A leaf at depth 7 with 300 pixels gets 300 >> 7 = 2, while a single child adds 1 << 56, so a
  // parent waits until its children are folded.
  return uint64_t{node.child_count} << kChildCountShift | node.pixel_count >> node.depth;
}

bool make_room(Octree& tree, uint32_t nodes) {
  return tree.node_pool.make_room(nodes) && tree.leaf_heap.make_room(nodes) &&
         tree.shortcuts_taken.make_room(nodes);
}

NodeId add_node(Octree& tree, NodeId parent, uint32_t index_in_parent, int depth) {
  OctreeNode& node = tree.node_pool.append();
  node = {};
  node.parent = parent;
  node.index_in_parent = static_cast<uint8_t>(index_in_parent);
  node.depth = static_cast<uint8_t>(depth);
  tree.leaf_heap.add_node();
  return tree.node_pool.size() - 1;
}

// Follows the path between two depths, and makes the nodes that are missing.
NodeId descend(Octree& tree, uint32_t path, NodeId node, int from_depth, int to_depth) {
  for (int depth = from_depth + 1; depth <= to_depth; ++depth) {
    // This reference is held across add_node, which appends to the same pool, so the room must be
    // made before the walk starts.
    OctreeNode& parent = tree.node_pool[node];
    NodeId& child = parent.children[child_index(path, depth)];
    if (child == kNoChild) {
      child = add_node(tree, node, child_index(path, depth), depth);
      ++parent.child_count;
    }
    node = child;
  }
  return node;
}

NodeId find_or_make_leaf(Octree& tree, uint32_t path) {
  const uint32_t prefix = path_prefix(path, Octree::kShortcutDepth);
  NodeId& shortcut = tree.shortcuts[prefix];
  if (shortcut == kNoChild) [[unlikely]] {
    shortcut = descend(tree, path, kRootNode, 0, Octree::kShortcutDepth);
    tree.shortcuts_taken.push_back(static_cast<uint16_t>(prefix));
  }
  return descend(tree, path, shortcut, Octree::kShortcutDepth, kOctreeDepth);
}

// Needs room for a whole path of nodes.
void quant_octree_insert(Octree& tree, Rgb color) {
  const NodeId id = find_or_make_leaf(tree, octree_path(color));
  OctreeNode& leaf = tree.node_pool[id];
  leaf.sum_r += color.r;
  leaf.sum_g += color.g;
  leaf.sum_b += color.b;
  const uint64_t count = ++leaf.pixel_count;

  // Between these counts the leaf's key stays the same, and so does its slot.
  if (count == 1 || count % (1 << kOctreeDepth) == 0) tree.leaf_heap.quant_heap_push(id, heap_key(leaf));
}

// The parent takes the place in the heap that the node leaves, so this needs no memory.
void fold_least_node(Octree& tree) {
  const OctreeNode& node = tree.node_pool[tree.leaf_heap.pop()];
  OctreeNode& parent = tree.node_pool[node.parent];
  parent.sum_r += node.sum_r;
  parent.sum_g += node.sum_g;
  parent.sum_b += node.sum_b;
  parent.pixel_count += node.pixel_count;
  // The shortcuts are not updated here and may still lead to the folded node, hence no insertion
  // after this.
  parent.children[node.index_in_parent] = kNoChild;
  --parent.child_count;
  tree.leaf_heap.quant_heap_push(node.parent, heap_key(parent));
}

Rgb mean_color(const OctreeNode& node) {
  const auto mean = [&](uint64_t sum) {
    // Half the count is added to round to the nearest: a sum of 5 over 2 pixels gives 6 / 2 = 3.
    return static_cast<uint8_t>((sum + node.pixel_count / 2) / node.pixel_count);
  };
  return {mean(node.sum_r), mean(node.sum_g), mean(node.sum_b)};
}

}  // namespace

bool quant_octree_init(Octree& tree) {
  while (tree.shortcuts_taken.size() > 0) tree.shortcuts[tree.shortcuts_taken.pop_back()] = kNoChild;
  tree.node_pool.clear();
  if (!tree.leaf_heap.reset() || !make_room(tree, 1)) return false;
  add_node(tree, kRootNode, 0, 0);
  return true;
}

bool quant_octree_add_frame(Octree& tree, const ZavoFrame& frame, int step) {
  int to_skip = 0;
  for (int y = 0; y < frame.height; ++y) {
    // A pixel adds at most one node at each depth from 1 to 7, so a row cannot outgrow this.
    if (!make_room(tree, frame.width * kOctreeDepth)) return false;
    for (const Rgba pixel : pixel_row(frame, y)) {
      // Transparent pixels do not use up the skip, which carries over from row to row: step 3
      // takes the opaque pixels 0, 3, 6.
      if (!pixel.is_opaque() || to_skip-- > 0) continue;
      quant_octree_insert(tree, pixel.color());
      to_skip = step - 1;
    }
  }
  return true;
}

void quant_octree_reduce_to_palette(Octree& tree, Palette& palette) {
  // A fold shrinks the heap only if the parent was in it already; otherwise the parent replaces
  // its child.
  const OctreeLeafHeap& heap = tree.leaf_heap;
  while (heap.size() > kMaxPaletteColors) fold_least_node(tree);

  palette.size = static_cast<int>(heap.size());
  for (int i = 0; i < palette.size; ++i) {
    palette.colors[i] = mean_color(tree.node_pool[heap.at(OctreeLeafHeap::kTopSlot + i)]);
  }
}

}  // namespace zavo
