// A transform's sums need more than 16 bits, yet 16-bit lanes are the only ones that multiply quickly
// everywhere. So each sum is carried in two such lanes (SplitSum), which is exact for coefficients of the
// size that pictures produce. A test ahead of each block sends any other to the same butterflies in plain
// integers.
#include "hevc/dsp/transform.h"

#include <algorithm>

#include "hevc/dsp/lanes.h"

namespace zavo {
namespace {

using namespace lanes;

constexpr int kColumnShift = 7;
constexpr int kRowShift = 12;
constexpr int kLargest = 32;
constexpr int kStrip = kCount<I16>;  // columns that are transformed at once

// transMatrix: what input `basis` of a `size`-point transform contributes to output `position`.
constexpr int dct_factor(int size, int basis, int position) {
  constexpr int kQuarterTurn = 32;
  constexpr int8_t kCosine[kQuarterTurn] = {64, 90, 90, 90, 89, 88, 87, 85, 83, 82, 80, 78, 75, 73, 70, 67,
                                            64, 61, 57, 54, 50, 46, 43, 38, 36, 31, 25, 22, 18, 13, 9,  4};
  const int turned = basis * (kQuarterTurn / size) * (2 * position + 1) % (4 * kQuarterTurn);
  const int angle = std::min(turned, 4 * kQuarterTurn - turned);
  return angle < kQuarterTurn ? kCosine[angle] : -kCosine[2 * kQuarterTurn - angle];
}

constexpr int8_t kDstFactors[4][4] = {
    {29, 55, 74, 84}, {74, 74, 0, -74}, {84, -29, -74, 55}, {55, -84, 74, -29}};

constexpr int rounding(int shift) { return 1 << (shift - 1); }

// ---- Two ways to hold a sum ----

struct PlainSum {
  using Input = int;
  using Factor = int;

  static constexpr Factor factor(int value) { return value; }
  static PlainSum product(Input input, Factor factor) { return {input * factor}; }
  PlainSum operator+(PlainSum other) const { return {value + other.value}; }
  PlainSum operator-(PlainSum other) const { return {value - other.value}; }
  PlainSum operator+(int constant) const { return {value + constant}; }

  int16_t shift_down(int shift) const { return std::clamp(value >> shift, INT16_MIN, INT16_MAX); }

  int value;
};

// `low` is the sum modulo 2^16. `coarse` is the sum over 2^9, off by less than one for each of its up to 32
// terms, so what it misses fits in 16 bits and `low` reveals it. Both may wrap on the way.
struct SplitSum {
  static constexpr int kCoarseShift = 9;

  using Input = I16;
  struct Factor {
    I16 plain;
    I16 scaled;
  };

  // One factor for the first four lanes, another for the last four.
  static constexpr Factor factor(int first, int last) {
    constexpr auto halves = [](int16_t a, int16_t b) { return I16{a, a, a, a, b, b, b, b}; };
    constexpr int kScale = 1 << (16 - kCoarseShift);
    return {halves(first, last), halves(first * kScale, last * kScale)};
  }
  static constexpr Factor factor(int value) { return factor(value, value); }

  static SplitSum product(Input input, const Factor& factor) {
    return {as<U16>(input) * as<U16>(factor.plain), as<U16>(multiply_high(input, factor.scaled))};
  }
  SplitSum operator+(SplitSum other) const { return {low + other.low, coarse + other.coarse}; }
  SplitSum operator-(SplitSum other) const { return {low - other.low, coarse - other.coarse}; }
  SplitSum operator+(int constant) const { return {low + splat<U16>(constant), coarse}; }

  // Exact while the sum lies within +-2^24 and the result needs no clipping.
  template <int Shift>
  I16 shift_down() const {
    const I16 missed = as<I16>(low - (coarse << kCoarseShift));
    if constexpr (Shift < kCoarseShift) {
      return as<I16>((coarse << (kCoarseShift - Shift)) + as<U16>(missed >> Shift));
    } else {
      return as<I16>(coarse + as<U16>(missed >> kCoarseShift)) >> (Shift - kCoarseShift);
    }
  }

