#include "codec/mem.h"

#include <cstdlib>

namespace zavo {
namespace {

// Steps from a heap block to the next aligned address, and notes the distance in the byte before that.
void* align_block(void* heap_block) {
  if (!heap_block) return nullptr;
  const size_t offset = kMemAlignment - reinterpret_cast<uintptr_t>(heap_block) % kMemAlignment;
  uint8_t* block = static_cast<uint8_t*>(heap_block) + offset;
  block[-1] = static_cast<uint8_t>(offset);
  return block;
}

size_t checked_offset(const void* block) {
  const size_t offset = static_cast<const uint8_t*>(block)[-1];
  if (offset < 1 || offset > kMemAlignment) std::abort();
  return offset;
}

}  // namespace

void* mem_alloc(uint64_t size) {
  return size > kMemMaxSize ? nullptr : align_block(std::malloc(size + kMemAlignment));
}

// calloc leaves the fresh pages of a large block untouched, where a memset would fault them all in.
void* mem_allocz(uint64_t size) {
  return size > kMemMaxSize ? nullptr : align_block(std::calloc(size + kMemAlignment, 1));
}

void mem_free(void* block) {
  if (block) std::free(static_cast<uint8_t*>(block) - checked_offset(block));
}

void* mem_realloc(void* block, uint64_t size) {
  if (!block) return mem_alloc(size);
  if (size > kMemMaxSize) return nullptr;
  const size_t offset = checked_offset(block);
  void* heap_block = std::realloc(static_cast<uint8_t*>(block) - offset, size + offset);
  return heap_block ? static_cast<uint8_t*>(heap_block) + offset : nullptr;
}

void* mem_realloc_array(void* block, size_t count, size_t element_size) {
  if (element_size == 0 || count >= INT32_MAX / element_size) return nullptr;
  return mem_realloc(block, count * element_size);
}

void* mem_realloc_or_free(void* block, size_t count, size_t element_size) {
  const bool fits = element_size == 0 || count <= kMemMaxSize / element_size;
  void* resized = fits ? mem_realloc(block, count * element_size) : nullptr;
  if (!resized) mem_free(block);
  return resized;
}

bool mem_fast_alloc(uint8_t** block, size_t* capacity, uint64_t minimum) {
  if (minimum < *capacity) return false;
  // Spare room saves the next, slightly longer input an allocation, but must not be what breaks the limit.
  const uint64_t spare = minimum / 16 + 32;
  const uint64_t size = minimum <= kMemMaxSize && spare <= kMemMaxSize - minimum ? minimum + spare : minimum;
  mem_free(*block);
  *block = static_cast<uint8_t*>(mem_alloc(size));
  *capacity = *block ? size : 0;
  return true;
}

}  // namespace zavo
