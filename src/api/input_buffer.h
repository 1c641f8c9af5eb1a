// Every byte of the file received so far. Growing moves the bytes, so what lasts refers to them by offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "api/byte_reader.h"
#include "codec/mem.h"

namespace zavo {

class InputBuffer {
 public:
  // Fails, with nothing appended, when memory runs out or the bytes held would pass kMemMaxSize. The loss
  // is remembered, for the caller refuses every piece after it (api/delivery.cpp).
  [[nodiscard]] bool append(ByteSpan piece);

  ByteSpan bytes() const { return {data_.get(), size_}; }
  bool lost_a_piece() const { return lost_a_piece_; }

 private:
  bool grow(size_t needed);

  MemArray<uint8_t> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool lost_a_piece_ = false;
};

}  // namespace zavo
