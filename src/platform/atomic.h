// Atomic counters and pointers. Every operation is a full barrier.
#pragma once

#include <atomic>
#include <cstdint>

namespace zavo {

// Starts with the one reference of its creator.
class RefCount {
 public:
  void acquire() { ++count_; }

  // True for the last reference, whose holder must free the object.
  [[nodiscard]] bool release() { return --count_ == 0; }

  int32_t count() const { return count_; }

 private:
  std::atomic<int32_t> count_ = 1;
};

// Stores `value` only into a cell that holds null, and returns whether it did.
template <class T>
[[nodiscard]] bool install_if_empty(std::atomic<T*>& cell, T* value) {
  T* expected = nullptr;
  return cell.compare_exchange_strong(expected, value);
}

}  // namespace zavo
