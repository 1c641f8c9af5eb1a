/*
 * Computes MD5 digests in one pass. md5_hex feeds the whole 64-byte blocks straight from the
 * message, then a padded copy of the remainder, through absorb_block, which updates the four state
 * words. The blocks must go in message order, since each starts from the state that the last one
 * left.
 */
#include "support/md5.h"

#include <array>
#include <bit>
#include <cmath>

namespace zavo::test {
namespace {

constexpr size_t kBlockSize = 64;
using State = std::array<uint32_t, 4>;

void absorb_block(State& state, const uint8_t* block) {
  constexpr int kRotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
  // Entry i is the integer part of 2^32 * |sin(i + 1)|, in radians, computed once.
  static const auto sines = [] {
    std::array<uint32_t, 64> table{};
    for (int i = 0; i < 64; ++i) table[i] = static_cast<uint32_t>(std::ldexp(std::abs(std::sin(i + 1)), 32));
    return table;
  }();

  auto [a, b, c, d] = state;
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    const uint32_t mixes[4] = {(b & c) | (~b & d), (d & b) | (~d & c), b ^ c ^ d, c ^ (b | ~d)};
    const int word_indices[4] = {i, 5 * i + 1, 3 * i + 5, 7 * i};
    const uint8_t* p = block + 4 * (word_indices[round] % 16);
    // Words are little-endian. The top byte is widened first, because shifting it as an int could
    // reach the sign bit.
    const uint32_t word = p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
    const uint32_t next = b + std::rotl(a + mixes[round] + sines[i] + word, kRotations[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

}  // namespace

std::string md5_hex(ByteView message) {
  const uint64_t bit_count = uint64_t{8} * message.size();
  const size_t whole = message.size() / kBlockSize * kBlockSize;
  Bytes tail;
  append(tail, message.subspan(whole));
  // The 0x80 byte is added even to a full-block message. A remainder of 3 bytes gets 52 zeros and
  // fills one block; one of 60 leaves no room for the 8-byte length and grows to two.
  tail.push_back(0x80);
  while ((tail.size() + sizeof bit_count) % kBlockSize != 0) tail.push_back(0);
  for (int shift = 0; shift < 64; shift += 8) tail.push_back(static_cast<uint8_t>(bit_count >> shift));

  State state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  for (size_t at = 0; at < whole; at += kBlockSize) absorb_block(state, &message[at]);
  for (size_t at = 0; at < tail.size(); at += kBlockSize) absorb_block(state, &tail[at]);

  std::string hex;
  for (const uint32_t word : state) {
    // Prints the low byte first, with its high digit leading: 0x67452301 becomes "01234567".
    for (const int shift : {4, 0, 12, 8, 20, 16, 28, 24}) hex += "0123456789abcdef"[word >> shift & 15];
  }
  return hex;
}

}  // namespace zavo::test
