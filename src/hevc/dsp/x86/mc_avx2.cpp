// Motion compensation in AVX2. A block is cut into strips of up to 16 columns, and a strip is worked through
// two rows at a time, one in each 128-bit lane. The vertical filter keeps its rows in registers as it slides
// down, so even the two-dimensional filter makes no trip through memory.
//
// This file alone is compiled for AVX2. Every function in it is local or always inlined, so that the linker
// cannot pick one for a caller that runs without the check.
#include <immintrin.h>

#include <cstring>
#include <type_traits>

#include "hevc/dsp/mc_kernel.h"
#include "hevc/dsp/x86/mc_x86.h"

namespace zavo {
namespace {

constexpr int kGroup = 8;  // columns whose 16-bit values fill a lane

// Two rows of a strip, as 16-bit values.
template <int Columns>
struct Rows {
  static constexpr int kGroups = (Columns + kGroup - 1) / kGroup;
  static constexpr int kGroupColumns = Columns / kGroups;

  __m256i group[kGroups];
};

// ---- Memory

template <int Bytes>
__m128i load_bytes(const void* from) {
  if constexpr (Bytes == 16) return _mm_loadu_si128(static_cast<const __m128i*>(from));
  if constexpr (Bytes == 8) return _mm_loadl_epi64(static_cast<const __m128i*>(from));
  int32_t word;
  std::memcpy(&word, from, sizeof word);
  return _mm_cvtsi32_si128(word);
}

template <int Bytes, class T>
__m256i load_rows(const T* first, ptrdiff_t stride) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(load_bytes<Bytes>(first)),
                                 load_bytes<Bytes>(first + stride), 1);
}

template <int Bytes, class T>
void store_rows(T* first, ptrdiff_t stride, __m256i rows) {
  const __m128i upper = _mm256_castsi256_si128(rows), lower = _mm256_extracti128_si256(rows, 1);
  std::memcpy(first, &upper, Bytes);
  std::memcpy(first + stride, &lower, Bytes);
}

// ---- Filters. Each multiplication takes two neighbouring taps at once.

template <int Taps>
struct BytePairs {
  explicit BytePairs(int fraction) {
    for (int k = 0; k < Taps / 2; ++k) {
      int16_t both;
      std::memcpy(&both, mc_filter<Taps>(fraction) + 2 * k, sizeof both);
      pair[k] = _mm256_set1_epi16(both);
    }
  }

  __m256i pair[Taps / 2];
};

template <int Taps>
class HorizontalFilter {
 public:
  explicit HorizontalFilter(int fraction) : taps_(fraction) {}

  // One group of columns.
  __m256i operator()(const uint8_t* src, ptrdiff_t stride) const {
    const __m256i samples = load_rows<16>(src + 1 - Taps / 2, stride);
    const __m256i neighbours = _mm256_setr_epi8(0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8,  //
                                                0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8);
    __m256i sum = _mm256_setzero_si256();
    for (int k = 0; k < Taps / 2; ++k) {
      const __m256i order = _mm256_add_epi8(neighbours, _mm256_set1_epi8(static_cast<char>(2 * k)));
      sum = _mm256_add_epi16(sum, _mm256_maddubs_epi16(_mm256_shuffle_epi8(samples, order), taps_.pair[k]));
    }
    return sum;
  }

 private:
  BytePairs<Taps> taps_;
};

// The rows under a vertical filter, each interleaved with the next. Element is a sample or a 16-bit value.
template <int Taps, class Element>
class SlidingRows {
 public:
  // fetch(y, step) gives rows y and y + step.
  template <class Fetch>
  explicit SlidingRows(Fetch fetch) : newest_(fetch(1 - Taps / 2, 0)) {
    for (int y = 2 - Taps / 2; y < Taps / 2; y += 2) push(fetch(y, 1));
  }

  void push(__m256i rows) {
    for (int k = 0; k + 1 < Taps / 2; ++k) {
      pairs[0][k] = pairs[0][k + 1];
      pairs[1][k] = pairs[1][k + 1];
    }
    const __m256i above = _mm256_permute2x128_si256(newest_, rows, 0x21);
    constexpr bool kBytes = sizeof(Element) == 1;
    pairs[0][Taps / 2 - 1] = kBytes ? _mm256_unpacklo_epi8(above, rows) : _mm256_unpacklo_epi16(above, rows);
    pairs[1][Taps / 2 - 1] = kBytes ? _mm256_unpackhi_epi8(above, rows) : _mm256_unpackhi_epi16(above, rows);
    newest_ = rows;
  }

  __m256i pairs[2][Taps / 2] = {};  // the left and the right half of the columns

 private:
  __m256i newest_;
};

