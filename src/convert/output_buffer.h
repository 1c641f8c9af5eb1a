// The encoded image as it grows. The block is the C runtime's, because hosts release it with free.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zavo {

class OutputBuffer {
 public:
  // Sizes cross the exported interface as int32.
  static constexpr size_t kMaxSize = INT32_MAX;

  OutputBuffer() = default;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer() { std::free(data_); }

  // Fails beyond kMaxSize or when memory runs out, and then keeps what it held.
  [[nodiscard]] bool append(const uint8_t* bytes, size_t count) {
    if (count == 0) return true;
    if (count > capacity_ - size_ && !grow_for(count)) return false;
    std::memcpy(data_ + size_, bytes, count);
    size_ += count;
    return true;
  }

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

  // Hands the block to the caller and starts afresh.
  [[nodiscard]] uint8_t* release() {
    capacity_ = size_ = 0;
    return std::exchange(data_, nullptr);
  }

 private:
  static constexpr size_t kInitialCapacity = 1024;

  // Grows by half. The capacity and the count stay within kMaxSize, so no sum wraps a 32-bit size_t.
  bool grow_for(size_t count) {
    if (count > kMaxSize - size_) return false;
    size_t capacity = capacity_ ? capacity_ : kInitialCapacity;
    capacity = std::min(capacity + capacity / 2, kMaxSize);
    if (capacity < size_ + count) capacity = std::min(capacity + count, kMaxSize);

    void* block = std::realloc(data_, capacity);
    if (!block) return false;
    data_ = static_cast<uint8_t*>(block);
    capacity_ = capacity;
    return true;
  }

  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

}  // namespace zavo
