// The arithmetic decoding engine (9.3.4.3). It never fails: past its data it decodes zero padding.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zavo {

// A context variable carries all that the next bin needs, which takes a table look-up out of every bin's
// path: rangeTabLps for each quarter of the range in the low 9 bits of four 16-bit fields, (pStateIdx << 1) |
// valMps in the top 7 bits, and the bin that led to this state. It is a type of its own so that stores to it
// cannot alias the engine.
enum class CabacState : uint64_t {};
inline constexpr int kStateIndexShift = 57;
inline constexpr int kLastBinShift = 31;

constexpr int cabac_state_index(CabacState state) {
  return static_cast<int>(static_cast<uint64_t>(state) >> kStateIndexShift);
}

// One machine register. ivlOffset and ivlCurrRange sit in its top 9 bits; below the offset wait the bits
// that come next, so that a refill is rare.
using CabacWord = uintptr_t;
inline constexpr int kCabacWordBits = std::numeric_limits<CabacWord>::digits;
inline constexpr int kCabacScale = kCabacWordBits - 9;

// How many bypass bins one step can decode.
inline constexpr int kBypassRun = 16;

struct CabacDecoder {
  CabacWord low;  // always below range
  const uint8_t* cur;
  CabacWord range;
  int spare_bits;      // fetched, and not yet part of the offset
  const uint8_t* end;  // followed by 2 * sizeof(CabacWord) zero bytes

  // Field by field: a copy of the whole would be wide loads, which stall on the narrow stores before them.
  void take_over(const CabacDecoder& other) {
    low = other.low;
    cur = other.cur;
    range = other.range;
    spare_bits = other.spare_bits;
    end = other.end;
  }
};

struct CabacTables {
  // By state index.
  CabacState after_mps[128];
  CabacState after_lps[128];
  CabacState initial[128];

  uint32_t reciprocal[256];  // by range - 256: 2^kReciprocalBits / range, rounded up
};
inline constexpr int kReciprocalBits = 9 + kBypassRun + 9;  // exact for every dividend that occurs
extern const CabacTables kCabacTables;

void hevc_cabac_init_decoder(CabacDecoder& cabac, const uint8_t* data, const uint8_t* end);

// The first byte that the offset has not touched. After a terminating bin of 1, PCM samples or the next
// substream start there. Beyond `end` once the engine has run out of data.
inline const uint8_t* hevc_cabac_position(const CabacDecoder& cabac) {
  return cabac.cur - cabac.spare_bits / 8;
}

// Fills `low` with whole bytes. Bits of the following byte come along, which is harmless: nothing changes
// them before the next refill puts the same bits in the same place.
[[gnu::always_inline]] inline void cabac_refill(CabacDecoder& cabac) {
  CabacWord word;
  std::memcpy(&word, cabac.cur, sizeof word);
  if constexpr (std::endian::native == std::endian::little) {
    word = static_cast<CabacWord>(sizeof word == 8 ? __builtin_bswap64(word) : __builtin_bswap32(word));
  }
  cabac.low |= word >> (9 + cabac.spare_bits);
  const int bytes = (kCabacScale - cabac.spare_bits) >> 3;
  cabac.spare_bits += 8 * bytes;
  cabac.cur = std::min(cabac.cur + bytes, cabac.end + sizeof word);
}

[[gnu::always_inline]] inline void cabac_renormalise(CabacDecoder& cabac) {
  if (cabac.range == 0) __builtin_unreachable();
  const int shift = std::countl_zero(cabac.range);
  cabac.range <<= shift;
  cabac.low <<= shift;
  cabac.spare_bits -= shift;
  if (cabac.spare_bits < 0) [[unlikely]] {
    cabac_refill(cabac);
  }
}

// Takes the least probable symbol's side if the offset lies beyond cabac.range. Which symbol comes is as good
// as random, so this must not be a branch, and no phrasing in C++ makes sure of conditional moves.
[[gnu::always_inline]] inline void cabac_choose_symbol(CabacDecoder& cabac, CabacWord lps_range,
                                                       CabacState& state, const CabacState& after_lps) {
#ifdef __x86_64__
  CabacWord beyond = cabac.low;
  asm("sub %[range], %[beyond]\n\t"
      "cmovae %[lps_range], %[range]\n\t"
      "cmovae %[beyond], %[low]\n\t"
      "cmovae %[after_lps], %[state]"
      : [beyond] "+&r"(beyond), [range] "+&r"(cabac.range), [low] "+&r"(cabac.low), [state] "+r"(state)
      : [lps_range] "r"(lps_range), [after_lps] "m"(after_lps)
      : "cc");
#else
  const CabacWord is_lps = -CabacWord{cabac.low >= cabac.range};
  cabac.low -= cabac.range & is_lps;
  cabac.range ^= (cabac.range ^ lps_range) & is_lps;
  const CabacState successors[] = {state, after_lps};
  state = successors[is_lps & 1];
#endif
}

