// The syntax of reference picture sets (7.3.7, and the long-term part of 7.3.6.1).
#pragma once

#include "codec/bit_reader.h"

namespace zavo {

struct SeqParamSet;

inline constexpr int kMaxRefs = 16;  // of one list
inline constexpr int kMaxRpsEntries = 32;

// Negative deltas come first; each sign is ordered nearest first.
struct ShortTermRps {
  int32_t num_negative_pics;
  int32_t num_delta_pocs;
  int32_t delta_poc[kMaxRpsEntries];
  bool used[kMaxRpsEntries];
};

struct LongTermRps {
  int32_t poc[kMaxRpsEntries];  // the low bits alone, unless msb_present
  bool msb_present[kMaxRpsEntries];
  bool used[kMaxRpsEntries];
  uint8_t count;
};

// Set number `index` of the SPS; one past its last for a set in a slice header.
[[nodiscard]] int hevc_parse_st_rps(BitReader& bits, ShortTermRps& rps, const SeqParamSet& sps, int index);

// `poc` is the current picture's.
[[nodiscard]] int hevc_parse_long_term_refs(BitReader& bits, LongTermRps& rps, const SeqParamSet& sps,
                                            int poc);

}  // namespace zavo