  U16 low;
  U16 coarse;
};

// ---- One dimension ----

// The odd inputs' factors for the first half of the outputs, as [output][input / 2]. Never written, but kept
// from looking constant: the compiler would trade each multiplication for a slower run of shifts and
// additions.
template <class Sum, int N>
[[gnu::used]] constinit auto odd_factors = [] {
  std::array<std::array<typename Sum::Factor, N / 2>, N / 2> factors{};
  for (int i = 0; i < N / 2; ++i) {
    for (int j = 0; j < N / 2; ++j) factors[i][j] = Sum::factor(dct_factor(N, 2 * j + 1, i));
  }
  return factors;
}();

// The N-point transform of input(0), input(Step), ..., of which only the first Live can be other than zero,
// plus `bias`.
template <int N, int Live, int Step = 1, class Sum, class Input>
[[gnu::always_inline]] inline void butterflies(Sum* out, Input input, int bias) {
  if constexpr (N == 1) {
    out[0] = Sum::product(input(0), Sum::factor(dct_factor(1, 0, 0))) + bias;
  } else {
    butterflies<N / 2, (Live + 1) / 2, 2 * Step>(out, input, bias);
#pragma GCC unroll 4
    for (int i = 0; i < N / 2; ++i) {
      Sum odd{};
#pragma GCC unroll 16
      for (int j = 0; j < Live / 2; ++j) {
        odd = odd + Sum::product(input((2 * j + 1) * Step), odd_factors<Sum, N>[i][j]);
      }
      out[N - 1 - i] = out[i] - odd;
      out[i] = out[i] + odd;
    }
  }
}

// ---- Any coefficients ----

template <int N>
struct Dct {
  static constexpr int factor(int basis, int position) { return dct_factor(N, basis, position); }

  template <class Input>
  static void line(PlainSum* out, Input input, int bias) {
    butterflies<N, N>(out, input, bias);
  }
};

struct Dst {
  static constexpr int factor(int basis, int position) { return kDstFactors[basis][position]; }

