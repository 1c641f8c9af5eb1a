// Lock-free pools of equal-size blocks: a block's last reference returns it to its pool.
#pragma once

#include <memory>

#include "codec/buffer.h"

namespace zavo {

struct BufferPool;

using BufferAllocFn = BufferRef* (*)(int size);

// New blocks come from `alloc` (buffer_alloc when null); a reused block keeps its contents.
[[nodiscard]] BufferPool* buffer_pool_init(int size, BufferAllocFn alloc);
[[nodiscard]] BufferRef* buffer_pool_get(BufferPool* pool);

// Gives up the owner's share. Blocks that are out stay valid, and the pool dies with the last of them.
void buffer_pool_uninit(BufferPool** pool);

struct BufferPoolUninit {
  void operator()(BufferPool* pool) const { buffer_pool_uninit(&pool); }
};
using BufferPoolHandle = std::unique_ptr<BufferPool, BufferPoolUninit>;

}  // namespace zavo
