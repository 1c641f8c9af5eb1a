#include "hevc/dsp/intra.h"

#include <algorithm>

#include "hevc/dsp/lanes.h"

namespace zavo {
namespace {

using namespace lanes;

constexpr int kIntraDiagonal = 18;  // the first mode that predicts from the top
constexpr int kAngleBits = 5;       // angles count 32nds of a sample per row
constexpr int kLargestEdgeFiltered = 16;

template <int N>
constexpr int kLog2 = std::countr_zero(unsigned{N});

// ---- Planar ----

// Eight neighbouring samples of the block, followed down their columns, kRows rows at a step.
template <int N>
class PlanarColumns {
 public:
  static constexpr int kRows = std::max(1, kCount<I16> / N);

  PlanarColumns(const uint8_t* top, const uint8_t* left, int first_column) {
    constexpr I16 kLane = {0, 1, 2, 3, 4, 5, 6, 7};
    const I16 x = (kLane & splat<I16>(N - 1)) + splat<I16>(first_column);
    const I16 y = kLane >> kLog2<N>;
    const I16 row = widen_low(load_first<kCount<I16> / kRows>(top + first_column));
    const I16 above = kRows > 1 ? repeat_low(row) : row;
    const I16 slope = splat<I16>(left[N]) - above;
    left_weight_ = splat<I16>(N - 1) - x;
    rest_ = (above + 1) * splat<I16>(N) + (y + 1) * slope + (x + 1) * splat<I16>(top[N]);
    step_ = slope * splat<I16>(kRows);
  }

  // Takes two steps, given the left column's sample for each lane.
  U8 next_two(I16 first_left, I16 second_left) {
    const I16 first = next(first_left);
    return narrow(first, next(second_left));
  }

 private:
  I16 next(I16 left) {
    const I16 samples = (rest_ + left_weight_ * left) >> (kLog2<N> + 1);
    rest_ += step_;
    return samples;
  }