  template <class Input>
  static void line(PlainSum* out, Input input, int bias) {
    for (int i = 0; i < 4; ++i) {
      out[i] = {bias};
      for (int j = 0; j < 4; ++j) out[i] = out[i] + PlainSum::product(input(j), factor(j, i));
    }
  }
};

template <int N, class Transform>
[[gnu::noinline]] void plain_pass(int16_t* coeffs, int line_step, int input_step, int shift) {
  for (int16_t* line = coeffs; line < coeffs + N * line_step; line += line_step) {
    PlainSum sums[N];
    Transform::line(
        sums, [&](int j) { return line[j * input_step]; }, rounding(shift));
    for (int i = 0; i < N; ++i) line[i * input_step] = sums[i].shift_down(shift);
  }
}

template <int N, class Transform>
[[gnu::noinline]] void transform_plainly(int16_t* coeffs) {
  plain_pass<N, Transform>(coeffs, 1, N, kColumnShift);
  plain_pass<N, Transform>(coeffs, N, 1, kRowShift);
}

// ---- 4x4 blocks: two rows to a vector ----

// What row `Basis` contributes to output rows `First` and `Last`.
template <class Transform, int Basis, int First, int Last>
SplitSum row_term(const Block<I16, 4>& rows) {
  static constexpr auto kFactor =
      SplitSum::factor(Transform::factor(Basis, First), Transform::factor(Basis, Last));
  return SplitSum::product(Basis % 2 ? repeat_high(rows[Basis / 2]) : repeat_low(rows[Basis / 2]), kFactor);
}

// Transforms the columns and hands them back as rows.
template <class Transform, int Shift>
[[gnu::always_inline]] inline Block<I16, 4> pass_4x4(const Block<I16, 4>& rows) {
  const auto even = row_term<Transform, 0, 0, 1>(rows) + row_term<Transform, 2, 0, 1>(rows) + rounding(Shift);
  const auto odd = row_term<Transform, 1, 0, 1>(rows) + row_term<Transform, 3, 0, 1>(rows);
  const I16 upper = (even + odd).template shift_down<Shift>();
  I16 lower;
  if constexpr (std::is_same_v<Transform, Dst>) {
    const SplitSum sum = row_term<Dst, 0, 2, 3>(rows) + row_term<Dst, 1, 2, 3>(rows) + rounding(Shift) +
                         (row_term<Dst, 2, 2, 3>(rows) + row_term<Dst, 3, 2, 3>(rows));
    lower = sum.shift_down<Shift>();
  } else {
    const U32 mirrored = as<U32>((even - odd).template shift_down<Shift>());
    lower = as<I16>(__builtin_shufflevector(mirrored, mirrored, 2, 3, 0, 1));
  }
  return transpose<4>(Block<I16, 4>{upper, lower});
}

template <class Transform>
void transform_4x4(int16_t* coeffs) {
  const Block<I16, 4> rows = {load<I16>(coeffs), load<I16>(coeffs + kStrip)};
  // A 4-point pass gains less than 2^8, so coefficients within +-2^14 keep SplitSum exact.
  const U16 bound = splat<U16>(1 << 14);
  if (any(((as<U16>(rows[0]) + bound) | (as<U16>(rows[1]) + bound)) >> 15)) [[unlikely]] {
    return transform_plainly<4, Transform>(coeffs);
  }
  const auto residuals = pass_4x4<Transform, kRowShift>(pass_4x4<Transform, kColumnShift>(rows));
  store(coeffs, residuals[0]);
  store(coeffs + kStrip, residuals[1]);
}

// ---- Larger blocks: eight columns at once ----

// True when the magnitudes in each of the eight lanes add up to at most 2^15. No factor exceeds 90, so the
// first pass then stays below 2^15 * 90 / 2^7 and the second pass's sums below 8 * 90 times that, under 2^24.
template <int N>
bool suits_split_sums(const int16_t* coeffs, int columns, int rows) {
  constexpr int kDroppedBits = 6;  // so that 128 magnitudes fit in a lane
  constexpr int kBudget = (1 << (15 - kDroppedBits)) - N * N / kStrip;
  U16 total{};
  for (int x = 0; x < columns; x += kStrip) {
    for (int y = 0; y < rows; ++y) {
      const I16 v = load<I16>(coeffs + y * N + x);
      total += as<U16>(v ^ (v >> 15)) >> kDroppedBits;
    }
  }
  return !any(total > splat<U16>(kBudget));
}

// Transforms eight columns of src, whose rows from Live on are zero, into eight rows of dst.
template <int N, int Live, int Shift>
[[gnu::always_inline]] inline void transform_strip(int16_t* dst, const int16_t* src) {
  SplitSum sums[N];
  butterflies<N, Live>(
      sums, [&](int y) { return load<I16>(src + y * N); }, rounding(Shift));
  for (int y = 0; y < N; y += kStrip) {
    Block<I16, kStrip> tile;
    for (int i = 0; i < kStrip; ++i) tile[i] = sums[y + i].template shift_down<Shift>();
    tile = transpose<kStrip>(tile);
    for (int i = 0; i < kStrip; ++i) store(dst + i * N + y, tile[i]);
  }
}

// The lengths for which a strip's transform exists: 4, 8, 16, 24 and 32.
constexpr int next_length(int length) { return std::min(2 * length, length + kStrip); }

// Takes the shortest transform that covers `rows`.
template <int N, int Shift, int Live = 4>
void transform_sparse_strip(int16_t* dst, const int16_t* src, int rows) {
  if constexpr (Live < N) {
    if (rows > Live) return transform_sparse_strip<N, Shift, next_length(Live)>(dst, src, rows);
  }
  transform_strip<N, Live, Shift>(dst, src);
}

// A block's limits are set by its outermost coefficients, so most of its strips end sooner. Looking pays
// only in the largest blocks.
template <int N>
int rows_in_strip(const int16_t* strip, int row_limit) {
  constexpr int kGroup = 4;
  int rows = 0;
  for (int y = 0; y < row_limit; y += kGroup) {
    I16 group{};
    for (int i = 0; i < kGroup; ++i) group |= load<I16>(strip + (y + i) * N);
    rows = std::max(rows, (y + kGroup) & -int{any(group)});
  }
  return rows;
}

}  // namespace

template <int N>
void idct(int16_t* coeffs, [[maybe_unused]] int col_limit, [[maybe_unused]] int row_limit) {
  if constexpr (N == 4) {
    transform_4x4<Dct<4>>(coeffs);
  } else {
    // In a single strip, skipping zeros saves less than the mispredicted branches cost.
    if constexpr (N == kStrip) col_limit = row_limit = N;
    if (!suits_split_sums<N>(coeffs, col_limit, row_limit)) [[unlikely]] {
      return transform_plainly<N, Dct<N>>(coeffs);
    }
    alignas(I16) int16_t transposed[N * N];
    for (int x = 0; x < col_limit; x += kStrip) {
      const int rows = N == kLargest ? rows_in_strip<N>(coeffs + x, row_limit) : row_limit;
      transform_sparse_strip<N, kColumnShift>(transposed + x * N, coeffs + x, rows);
    }
    for (int y = 0; y < N; y += kStrip) {
      transform_sparse_strip<N, kRowShift>(coeffs + y * N, transposed + y, col_limit);
    }
  }
}

template <int N>
void idct_dc(int16_t* coeffs) {
  constexpr int kFactor = dct_factor(N, 0, 0);
  const int column = (coeffs[0] * kFactor + rounding(kColumnShift)) >> kColumnShift;
  const I16 residual = splat<I16>((column * kFactor + rounding(kRowShift)) >> kRowShift);
#pragma GCC unroll 8
  for (int i = 0; i < N * N; i += kStrip) store(coeffs + i, residual);
}

void hevc_dsp_idst_4x4(int16_t* coeffs) { transform_4x4<Dst>(coeffs); }

template void idct<4>(int16_t*, int, int);
template void idct<8>(int16_t*, int, int);
template void idct<16>(int16_t*, int, int);
template void idct<32>(int16_t*, int, int);
template void idct_dc<4>(int16_t*);
template void idct_dc<8>(int16_t*);
template void idct_dc<16>(int16_t*);
template void idct_dc<32>(int16_t*);

}  // namespace zavo
