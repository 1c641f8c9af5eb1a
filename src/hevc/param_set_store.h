// Keeping parameter sets that are plain, zero-initialised records.
#pragma once

#include <cstring>
#include <utility>

#include "codec/buffer.h"

namespace zavo {

// Encoders repeat their parameter sets. A repeat must keep the stored record, or it would count as a new
// sequence. Returns whether the slot changed.
inline bool store_unless_repeated(BufferHandle& slot, BufferHandle record) {
  if (slot && std::memcmp(slot->data, record->data, record->size) == 0) return false;
  slot = std::move(record);
  return true;
}

}  // namespace zavo
