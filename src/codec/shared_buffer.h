// The counted block behind a BufferRef. Only buffers and their pools look inside.
#pragma once

#include "codec/buffer.h"
#include "platform/atomic.h"

namespace zavo {

struct SharedBuffer {
  uint8_t* data;
  int32_t size;
  RefCount refcount;
  BufferReleaseFn release;
  void* opaque;
  int flags;
};

}  // namespace zavo
