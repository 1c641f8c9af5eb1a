// Bits, Exp-Golomb codes and NAL units. Values are written as given, in or out of range.
#pragma once

#include <bit>
#include <cstdint>

#include "support/bytes.h"

namespace zavo::test::h265 {

enum NalType {
  kTrail = 1,
  kRadl = 7,
  kRasl = 9,
  kBla = 16,
  kIdr = 19,
  kCra = 21,
  kVps = 32,
  kSps = 33,
  kPps = 34,
  kDelimiter = 35,
  kEndOfSequence = 36,
  kEndOfBitstream = 37,
  kFiller = 38,
  kPrefixSei = 39,
  kSuffixSei = 40,
};

class BitWriter {
 public:
  // Fills bytes from the top bit down; used_ is 0 when the next bit must open a new byte.
  bool flag(bool bit) {
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() |= bit << (7 - used_);
    used_ = (used_ + 1) % 8;
    return bit;
  }

  // Bits of the value above count are dropped, which callers use to write a POC modulo its range.
  void u(int count, uint64_t value) {
    while (count-- > 0) flag(value >> count & 1);
  }

  // 28 choices take 5 bits, and a single choice takes none.
  void index(uint64_t value, uint64_t choices) { u(std::bit_width(choices - 1), value); }

  // For 4 this writes 5, which is 101, after two zeros: 00101.
  void ue(uint64_t value) {
    const int width = std::bit_width(value + 1);
    u(width - 1, 0);
    u(width, value + 1);
  }

  void se(int64_t value) { ue(value > 0 ? 2 * value - 1 : -2 * value); }

  void align() { used_ = 0; }

  Bytes finish() {
    flag(true);
    align();
    return bytes_;
  }

  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  int used_ = 0;
};

// Keeps start codes out of the payload: 0 0 1 becomes 0 0 3 1. The inserted 3 restarts the count
// of zeros.
inline Bytes escape(ByteView raw) {
  Bytes escaped;
  int zeros = 0;
  for (const uint8_t byte : raw) {
    if (zeros == 2 && byte <= 3) {
      escaped.push_back(3);
      zeros = 0;
    }
    escaped.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return escaped;
}

// With its three-byte start code.
inline Bytes nal_unit(int type, ByteView payload = {}, int layer = 0) {
  Bytes unit = {0, 0, 1};
  // The final 1 is the temporal ID plus one; kSps in layer 0 gives 0x4201.
  append_big_endian(unit, type << 9 | layer << 3 | 1, 2);
  append(unit, escape(payload));
  return unit;
}

inline Bytes join(const std::vector<Bytes>& pieces) {
  Bytes all;
  for (const Bytes& piece : pieces) append(all, piece);
  return all;
}

}  // namespace zavo::test::h265
