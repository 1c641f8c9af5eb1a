// Reference-counted blocks. References may be taken and dropped from any thread.
#pragma once

#include <cstdint>
#include <memory>

namespace zavo {

struct SharedBuffer;

// One owner's handle on a block.
struct BufferRef {
  SharedBuffer* buffer;
  uint8_t* data;
  int32_t size;
};

using BufferReleaseFn = void (*)(void* opaque, uint8_t* data);

inline constexpr int kBufferReadOnly = 1;

// Wraps `data`; the last reference calls `release` (buffer_default_free when null). After a failure the
// data is still the caller's.
[[nodiscard]] BufferRef* buffer_create(uint8_t* data, int size, BufferReleaseFn release, void* opaque,
                                       int flags);
[[nodiscard]] BufferRef* buffer_alloc(int size);
[[nodiscard]] BufferRef* buffer_allocz(int size);
void buffer_default_free(void* opaque, uint8_t* data);

[[nodiscard]] BufferRef* buffer_ref(const BufferRef* ref);
void buffer_unref(BufferRef** ref);

struct BufferUnref {
  void operator()(BufferRef* ref) const { buffer_unref(&ref); }
};
using BufferHandle = std::unique_ptr<BufferRef, BufferUnref>;

// The record that a buffer holds, or null for an empty handle.
template <class T>
T* buffer_data(const BufferHandle& handle) {
  return handle ? reinterpret_cast<T*>(handle->data) : nullptr;
}

}  // namespace zavo