// ---- Output. Bias says how much less than the prediction the incoming values are.

template <int Bias, int Columns>
void put(const McToIntermediate& out, int x, int y, const Rows<Columns>& rows) {
  for (int g = 0; g < rows.kGroups; ++g) {
    const __m256i values = _mm256_add_epi16(rows.group[g], _mm256_set1_epi16(Bias - kMcIntermediateBias));
    store_rows<2 * Rows<Columns>::kGroupColumns>(out.dst + y * out.stride + x + g * kGroup, out.stride,
                                                 values);
  }
}

template <int Bias, bool Bi>
__m256i weigh(const McToSamples<Bi, true>& out, __m256i values, __m256i first) {
  const __m256i weights = _mm256_set1_epi32(out.first_weight << 16 | (out.weight & 0xFFFF));
  const __m256i rounding = _mm256_set1_epi32(out.rounding + Bias * out.weight);
  const auto scale = [&](__m256i pairs) {
    return _mm256_sra_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, weights), rounding),
                            _mm_cvtsi32_si128(out.shift));
  };
  return _mm256_packs_epi32(scale(_mm256_unpacklo_epi16(values, first)),
                            scale(_mm256_unpackhi_epi16(values, first)));
}

// A sum that saturates is far outside the range of a sample anyway.
template <int Bias, bool Bi>
__m256i weigh(const McToSamples<Bi, false>& /*out*/, __m256i values, __m256i first) {
  constexpr int kShift = kMcPrecision + Bi;
  constexpr int kMissing = Bias + (Bi ? kMcIntermediateBias : 0);
  if constexpr (Bi) values = _mm256_adds_epi16(values, first);
  return _mm256_add_epi16(_mm256_mulhrs_epi16(values, _mm256_set1_epi16(1 << (15 - kShift))),
                          _mm256_set1_epi16(kMissing >> kShift));
}

template <int Bias, int Columns, bool Bi, bool Weighted>
void put(const McToSamples<Bi, Weighted>& out, int x, int y, Rows<Columns> rows) {
  for (int g = 0; g < rows.kGroups; ++g) {
    __m256i first = _mm256_setzero_si256();
    if constexpr (Bi) {
      first = load_rows<2 * Rows<Columns>::kGroupColumns>(out.first + y * out.first_stride + x + g * kGroup,
                                                          out.first_stride);
    }
    rows.group[g] = weigh<Bias>(out, rows.group[g], first);
  }
  store_rows<Columns>(out.dst + y * out.stride + x, out.stride,
                      _mm256_packus_epi16(rows.group[0], rows.group[rows.kGroups - 1]));
}

// ---- Strips

template <int Columns>
void copy_block(const McBlock& block, const McToSamples<false, false>& out) {
  for (int y = 0; y < block.height; ++y) {
    for (int x = 0; x < block.width; x += Columns) {
      std::memcpy(out.dst + y * out.stride + x, block.src + y * block.stride + x, Columns);
    }
  }
}

template <int Columns, class Output>
void full_sample_strip(const McBlock& block, const Output& out, int x) {
  for (int y = 0; y < block.height; y += 2) {
    const __m256i samples = load_rows<16>(block.src + y * block.stride + x, block.stride);
    const __m256i zero = _mm256_setzero_si256();
    Rows<Columns> rows;
    for (int g = 0; g < rows.kGroups; ++g) {
      rows.group[g] = _mm256_slli_epi16(
          g ? _mm256_unpackhi_epi8(samples, zero) : _mm256_unpacklo_epi8(samples, zero), kMcPrecision);
    }
    put<0>(out, x, y, rows);
  }
}

template <int Taps, int Columns, class Output>
void horizontal_strip(const McBlock& block, const Output& out, int x) {
  const HorizontalFilter<Taps> filter(block.mx);
  for (int y = 0; y < block.height; y += 2) {
    Rows<Columns> rows;
    for (int g = 0; g < rows.kGroups; ++g) {
      rows.group[g] = filter(block.src + y * block.stride + x + g * kGroup, block.stride);
    }
    put<0>(out, x, y, rows);
  }
}

template <int Taps, int Columns, class Output>
void vertical_strip(const McBlock& block, const Output& out, int x) {
  const BytePairs<Taps> taps(block.my);
  const auto fetch = [&](int y, int step) {
    return load_rows<16>(block.src + y * block.stride + x, step * block.stride);
  };
  SlidingRows<Taps, uint8_t> window(fetch);
  for (int y = 0; y < block.height; y += 2) {
    window.push(fetch(y + Taps / 2, 1));
    Rows<Columns> rows{};
    for (int g = 0; g < rows.kGroups; ++g) {
      for (int k = 0; k < Taps / 2; ++k) {
        rows.group[g] =
            _mm256_add_epi16(rows.group[g], _mm256_maddubs_epi16(window.pairs[g][k], taps.pair[k]));
      }
    }
    put<0>(out, x, y, rows);
  }
}

