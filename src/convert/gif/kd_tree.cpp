/*
 * Finds the palette entry nearest to a colour without comparing them all. The build sorts the
 * palette, sets duplicates aside and splits the rest at a median, again and again, along the axis
 * where the colours spread widest. The search descends towards the colour and puts the other sides
 * on a stack, to visit only those that may still hold something nearer. It starts at node 0, so
 * the tree must be built from at least one colour.
 */
#include "convert/gif/kd_tree.h"

#include <algorithm>
#include <climits>
#include <span>
#include <tuple>
#include <utility>

namespace zavo {
namespace {

using Axis = uint8_t Rgb::*;

struct Entry {
  Rgb color;
  uint8_t index;
};

// Blue before green before red, when they spread alike.
Axis widest_axis(std::span<const Entry> entries) {
  const auto spread = [&](Axis axis) {
    const auto [low, high] = std::ranges::minmax(entries, {}, [&](Entry entry) { return entry.color.*axis; });
    return high.color.*axis - low.color.*axis;
  };
  return std::max({&Rgb::b, &Rgb::g, &Rgb::r}, [&](Axis a, Axis b) { return spread(a) < spread(b); });
}

// Equal values stay in palette order, so that every platform builds the same tree.
void sort_along(Axis axis, std::span<Entry> entries) {
  std::ranges::sort(entries, {}, [&](Entry entry) { return std::pair(entry.color.*axis, entry.index); });
}

// Returns the median's place. It moves behind the entries that share its value, and so parts the two
// subtrees.
size_t quant_kdtree_pick_median(Axis axis, std::span<Entry> entries) {
  sort_along(axis, entries);
  // Values 1, 4, 4, 4, 9 start at place 2 and end at 3. What lies to the right is then strictly
  // greater, while equal values stay on the left.
  size_t split = entries.size() / 2;
  for (; split + 1 < entries.size() && entries[split + 1].color.*axis == entries[split].color.*axis;
       ++split) {
    std::swap(entries[split], entries[split + 1]);
  }
  return split;
}

int quant_kdtree_build_node(KdTree& tree, int& next_node, std::span<Entry> entries) {
  if (entries.empty()) return kNoKdNode;
  const Axis axis = widest_axis(entries);
  const size_t split = quant_kdtree_pick_median(axis, entries);
  const Entry median = entries[split];

  // Numbered before its children, so that the root gets 0, where the search begins.
  const int node = next_node++;
  const int left = quant_kdtree_build_node(tree, next_node, entries.first(split));
  const int right = quant_kdtree_build_node(tree, next_node, entries.subspan(split + 1));
  tree[node] = {median.color, median.index, axis, left, right};
  return node;
}

int square(int value) { return value * value; }

// At most 3 x 255 x 255 = 195075, which fits an int easily.
int squared_distance(Rgb a, Rgb b) { return square(a.r - b.r) + square(a.g - b.g) + square(a.b - b.b); }

}  // namespace

void quant_kdtree_build(Palette& palette, KdTree& tree) {
  // Reorders the caller's palette, so indexes taken before this no longer hold. Equal colours
  // become neighbours, which the loop below relies on.
  std::ranges::sort(palette.entries(), {}, [](Rgb color) { return std::tuple(color.b, color.g, color.r); });

  std::array<Entry, kMaxPaletteSize> distinct;
  size_t count = 0;
  for (int i = 0; i < palette.size; ++i) {
    const Rgb color = palette.colors[i];
    // Of equal colours only the first enters the tree, with its place in the sorted palette; the
    // search never returns the others.
    if (i == 0 || color != palette.colors[i - 1]) distinct[count++] = {color, static_cast<uint8_t>(i)};
  }
  int next_node = 0;
  quant_kdtree_build_node(tree, next_node, std::span(distinct).first(count));
}

uint8_t quant_kdtree_nearest(const KdTree& tree, Rgb color) {
  struct Branch {
    int node;
    int plane_distance;  // squared; nothing in the branch is nearer
  };
  // Ties can make the tree as deep as it has nodes.
  std::array<Branch, kMaxPaletteSize> deferred;
  size_t deferred_count = 0;
  deferred[deferred_count++] = {0, 0};

  int best_distance = INT_MAX;
  uint8_t best_index = 0;
  while (deferred_count > 0) {
    const Branch branch = deferred[--deferred_count];
    // Tested when taken off the stack, as the best distance may have shrunk since the branch was
    // put there. With a best of 25, a plane 5 away is skipped, for it can offer a tie at most.
    if (branch.plane_distance >= best_distance) continue;

    for (int current = branch.node; current != kNoKdNode;) {
      const KdNode& node = tree[current];
      if (const int distance = squared_distance(color, node.color); distance < best_distance) {
        best_distance = distance;
        best_index = node.palette_index;
      }
      // An offset of 0 goes left, where the build leaves the entries equal to the median on this
      // axis.
      const int offset = color.*node.axis - node.color.*node.axis;
      const int far_side = offset > 0 ? node.left : node.right;
      if (far_side != kNoKdNode) deferred[deferred_count++] = {far_side, square(offset)};
      current = offset > 0 ? node.right : node.left;
    }
  }
  return best_index;
}

}  // namespace zavo
