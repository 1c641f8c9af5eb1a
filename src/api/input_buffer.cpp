/*
 * Gathers the pieces of a file in one heap block: append() copies each behind the last, and has
 * grow() enlarge the block first if the room left is too small.
 */
#include "api/input_buffer.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace zavo {
namespace {

constexpr size_t kFirstCapacity = 1024;

}  // namespace

bool InputBuffer::append(ByteSpan piece) {
  if (piece.empty()) return true;
  // Subtracting from the limits, which size_ never passes, avoids a sum that could wrap.
  const bool fits = piece.size() <= kMemMaxSize - size_ &&
                    (piece.size() <= capacity_ - size_ || grow(size_ + piece.size()));
  if (!fits) {
    lost_a_piece_ = true;
    return false;
  }
  std::memcpy(data_.get() + size_, piece.data(), piece.size());
  size_ += piece.size();
  return true;
}

bool InputBuffer::grow(size_t needed) {
  const size_t capacity =
      std::min(std::max({needed, capacity_ + capacity_ / 2, kFirstCapacity}), kMemMaxSize);
  void* grown = mem_realloc(data_.get(), capacity);
  if (!grown) return false;
  // The old block now belongs to the reallocation, so the handle lets go of it without freeing.
  std::ignore = data_.release();
  data_.reset(static_cast<uint8_t*>(grown));
  capacity_ = capacity;
  return true;
}

}  // namespace zavo
