/*
 * Shares memory blocks between owners by counting references. A SharedBuffer holds the block, its
 * release function and the count, while each BufferRef is one owner's separately allocated handle.
 * buffer_unref drops a handle, and the last one releases the block and then the SharedBuffer.
 */
#include "codec/buffer.h"

#include "codec/mem.h"
#include "codec/shared_buffer.h"

namespace zavo {
namespace {

// Takes the block over, also on failure.
BufferRef* adopt_block(void* block, int size) {
  if (!block) return nullptr;
  BufferRef* ref = buffer_create(static_cast<uint8_t*>(block), size, buffer_default_free, nullptr, 0);
  if (!ref) mem_free(block);
  return ref;
}

}  // namespace

BufferRef* buffer_create(uint8_t* data, int size, BufferReleaseFn release, void* opaque, int flags) {
  // Both records must exist before either is filled in, so a failure frees the other one and
  // leaves `data` alone.
  auto buffer = mem_new<SharedBuffer>();
  auto ref = mem_new<BufferRef>();
  if (!buffer || !ref) return nullptr;
  buffer->data = data;
  buffer->size = size;
  buffer->release = release ? release : buffer_default_free;
  buffer->opaque = opaque;
  buffer->flags = flags & kBufferReadOnly;
  *ref = {buffer.release(), data, size};
  return ref.release();
}

BufferRef* buffer_alloc(int size) { return adopt_block(mem_alloc(size), size); }

BufferRef* buffer_allocz(int size) { return adopt_block(mem_allocz(size), size); }

void buffer_default_free(void* /*opaque*/, uint8_t* data) { mem_free(data); }

BufferRef* buffer_ref(const BufferRef* ref) {
  auto copy = mem_new<BufferRef>();
  if (!copy) return nullptr;
  *copy = *ref;
  // Counted only once the new handle exists, so a failed allocation leaves no share that nobody
  // could drop.
  copy->buffer->refcount.acquire();
  return copy.release();
}

void buffer_unref(BufferRef** ref) {
  if (!ref || !*ref) return;
  // Read first, because the next line frees the handle that holds it.
  SharedBuffer* buffer = (*ref)->buffer;
  mem_freep(ref);
  if (!buffer->refcount.release()) return;
  buffer->release(buffer->opaque, buffer->data);
  mem_free(buffer);
}

}  // namespace zavo
