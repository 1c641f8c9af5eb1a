// Small integer helpers.
#pragma once

#include <bit>
#include <cstdint>

namespace zavo {

// floor(log2(value)); 0 for 0.
constexpr int codec_int_log2(uint32_t value) { return 31 - std::countl_zero(value | 1); }

// Ceil(Log2(count)): the bits that an index below `count` takes.
constexpr int ceil_log2(uint32_t count) { return count > 1 ? codec_int_log2(count - 1) + 1 : 0; }

constexpr bool in_range(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// `alignment` is a power of two.
constexpr int align_up(int value, int alignment) { return (value + alignment - 1) & -alignment; }

}  // namespace zavo
