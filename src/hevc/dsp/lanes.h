// Sixteen-byte vectors in the compiler's own vector types, and the steps that the portable kernels build on.
// Each step is phrased so that it becomes a few instructions on the plainest vector units: the compiler falls
// back to one lane at a time for any shuffle or conversion that the target lacks.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zavo::lanes {

static_assert(std::endian::native == std::endian::little, "lanes are reinterpreted low byte first");

using U8 = uint8_t __attribute__((vector_size(16)));
using I8 = int8_t __attribute__((vector_size(16)));
using U16 = uint16_t __attribute__((vector_size(16)));
using I16 = int16_t __attribute__((vector_size(16)));
using U32 = uint32_t __attribute__((vector_size(16)));
using U64 = uint64_t __attribute__((vector_size(16)));

template <class V>
inline constexpr int kCount = sizeof(V) / sizeof(V{}[0]);

template <class To, class From>
inline To as(From v) {
  return reinterpret_cast<To>(v);
}

template <class V>
inline V splat(int value) {
  return V{} + static_cast<std::remove_reference_t<decltype(V{}[0])>>(value);
}

template <class V>
inline V load(const void* from) {
  V v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

template <class V>
inline void store(void* to, V v) {
  std::memcpy(to, &v, sizeof v);
}

// Up to a whole vector from memory; the lanes beyond are zero.
template <int Bytes>
inline U8 load_first(const uint8_t* from) {
  if constexpr (Bytes == 4) {
    return as<U8>(U32{load<uint32_t>(from)});
  } else if constexpr (Bytes == 8) {
    return as<U8>(U64{load<uint64_t>(from)});
  } else {
    return load<U8>(from);
  }
}

template <class V>
inline V min(V a, V b) {
  return a < b ? a : b;
}

template <class V>
inline V max(V a, V b) {
  return a > b ? a : b;
}

inline I16 abs(I16 v) { return max(v, -v); }

inline I16 clip(I16 v, I16 bound) { return min(max(v, -bound), bound); }

template <class V>
inline bool any(V v) {
  return (as<U64>(v)[0] | as<U64>(v)[1]) != 0;
}

// The upper halves of the 32-bit products. Each compiler recognises one phrasing as a single instruction.
inline I16 multiply_high(I16 a, I16 b) {
#ifdef __clang__
  using Wide = int32_t __attribute__((vector_size(32)));
  const Wide products = __builtin_convertvector(a, Wide) * __builtin_convertvector(b, Wide);
  return __builtin_convertvector(products >> 16, I16);
#else
  I16 high;
#pragma GCC unroll 1
  for (int i = 0; i < kCount<I16>; ++i) high[i] = static_cast<int16_t>(a[i] * b[i] >> 16);
  return high;
#endif
}

// a[First], b[First], a[First + 1], b[First + 1], ...
template <int First, class V>
inline V interleave_from(V a, V b) {
  return [&]<int... Lane>(std::integer_sequence<int, Lane...>) {
    return __builtin_shufflevector(a, b, (First + Lane / 2 + Lane % 2 * kCount<V>)...);
  }
  (std::make_integer_sequence<int, kCount<V>>{});
}

template <class V>
inline V interleave_low(V a, V b) {
  return interleave_from<0>(a, b);
}

template <class V>
inline V interleave_high(V a, V b) {
  return interleave_from<kCount<V> / 2>(a, b);
}

// Both halves of the result are the low, or the high, half of v.
template <class V>
inline V repeat_low(V v) {
  return as<V>(__builtin_shufflevector(as<U32>(v), U32{}, 0, 1, 0, 1));
}

template <class V>
inline V repeat_high(V v) {
  return as<V>(__builtin_shufflevector(as<U32>(v), U32{}, 2, 3, 2, 3));
}

inline I16 widen_low(U8 v) { return as<I16>(interleave_low(v, U8{})); }
inline I16 widen_high(U8 v) { return as<I16>(interleave_high(v, U8{})); }

// Keeps the low byte of each lane.
inline U8 narrow(I16 low, I16 high) {
  return __builtin_shufflevector(as<U8>(low), as<U8>(high), 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26,
                                 28, 30);
}

inline I16 clip_to_sample(I16 v) { return min(max(v, I16{}), splat<I16>(UINT8_MAX)); }

// An N x N block in raster order: a vector holds several rows of a small block, or a piece of a long row.
template <class V, int N>
using Block = std::array<V, N * N / kCount<V>>;

// Interleaving the two halves of a block rotates the bits of each lane's index by one, so log2(N) rounds
// exchange row and column.
template <int N, int Rounds = std::countr_zero(unsigned{N}), class V, size_t Size>
[[gnu::always_inline]] inline std::array<V, Size> transpose(const std::array<V, Size>& block) {
  static_assert(Size * kCount<V> == N * N);
  if constexpr (Rounds == 0) {
    return block;
  } else {
    std::array<V, Size> mixed;
    if constexpr (Size == 1) mixed[0] = interleave_low(block[0], repeat_high(block[0]));
#pragma GCC unroll 8
    for (size_t i = 0; i < Size / 2; ++i) {
      mixed[2 * i] = interleave_low(block[i], block[i + Size / 2]);
      mixed[2 * i + 1] = interleave_high(block[i], block[i + Size / 2]);
    }
    return transpose<N, Rounds - 1>(mixed);
  }
}

// One vector from as many rows of Width samples as it holds; row(i) says where each begins.
template <int Width, class Row>
inline U8 gather_rows(Row row) {
  const auto fetch = [&](int i) { return load_first<Width>(row(i)); };
  if constexpr (Width == 4) {
    const auto pair = [&](int i) {
      return as<U64>(interleave_low(as<U32>(fetch(i)), as<U32>(fetch(i + 1))));
    };
    return as<U8>(interleave_low(pair(0), pair(2)));
  } else if constexpr (Width == 8) {
    return as<U8>(interleave_low(as<U64>(fetch(0)), as<U64>(fetch(1))));
  } else {
    return fetch(0);
  }
}

// Where the index-th vector of a block of samples, Width wide, begins in its plane.
template <int Width>
inline ptrdiff_t vector_offset(int index, ptrdiff_t stride) {
  const unsigned sample = index * kCount<U8>;
  return static_cast<ptrdiff_t>(sample / Width) * stride + sample % Width;
}

template <int Width>
inline U8 load_rows(const uint8_t* block, ptrdiff_t stride, int index) {
  const uint8_t* first = block + vector_offset<Width>(index, stride);
  return gather_rows<Width>([&](int row) { return first + row * stride; });
}

template <int Width>
inline void store_rows(uint8_t* block, ptrdiff_t stride, int index, U8 v) {
  uint8_t* first = block + vector_offset<Width>(index, stride);
  if constexpr (Width == 4) {
    for (int row = 0; row < kCount<U32>; ++row) store<uint32_t>(first + row * stride, as<U32>(v)[row]);
  } else if constexpr (Width == 8) {
    for (int row = 0; row < kCount<U64>; ++row) store<uint64_t>(first + row * stride, as<U64>(v)[row]);
  } else {
    store(first, v);
  }
}

template <int N>
inline void store_block(uint8_t* dst, ptrdiff_t stride, const Block<U8, N>& block) {
#pragma GCC unroll 16
  for (size_t i = 0; i < block.size(); ++i) store_rows<N>(dst, stride, i, block[i]);
}

}  // namespace zavo::lanes
