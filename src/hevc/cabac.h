// The arithmetic decoding engine (9.3.4.3). It never fails: past its data it decodes zero padding.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zavo {

// (pStateIdx << 1) | valMps. A type of its own, since a store to a plain byte could alias the engine and
// would force it out of its registers.
enum class CabacState : uint8_t {};

// One machine register. ivlOffset and ivlCurrRange sit in its top 9 bits; below the offset wait the bits
// that come next, so that a refill is rare.
using CabacWord = uintptr_t;
inline constexpr int kCabacWordBits = std::numeric_limits<CabacWord>::digits;
inline constexpr int kCabacScale = kCabacWordBits - 9;

// How many bypass bins one step can decode.
inline constexpr int kBypassRun = 16;

struct CabacDecoder {
  CabacWord low;  // always below range
  CabacWord range;
  int spare_bits;  // fetched, and not yet part of the offset
  const uint8_t* cur;
  const uint8_t* end;  // followed by 2 * sizeof(CabacWord) zero bytes
};

struct CabacTables {
  uint32_t lps_range[128];        // by state: rangeTabLps for the four quarters of the range, first on top
  CabacState transition[128][2];  // by state, and whether the symbol was the least probable
  uint32_t reciprocal[256];       // by range - 256: 2^kReciprocalBits / range, rounded up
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
  if (cabac.spare_bits < 0) [[unlikely]]
    cabac_refill(cabac);
}

// Which symbol comes is as good as random, so it is chosen by a mask and never by a branch.
[[gnu::always_inline]] inline unsigned hevc_cabac_decode_bin(CabacDecoder& cabac, CabacState& context) {
  const auto state = static_cast<size_t>(context);
  const CabacWord quarters = CabacWord{kCabacTables.lps_range[state]} << (kCabacWordBits - 32);
  const CabacWord lps_range = (quarters << (cabac.range >> (kCabacScale + 3) & 24)) >> (kCabacWordBits - 8)
                                                                                           << kCabacScale;
  const CabacWord mps_range = cabac.range - lps_range;
  const CabacWord mps_mask = -CabacWord{cabac.low < mps_range};
  cabac.low -= mps_range & ~mps_mask;
  cabac.range = lps_range ^ ((lps_range ^ mps_range) & mps_mask);
  context = kCabacTables.transition[state][1 + mps_mask];
  cabac_renormalise(cabac);
  return (state ^ ~mps_mask) & 1;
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
uint32_t cabac_decode_exp_golomb(CabacDecoder& cabac, int k, int max_prefix);

inline bool hevc_cabac_decode_terminate(CabacDecoder& cabac) {
  const CabacWord remaining = cabac.range - (CabacWord{2} << kCabacScale);
  if (cabac.low >= remaining) return true;
  cabac.range = remaining;
  cabac_renormalise(cabac);
  return false;
}

}  // namespace zavo
