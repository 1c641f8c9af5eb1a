#include "codec/buffer_pool.h"

#include <atomic>
#include <utility>

#include "codec/mem.h"
#include "codec/shared_buffer.h"
#include "platform/atomic.h"

namespace zavo {

// One block of a pool, with the means to free it that its allocator gave.
struct BufferPoolEntry {
  uint8_t* data;
  void* opaque;
  BufferReleaseFn release;
  BufferPool* pool;
  BufferPoolEntry* next;
};

// The free list is only ever taken whole, or installed whole in place of an empty one. So no thread follows a
// link that another may change, and an entry that leaves and returns cannot fool a compare-exchange.
struct BufferPool {
  std::atomic<BufferPoolEntry*> head;
  RefCount refcount;  // the owner, and every block that is out
  std::atomic<int32_t> nb_allocated;
  int32_t size;
  BufferAllocFn alloc;
};

namespace {

BufferPoolEntry* take_list(BufferPool& pool) { return pool.head.exchange(nullptr); }

void buffer_pool_push(BufferPool& pool, BufferPoolEntry* chain) {
  if (!chain) return;
  BufferPoolEntry* last = chain;
  while (!install_if_empty(pool.head, chain)) {
    while (last->next) last = last->next;
    last->next = take_list(pool);
  }
}

// Null when every block is out. While the counts show an idle block, an empty list is only in another
// thread's hands for a moment.
BufferPoolEntry* take_idle_entry(BufferPool& pool) {
  for (;;) {
    if (BufferPoolEntry* entry = take_list(pool)) {
      buffer_pool_push(pool, std::exchange(entry->next, nullptr));
      return entry;
    }
    const int32_t blocks_out = pool.refcount.count() - 1;
    if (blocks_out >= pool.nb_allocated) return nullptr;
  }
}

void buffer_pool_free(BufferPool* pool) {
  for (BufferPoolEntry* entry = take_list(*pool); entry;) {
    entry->release(entry->opaque, entry->data);
    mem_free(std::exchange(entry, entry->next));
  }
  mem_free(pool);
}

void drop_share(BufferPool* pool) {
  if (pool->refcount.release()) buffer_pool_free(pool);
}

void buffer_pool_release(void* opaque, uint8_t* /*data*/) {
  auto* entry = static_cast<BufferPoolEntry*>(opaque);
  BufferPool* pool = entry->pool;
  buffer_pool_push(*pool, entry);
  drop_share(pool);
}

BufferRef* buffer_pool_alloc_entry(BufferPool& pool) {
  BufferHandle ref(pool.alloc(pool.size));
  if (!ref) return nullptr;
  auto entry = mem_new<BufferPoolEntry>();
  if (!entry) return nullptr;
  SharedBuffer& buffer = *ref->buffer;
  *entry = {buffer.data, buffer.opaque, buffer.release, &pool, nullptr};
  buffer.opaque = entry.release();
  buffer.release = buffer_pool_release;
  // In this order the new block never looks idle.
  pool.refcount.acquire();
  ++pool.nb_allocated;
  return ref.release();
}

}  // namespace

BufferPool* buffer_pool_init(int size, BufferAllocFn alloc) {
  auto pool = mem_new<BufferPool>();
  if (!pool) return nullptr;
  pool->size = size;
  pool->alloc = alloc ? alloc : buffer_alloc;
  return pool.release();
}

BufferRef* buffer_pool_get(BufferPool* pool) {
  BufferPoolEntry* entry = take_idle_entry(*pool);
  if (!entry) return buffer_pool_alloc_entry(*pool);
  BufferRef* ref = buffer_create(entry->data, pool->size, buffer_pool_release, entry, 0);
  if (ref) {
    pool->refcount.acquire();
  } else {
    buffer_pool_push(*pool, entry);
  }
  return ref;
}

void buffer_pool_uninit(BufferPool** pool) {
  if (pool && *pool) drop_share(std::exchange(*pool, nullptr));
}

}  // namespace zavo