template <int Taps, int Columns, class Output>
void two_dimensional_strip(const McBlock& block, const Output& out, int x) {
  static_assert(Columns <= kGroup);
  // The result can pass 32,767, which only a plain prediction may saturate. A bias taken off the first pass
  // comes out of the second unchanged.
  constexpr int kBias = std::is_same_v<Output, McToSamples<false, false>> ? 0 : kMcIntermediateBias;
  const HorizontalFilter<Taps> filter(block.mx);
  const auto fetch = [&](int y, int step) {
    return _mm256_sub_epi16(filter(block.src + y * block.stride + x, step * block.stride),
                            _mm256_set1_epi16(kBias));
  };
  BytePairs<Taps> taps(block.my);
  for (__m256i& pair : taps.pair) pair = _mm256_cvtepi8_epi16(_mm256_castsi256_si128(pair));

  SlidingRows<Taps, int16_t> window(fetch);
  const auto filter_half = [&](int half) {
    __m256i sum = _mm256_setzero_si256();
    for (int k = 0; k < Taps / 2; ++k) {
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(window.pairs[half][k], taps.pair[k]));
    }
    return _mm256_srai_epi32(sum, kMcPrecision);
  };
  for (int y = 0; y < block.height; y += 2) {
    window.push(fetch(y + Taps / 2, 1));
    put<kBias>(out, x, y,
               Rows<Columns>{_mm256_packs_epi32(filter_half(0), filter_half(Columns > kGroup / 2))});
  }
}

// For widths that are multiples of Step.
template <int Taps, bool Horizontal, bool Vertical, int Step>
struct Interpolator {
  template <class Output>
  [[gnu::flatten]] static void run(const McBlock block, const Output out) {
    if constexpr (!Horizontal && !Vertical && std::is_same_v<Output, McToSamples<false, false>>) {
      copy_block<Step>(block, out);
    } else {
      constexpr int kWidest = Horizontal && Vertical ? kGroup : 2 * kGroup;  // as many as the registers hold
      constexpr int kColumns = Step < kWidest ? Step : kWidest;
      for (int x = 0; x < block.width; x += kColumns) {
        if constexpr (Horizontal && Vertical) {
          two_dimensional_strip<Taps, kColumns>(block, out, x);
        } else if constexpr (Horizontal) {
          horizontal_strip<Taps, kColumns>(block, out, x);
        } else if constexpr (Vertical) {
          vertical_strip<Taps, kColumns>(block, out, x);
        } else {
          full_sample_strip<kColumns>(block, out, x);
        }
      }
    }
  }
};

template <int Taps, bool Horizontal, bool Vertical, int Step>
void install_variant(McKernels& kernels, int width_class) {
  // Variants that would come out the same share one instantiation.
  constexpr int kWidest = Horizontal && Vertical ? kGroup : Horizontal || Vertical ? 2 * kGroup : kMaxPbSize;
  using Entries = McEntryPoints<Interpolator<Horizontal || Vertical ? Taps : 0, Horizontal, Vertical,
                                             (Step < kWidest ? Step : kWidest)>>;
  kernels.to_intermediate[width_class][Vertical][Horizontal] = Entries::to_intermediate;
  kernels.uni[width_class][Vertical][Horizontal] = Entries::uni;
  kernels.uni_weighted[width_class][Vertical][Horizontal] = Entries::uni_weighted;
  kernels.bi[width_class][Vertical][Horizontal] = Entries::bi;
  kernels.bi_weighted[width_class][Vertical][Horizontal] = Entries::bi_weighted;
}

template <int Taps, int WidthClass = 0>
void install(McKernels& kernels) {
  constexpr int kWidth = kMcClassWidths[WidthClass];
  constexpr int kStep = kWidth & -kWidth;
  install_variant<Taps, false, false, kStep>(kernels, WidthClass);
  install_variant<Taps, true, false, kStep>(kernels, WidthClass);
  install_variant<Taps, false, true, kStep>(kernels, WidthClass);
  install_variant<Taps, true, true, kStep>(kernels, WidthClass);
  if constexpr (WidthClass + 1 < kMcWidthClasses) install<Taps, WidthClass + 1>(kernels);
}

}  // namespace

void hevc_dsp_mc_init_avx2(McKernels& luma, McKernels& chroma) {
  install<kLumaTaps>(luma);
  install<kChromaTaps>(chroma);
}

}  // namespace zavo
