// The binary min-heap that decides which node of the octree is folded next.
//
// Most keys are equal, and the slots become the palette's order, so every move made or not made here shows in
// the GIF: a node passes another only when its key is strictly smaller.
#pragma once

#include <cstdint>

#include "convert/gif/growing_array.h"

namespace zavo {

// The octree numbers its nodes from 0.
using NodeId = uint32_t;

class OctreeLeafHeap {
 public:
  static constexpr uint32_t kTopSlot = 1;
  static constexpr uint32_t kNoSlot = 0;

  // Empties the heap and forgets every node.
  [[nodiscard]] bool reset() {
    items_.clear();
    heap_indexes_.clear();
    if (!items_.make_room(kTopSlot)) return false;
    items_.push_back({});
    return true;
  }

  [[nodiscard]] bool make_room(uint32_t nodes) {
    return items_.make_room(nodes) && heap_indexes_.make_room(nodes);
  }

  // Gets to know the next node, which is not in the heap yet.
  void add_node() { heap_indexes_.push_back(kNoSlot); }

  uint32_t size() const { return items_.size() - kTopSlot; }
  NodeId at(uint32_t slot) const { return items_[slot].node; }

  // Of a node that was never popped.
  uint32_t heap_index(NodeId node) const { return heap_indexes_[node]; }

  // Inserts the node, or moves it to where its new key belongs.
  void quant_heap_push(NodeId node, uint64_t key) {
    const Item item = {key, node};
    uint32_t slot = heap_indexes_[node];
    if (slot == kNoSlot) {
      slot = items_.size();
      items_.push_back(item);
    }
    place(item, quant_heap_sift_up(key, quant_heap_sift_down(key, slot)));
  }

  NodeId pop() {
    const NodeId minimum = at(kTopSlot);
    const Item last = items_.pop_back();
    place(last, quant_heap_sift_down(last.key, kTopSlot));
    return minimum;
  }

 private:
  struct Item {
    uint64_t key;
    NodeId node;
  };

  void place(const Item& item, uint32_t slot) {
    items_[slot] = item;
    heap_indexes_[item.node] = slot;
  }

  // Both move the vacant slot until the key fits there, and return it.
  uint32_t quant_heap_sift_up(uint64_t key, uint32_t slot) {
    for (; slot > kTopSlot && key < items_[slot / 2].key; slot /= 2) place(items_[slot / 2], slot);
    return slot;
  }

  uint32_t quant_heap_sift_down(uint64_t key, uint32_t slot) {
    const uint32_t end = items_.size();
    for (uint32_t child = 2 * slot; child < end; slot = child, child *= 2) {
      if (child + 1 < end && items_[child + 1].key < items_[child].key) ++child;
      if (items_[child].key >= key) break;
      place(items_[child], slot);
    }
    return slot;
  }

  GrowingArray<Item> items_;             // by slot
  GrowingArray<uint32_t> heap_indexes_;  // by node
};

}  // namespace zavo