[[gnu::always_inline]] inline unsigned hevc_cabac_decode_bin(CabacDecoder& cabac, CabacState& context) {
  const int field = static_cast<int>(cabac.range >> (kCabacScale + 2)) & 48;  // 16 * qRangeIdx
  const CabacWord lps_range = static_cast<CabacWord>(static_cast<uint64_t>(context) >> field) << kCabacScale;
  const size_t index = cabac_state_index(context);
  CabacState next = kCabacTables.after_mps[index];
  cabac.range -= lps_range;
  cabac_choose_symbol(cabac, lps_range, next, kCabacTables.after_lps[index]);
  context = next;
  cabac_renormalise(cabac);
  return static_cast<uint32_t>(next) >> kLastBinShift;
}

// Bypass decoding is long division of the offset by the range, so a run of bins is one quotient. Gives the
// next kBypassRun bins without taking them.
[[gnu::always_inline]] inline uint32_t cabac_peek_bypass(CabacDecoder& cabac) {
  if (cabac.spare_bits < kBypassRun) cabac_refill(cabac);
  const auto dividend = static_cast<uint32_t>(cabac.low >> (kCabacScale - kBypassRun));
  const uint32_t reciprocal = kCabacTables.reciprocal[(cabac.range >> kCabacScale) - 256];
  return static_cast<uint32_t>(uint64_t{dividend} * reciprocal >> kReciprocalBits);
}

// Takes the first `count` of the bins just peeked, and returns them.
[[gnu::always_inline]] inline uint32_t cabac_take_bypass(CabacDecoder& cabac, uint32_t peeked, int count) {
  const uint32_t bins = peeked >> (kBypassRun - count);
  cabac.low = (cabac.low << count) - bins * cabac.range;
  cabac.spare_bits -= count;
  return bins;
}

// 0 to kBypassRun bins, the first most significant.
[[gnu::always_inline]] inline uint32_t hevc_cabac_decode_bypass_bits(CabacDecoder& cabac, int count) {
  return cabac_take_bypass(cabac, cabac_peek_bypass(cabac), count);
}

[[gnu::always_inline]] inline uint32_t hevc_cabac_decode_bypass(CabacDecoder& cabac) {
  return hevc_cabac_decode_bypass_bits(cabac, 1);
}

// The 1 bins that a peeked run starts with.
inline int cabac_leading_ones(uint32_t peeked) { return std::countl_zero(~(peeked << (32 - kBypassRun))); }

// Truncated unary in bypass bins; `max` is at most kBypassRun.
inline int cabac_decode_bypass_unary(CabacDecoder& cabac, int max) {
  const uint32_t peeked = cabac_peek_bypass(cabac);
  const int ones = cabac_leading_ones(peeked);
  cabac_take_bypass(cabac, peeked, std::min(ones + 1, max));
  return std::min(ones, max);
}

// The k-th order Exp-Golomb code (9.3.3.5), whose prefix ends at `max_prefix` ones even without a 0.
// k + max_prefix is at most 32, and the value wraps: only corrupt data gets that far.
inline uint32_t cabac_decode_exp_golomb(CabacDecoder& cabac, int k, int max_prefix) {
  uint32_t value = 0;
  for (const int max_k = k + max_prefix; k < max_k && hevc_cabac_decode_bypass(cabac); ++k) value += 1u << k;
  if (k > kBypassRun) value += hevc_cabac_decode_bypass_bits(cabac, k - kBypassRun) << kBypassRun;
  return value + hevc_cabac_decode_bypass_bits(cabac, std::min(k, kBypassRun));
}

inline bool hevc_cabac_decode_terminate(CabacDecoder& cabac) {
  const CabacWord remaining = cabac.range - (CabacWord{2} << kCabacScale);
  if (cabac.low >= remaining) return true;
  cabac.range = remaining;
  cabac_renormalise(cabac);
  return false;
}

}  // namespace zavo
