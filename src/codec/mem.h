// The 16-byte aligned allocator behind every record, table and picture of the decoder. Blocks that cross
// the exported interface come from the runtime's malloc instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "codec/error.h"

namespace zavo {

inline constexpr size_t kMemAlignment = 16;
inline constexpr size_t kMemMaxSize = INT32_MAX - 32;

// Null beyond kMemMaxSize or when the heap fails. Sizes are 64 bits wide on every build, so that a
// product of two 32-bit values arrives whole.
[[nodiscard]] void* mem_alloc(uint64_t size);
[[nodiscard]] void* mem_allocz(uint64_t size);

// Aborts on a block whose offset byte was overwritten.
void mem_free(void* block);

template <class T>
void mem_freep(T** block) {
  if (block) mem_free(std::exchange(*block, nullptr));
}

// On failure the old block stays valid. A block that moved is aligned only as the heap aligns.
[[nodiscard]] void* mem_realloc(void* block, uint64_t size);
[[nodiscard]] void* mem_realloc_array(void* block, size_t count, size_t element_size);

// On failure the old block is released.
[[nodiscard]] void* mem_realloc_or_free(void* block, size_t count, size_t element_size);

template <class T>
[[nodiscard]] int mem_reallocp_array(T** block, size_t count, size_t element_size) {
  *block = static_cast<T*>(mem_realloc_or_free(*block, count, element_size));
  return !*block && count && element_size ? kErrNoMemory : 0;
}

// A grow-only scratch block, whose contents do not survive growing. Returns whether it was replaced;
// after a failure *block is null and *capacity 0.
bool mem_fast_alloc(uint8_t** block, size_t* capacity, uint64_t minimum);

struct MemFree {
  void operator()(void* block) const { mem_free(block); }
};

template <class T>
using MemArray = std::unique_ptr<T[], MemFree>;

template <class T>
requires std::is_trivially_copyable_v<T>
[[nodiscard]] MemArray<T> mem_alloc_array(uint32_t count) {
  return MemArray<T>(static_cast<T*>(mem_alloc(uint64_t{count} * sizeof(T))));
}

template <class T>
requires std::is_trivially_copyable_v<T>
[[nodiscard]] MemArray<T> mem_allocz_array(uint32_t count) {
  return MemArray<T>(static_cast<T*>(mem_allocz(uint64_t{count} * sizeof(T))));
}

struct MemDelete {
  template <class T>
  void operator()(T* record) const {
    std::destroy_at(record);
    mem_free(record);
  }
};

template <class T>
using MemPtr = std::unique_ptr<T, MemDelete>;

// One value-initialised record, or null.
template <class T>
[[nodiscard]] MemPtr<T> mem_new() {
  static_assert(alignof(T) <= kMemAlignment);
  void* block = mem_allocz(sizeof(T));
  return MemPtr<T>(block ? std::construct_at(static_cast<T*>(block)) : nullptr);
}

}  // namespace zavo
