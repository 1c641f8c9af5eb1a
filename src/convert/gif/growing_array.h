// An array whose growth can fail. It keeps its room when cleared, so that one serves frame after frame.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "codec/mem.h"

namespace zavo {

template <class T>
requires std::is_trivially_copyable_v<T>
class GrowingArray {
 public:
  // Makes room for `count` more elements, which may move those that are there.
  [[nodiscard]] bool make_room(uint32_t count) { return count <= capacity_ - size_ || grow(size_ + count); }

  // These two need the room to be there.
  void push_back(const T& element) { append() = element; }
  T& append() { return elements_[size_++]; }

  T pop_back() { return elements_[--size_]; }
  void clear() { size_ = 0; }

  uint32_t size() const { return size_; }
  T& operator[](uint32_t index) { return elements_[index]; }
  const T& operator[](uint32_t index) const { return elements_[index]; }

 private:
  [[gnu::noinline]] bool grow(uint32_t minimum) {
    const uint32_t capacity = std::max(minimum, 2 * capacity_);
    T* const old_block = elements_.release();
    T* const block = static_cast<T*>(mem_realloc_array(old_block, capacity, sizeof(T)));
    elements_.reset(block ? block : old_block);
    if (block) capacity_ = capacity;
    return block != nullptr;
  }

  MemArray<T> elements_;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace zavo
