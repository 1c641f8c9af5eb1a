/*
 * Gives the tests an owning and a borrowing byte type, and appends raw bytes or big-endian
 * integers to a buffer.
 */
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zavo::test {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline void append(Bytes& to, ByteView bytes) {
  for (const uint8_t byte : bytes) to.push_back(byte);
}

// Writes the low `size` bytes, at most 4: 0x1234 in 2 bytes gives 12 34.
inline void append_big_endian(Bytes& to, uint32_t value, int size) {
  while (size-- > 0) to.push_back(static_cast<uint8_t>(value >> 8 * size));
}

}  // namespace zavo::test
