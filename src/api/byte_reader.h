// Reads big-endian fields from input that may end anywhere. A read past the end gives nothing and marks the
// reader as starved, so that a parser can read a whole record and ask once whether it was complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zavo {

using ByteSpan = std::span<const uint8_t>;

class ByteReader {
 public:
  explicit ByteReader(ByteSpan data) : data_(data) {}

  ByteSpan take(size_t count) {
    if (starved_ || count > remaining()) {
      starved_ = true;
      return {};
    }
    position_ += count;
    return data_.subspan(position_ - count, count);
  }

  void skip(size_t count) { take(count); }

  int read_u8() { return static_cast<int>(read(1)); }
  int read_u16() { return static_cast<int>(read(2)); }
  uint32_t read_u32() { return read(4); }

  size_t position() const { return position_; }
  size_t remaining() const { return data_.size() - position_; }
  bool starved() const { return starved_; }

 private:
  uint32_t read(size_t size) {
    uint32_t value = 0;
    for (const uint8_t byte : take(size)) value = value << 8 | byte;
    return value;
  }

  ByteSpan data_;
  size_t position_ = 0;
  bool starved_ = false;
};

}  // namespace zavo
