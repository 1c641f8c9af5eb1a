// Reads bits most significant first. A read never fails: past the end it sees the zero padding, and the
// position stops 8 bits beyond the data.
#pragma once

#include <algorithm>
#include <cstdint>

#include "codec/error.h"
#include "codec/int_math.h"

namespace zavo {

// Zero bytes that must follow the data, so that no read needs a bounds test.
inline constexpr int kBitReaderPadding = 5;

struct BitReader {
  const uint8_t* buffer = nullptr;
  const uint8_t* buffer_end = nullptr;
  uint32_t index = 0;
  int32_t size_in_bits = 0;
  int32_t limit = 8;
};

[[nodiscard]] inline int hevc_bitreader_init(BitReader& bits, const uint8_t* data, int size) {
  bits = {};
  if (!data || size < 0 || size >= 0x0FFFFFFF) return kErrInvalidData;
  bits = {data, data + size, 0, 8 * size, 8 * size + 8};
  return 0;
}

// Negative once a read has passed the end.
inline int hevc_bitreader_bits_left(const BitReader& bits) {
  return bits.size_in_bits - static_cast<int>(bits.index);
}

inline void hevc_bitreader_skip(BitReader& bits, uint64_t count) {
  bits.index +=
      static_cast<uint32_t>(std::min<uint64_t>(count, static_cast<uint32_t>(bits.limit) - bits.index));
}

// The next 32 bits, without moving.
inline uint32_t hevc_bitreader_peek(const BitReader& bits) {
  const uint8_t* p = bits.buffer + bits.index / 8;
  const uint32_t word = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  const uint32_t offset = bits.index % 8;
  // The limit lies on a byte boundary, so a fifth byte is only needed, and only read, short of it.
  return offset ? word << offset | uint32_t{p[4]} >> (8 - offset) : word;
}

// 0 to 32 bits.
inline uint32_t hevc_bitreader_read_long(BitReader& bits, int count) {
  const auto value = static_cast<uint32_t>(uint64_t{hevc_bitreader_peek(bits)} >> (32 - count));
  hevc_bitreader_skip(bits, count);
  return value;
}

// 0 to 25 bits.
inline int hevc_bitreader_read_bits(BitReader& bits, int count) {
  return static_cast<int>(hevc_bitreader_read_long(bits, count));
}

inline bool hevc_bitreader_read_bit(BitReader& bits) { return hevc_bitreader_read_long(bits, 1); }

// ue(v) of up to 63 bits (9.2). Past the end it reads as UINT32_MAX, which every range check refuses.
inline uint32_t hevc_bitreader_read_ue_long(BitReader& bits) {
  const int zeros = 31 - codec_int_log2(hevc_bitreader_peek(bits));
  hevc_bitreader_skip(bits, zeros);
  return hevc_bitreader_read_long(bits, zeros + 1) - 1;
}

// ue(v) of up to 31 bits; a longer code is passed over and reads as -1.
inline int32_t hevc_bitreader_read_ue(BitReader& bits) {
  const uint32_t value = hevc_bitreader_read_ue_long(bits);
  return value < 0xFFFF ? static_cast<int32_t>(value) : -1;
}

// se(v) of up to 63 bits (9.2.2).
inline int32_t hevc_bitreader_read_se(BitReader& bits) {
  const uint32_t code_plus1 = hevc_bitreader_read_ue_long(bits) + 1;
  const auto magnitude = static_cast<int32_t>(code_plus1 >> 1);
  return code_plus1 & 1 ? -magnitude : magnitude;
}

}  // namespace zavo
