// Exp-Golomb reads that hold a value against its range before anyone can use it.
#pragma once

#include "codec/bit_reader.h"

namespace zavo {

template <class T>
[[nodiscard]] int read_ue_up_to(BitReader& bits, int64_t max, T& out) {
  const uint32_t value = hevc_bitreader_read_ue_long(bits);
  if (value > max) return kErrInvalidData;
  out = static_cast<T>(value);
  return 0;
}

template <class T>
[[nodiscard]] int read_se_within(BitReader& bits, int min, int max, T& out) {
  const int32_t value = hevc_bitreader_read_se(bits);
  if (!in_range(value, min, max)) return kErrInvalidData;
  out = static_cast<T>(value);
  return 0;
}

// An index below `count`, coded in Ceil(Log2(count)) bits.
template <class T>
[[nodiscard]] int read_index_below(BitReader& bits, int count, T& out) {
  const int value = hevc_bitreader_read_bits(bits, ceil_log2(count));
  if (value >= count) return kErrInvalidData;
  out = static_cast<T>(value);
  return 0;
}

}  // namespace zavo