  I16 left_weight_;
  I16 rest_;  // the terms that do not depend on the left column
  I16 step_;
};

template <int Lane>
I16 spread_pair(U32 pairs) {
  return as<I16>(__builtin_shufflevector(pairs, pairs, Lane, Lane, Lane, Lane));
}

// ---- DC ----

template <int N>
int sum_of_samples(const uint8_t* top, const uint8_t* left) {
  I16 sums{};
  for (int i = 0; i < N; i += kCount<I16>) {
    constexpr int kBytes = std::min(N, kCount<I16>);
    sums += widen_low(load_first<kBytes>(top + i)) + widen_low(load_first<kBytes>(left + i));
  }
  if constexpr (N > 4) sums += repeat_high(sums);
  // The product's top 16 bits collect the four lanes.
  return static_cast<int>(as<U64>(sums)[0] * 0x0001'0001'0001'0001 >> 48);
}

// Replaces the first row by filter(its N reference samples).
template <int N, class Filter>
void filter_row(uint8_t* dst, const uint8_t* reference, Filter filter) {
  const U8 samples = load_first<N>(reference);
  const I16 low = filter(widen_low(samples));
  const U8 row = narrow(low, N > kCount<I16> ? filter(widen_high(samples)) : low);
  std::memcpy(dst, &row, N);
}

template <int N, class Filter>
void filter_column(uint8_t* dst, ptrdiff_t stride, const uint8_t* reference, Filter filter) {
  uint8_t column[N];
  filter_row<N>(column, reference, filter);
  for (int y = 0; y < N; ++y) dst[y * stride] = column[y];
}

template <int N>
void intra_dc(uint8_t* dst, const uint8_t* top, const uint8_t* left, ptrdiff_t stride, int c_idx) {
  const int dc = (sum_of_samples<N>(top, left) + N) >> (kLog2<N> + 1);
  const U8 flat = splat<U8>(dc);
  for (int i = 0; i < N * N / kCount<U8>; ++i) store_rows<N>(dst, stride, i, flat);
  if constexpr (N <= kLargestEdgeFiltered) {
    if (c_idx != 0) return;
    const auto toward_dc = [bias = splat<I16>(3 * dc + 2)](I16 reference) { return (reference + bias) >> 2; };
    filter_row<N>(dst, top, toward_dc);
    filter_column<N>(dst, stride, left, toward_dc);
    dst[0] = (left[0] + 2 * dc + top[0] + 2) >> 2;
  }
}

// ---- Angular ----

// intraPredAngle
constexpr auto kAngles = [] {
  constexpr int16_t kByDistance[] = {0, 2, 5, 9, 13, 17, 21, 26, 32};
  std::array<int16_t, kIntraLastMode + 1> angles{};
  for (int mode = kIntraDc + 1; mode <= kIntraLastMode; ++mode) {
    const int distance = mode < kIntraDiagonal ? kIntraHorizontal - mode : mode - kIntraVertical;
    angles[mode] = distance < 0 ? -kByDistance[-distance] : kByDistance[distance];
  }
  return angles;
}();

// -invAngle for the modes whose angle is negative.
constexpr auto kInverseAngles = [] {
  std::array<int16_t, kIntraLastMode + 1> inverse{};
  for (int mode = kIntraHorizontal + 1; mode < kIntraVertical; ++mode) {
    inverse[mode] = ((256 << kAngleBits) - kAngles[mode] / 2) / -kAngles[mode];
  }
  return inverse;
}();

// Continues the main reference to the left of the corner with samples projected from the side reference.
// `extended` has room for N samples before it.
template <int N>
void extend_reference(uint8_t* extended, const uint8_t* main, const uint8_t* side, int mode) {
  std::memcpy(extended, main, N);
  extended[-1] = main[-1];
  // A short, fixed loop beats one that stops at the last sample that is needed.
  const int count = N <= 8 ? N : -(N * kAngles[mode] >> kAngleBits);
  const int inverse_angle = kInverseAngles[mode];
  for (int i = 1; i < count; ++i) extended[-1 - i] = side[std::min((i * inverse_angle + 128) >> 8, N) - 1];
}

// Blends each sample of `near` with its right neighbour, which `far` holds in the same lane. The samples stay
// in place, even and odd ones taking turns in the 16-bit lanes; `weight` is the neighbour's, in 256ths.
U8 interpolate(U8 near, U8 far, U16 weight) {
  const U16 first = as<U16>(near) & 0xFF;
  const U16 second = as<U16>(near) >> 8;
  const U16 third = as<U16>(far) >> 8;
  const U16 even = (second - first) * weight + 128;
  const U16 odd = (third - second) * weight + 128;
  // The steps wrap, which does no harm: each sum lies between two samples.
  return near + as<U8>(even >> 8 | (odd & 0xFF00));
}

// Hands put() each vector of the block that `main` predicts from above.
template <int N, class Put>
[[gnu::always_inline]] inline void project_rows(const uint8_t* main, int angle, Put put) {
  constexpr int kRows = std::max(1, kCount<U8> / N);  // in one vector
  constexpr int kPieces = std::max(1, N / kCount<U8>);
  constexpr U16 kFirstSample = {0, 2, 4, 6, 8, 10, 12, 14};
  const U16 advance = splat<U16>(angle * (256 >> kAngleBits));
  U16 position = ((kFirstSample >> kLog2<N>)+1) * advance;
#pragma GCC unroll 4
  for (int y = 0; y < N; y += kRows, position += advance * splat<U16>(kRows)) {
    for (int piece = 0; piece < kPieces; ++piece) {
      const auto fetch = [&](int x) {
        return gather_rows<N>([&](int row) { return main + ((y + row + 1) * angle >> kAngleBits) + x; });
      };
      const int x = piece * kCount<U8>;
      put(y / kRows * kPieces + piece, interpolate(fetch(x), fetch(x + 1), position & 0xFF));
    }
  }
}

// Modes 10 and 26 repeat one reference, and in luma bend the first line across it toward the other.
template <int N>
void predict_straight(uint8_t* dst, const uint8_t* top, const uint8_t* left, ptrdiff_t stride, int c_idx,
                      bool vertical) {
  if (vertical) {
    const auto row = load<std::array<uint8_t, N>>(top);
    for (int y = 0; y < N; ++y) store(dst + y * stride, row);
  } else {
    for (int y = 0; y < N; ++y) std::memset(dst + y * stride, left[y], N);
  }
  if constexpr (N <= kLargestEdgeFiltered) {
    if (c_idx != 0) return;
    const auto bend = [first = splat<I16>(vertical ? top[0] : left[0]), corner = splat<I16>(top[-1])](
                          I16 side) { return clip_to_sample(first + ((side - corner) >> 1)); };
    vertical ? filter_column<N>(dst, stride, left, bend) : filter_row<N>(dst, top, bend);
  }
}

}  // namespace

template <int N>
void intra_planar(uint8_t* dst, const uint8_t* top, const uint8_t* left, ptrdiff_t stride) {
  // Four samples of the left column, each twice.
  const auto left_pairs = [&](int y) {
    const I16 samples = widen_low(load_first<4>(left + y));
    return as<U32>(interleave_low(samples, samples));
  };
  if constexpr (N == 4) {
    PlanarColumns<N> columns(top, left, 0);
    const U32 pairs = left_pairs(0);
    store_rows<N>(
        dst, stride, 0,
        columns.next_two(as<I16>(interleave_low(pairs, pairs)), as<I16>(interleave_high(pairs, pairs))));
  } else {
    constexpr int kWidth = kCount<I16>;
    for (int x = 0; x < N; x += kWidth) {
      PlanarColumns<N> columns(top, left, x);
      for (int y = 0; y < N; y += 4) {
        const U32 pairs = left_pairs(y);
        uint8_t* rows = dst + y * stride + x;
        store_rows<kWidth>(rows, stride, 0, columns.next_two(spread_pair<0>(pairs), spread_pair<1>(pairs)));
        store_rows<kWidth>(rows, stride, 1, columns.next_two(spread_pair<2>(pairs), spread_pair<3>(pairs)));
      }
    }
  }
}

void hevc_intra_dc(uint8_t* dst, const uint8_t* top, const uint8_t* left, ptrdiff_t stride, int log2_size,
                   int c_idx) {
  switch (1 << log2_size) {
    case 4: return intra_dc<4>(dst, top, left, stride, c_idx);
    case 8: return intra_dc<8>(dst, top, left, stride, c_idx);
    case 16: return intra_dc<16>(dst, top, left, stride, c_idx);
    default: return intra_dc<32>(dst, top, left, stride, c_idx);
  }
}

// The modes that predict from the left are those from the top, mirrored in the diagonal.
template <int N>
void intra_angular(uint8_t* dst, const uint8_t* top, const uint8_t* left, ptrdiff_t stride, int c_idx,
                   int mode) {
  const bool vertical = mode >= kIntraDiagonal;
  const int angle = kAngles[mode];
  if (angle == 0) return predict_straight<N>(dst, top, left, stride, c_idx, vertical);

  const uint8_t* main = vertical ? top : left;
  uint8_t extended[2 * N];
  if (angle < 0) {
    extend_reference<N>(extended + N, main, vertical ? left : top, mode);
    main = extended + N;
  }
  if (vertical) {
    project_rows<N>(main, angle, [&](int index, U8 rows) { store_rows<N>(dst, stride, index, rows); });
  } else {
    Block<U8, N> mirrored;
    project_rows<N>(main, angle, [&](int index, U8 rows) { mirrored[index] = rows; });
    store_block<N>(dst, stride, transpose<N>(mirrored));
  }
}

template void intra_planar<4>(uint8_t*, const uint8_t*, const uint8_t*, ptrdiff_t);
template void intra_planar<8>(uint8_t*, const uint8_t*, const uint8_t*, ptrdiff_t);
template void intra_planar<16>(uint8_t*, const uint8_t*, const uint8_t*, ptrdiff_t);
template void intra_planar<32>(uint8_t*, const uint8_t*, const uint8_t*, ptrdiff_t);
template void intra_angular<4>(uint8_t*, const uint8_t*, const uint8_t*, ptrdiff_t, int, int);
template void intra_angular<8>(uint8_t*, const uint8_t*, const uint8_t*, ptrdiff_t, int, int);
template void intra_angular<16>(uint8_t*, const uint8_t*, const uint8_t*, ptrdiff_t, int, int);
template void intra_angular<32>(uint8_t*, const uint8_t*, const uint8_t*, ptrdiff_t, int, int);

}  // namespace zavo
