// Every byte of the file received so far. Growing moves the bytes, so what lasts refers to them by offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "api/byte_reader.h"
#include "codec/mem.h"

namespace zavo {

class InputBuffer {
 public:
  // Fails, with nothing appended, when memory runs out or an int32 would no longer count the bytes. From then
  // on it takes no piece at all: the next would take the lost one's place, and the bytes held would no
  // longer be the start of the file.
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
