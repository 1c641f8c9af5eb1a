/*
 * Parses the short-term and long-term reference picture sets. A short-term set is either predicted
 * from an earlier set of the SPS or sent as steps, and in both cases insert_in_order builds the
 * sorted result. A long-term entry comes from the SPS candidates or from the bits themselves, and
 * becomes a full POC only if its MSBs are sent.
 */
#include "hevc/rps.h"

#include <algorithm>

#include "hevc/checked_read.h"
#include "hevc/sps.h"

namespace zavo {
namespace {

constexpr int kMaxDeltaPocMinus1 = (1 << 15) - 1;

// Negative deltas come first, and within each sign the one nearest to the current picture: -1, -3,
// 2, 5.
constexpr bool comes_before(int a, int b) { return a < 0 ? b > 0 || a > b : a < b; }

int insert_in_order(ShortTermRps& rps, int delta_poc, bool used) {
  if (rps.num_delta_pocs == kMaxRpsEntries) return kErrInvalidData;
  int at = rps.num_delta_pocs++;
  // Insertion sort from the end. Equal deltas do not pass each other, so a duplicate is kept,
  // after the earlier one.
  for (; at > 0 && comes_before(delta_poc, rps.delta_poc[at - 1]); --at) {
    rps.delta_poc[at] = rps.delta_poc[at - 1];
    rps.used[at] = rps.used[at - 1];
  }
  rps.delta_poc[at] = delta_poc;
  rps.used[at] = used;
  rps.num_negative_pics += delta_poc < 0;
  return 0;
}

int parse_predicted_set(BitReader& bits, ShortTermRps& rps, const ShortTermRps& ref) {
  const int sign = hevc_bitreader_read_bit(bits) ? -1 : 1;
  int abs_delta_rps_minus1;
  ZAVO_TRY(read_ue_up_to(bits, kMaxDeltaPocMinus1, abs_delta_rps_minus1));
  // Runs one step past the entries of `ref`: the extra step stands for the picture that `ref`
  // belonged to, at delta 0. With a shift of -1, a reference set of -1 and 2 can give -2, 1 and
  // -1, which are stored as -1, -2, 1.
  for (int i = 0; i <= ref.num_delta_pocs; ++i) {
    const bool used = hevc_bitreader_read_bit(bits);
    // The second flag is in the stream only if the first is 0; a used picture is always kept.
    const bool use_delta = used || hevc_bitreader_read_bit(bits);
    const int delta_poc = sign * (abs_delta_rps_minus1 + 1) + (i < ref.num_delta_pocs ? ref.delta_poc[i] : 0);
    // A delta of 0 is the current picture, which belongs to neither sign (7.4.8).
    if (use_delta && delta_poc != 0) ZAVO_TRY(insert_in_order(rps, delta_poc, used));
  }
  return 0;
}

int parse_explicit_deltas(BitReader& bits, ShortTermRps& rps, int count, int sign) {
  for (int i = 0, delta_poc = 0; i < count; ++i) {
    int step_minus1;
    ZAVO_TRY(read_ue_up_to(bits, kMaxDeltaPocMinus1, step_minus1));
    // Each step counts from the previous picture: coded values 0 and 1 with a negative sign give
    // -1 and -3.
    delta_poc += sign * (step_minus1 + 1);
    ZAVO_TRY(insert_in_order(rps, delta_poc, hevc_bitreader_read_bit(bits)));
  }
  return 0;
}

}  // namespace

int hevc_parse_st_rps(BitReader& bits, ShortTermRps& rps, const SeqParamSet& sps, int index) {
  rps.num_negative_pics = rps.num_delta_pocs = 0;
  if (index > 0 && hevc_bitreader_read_bit(bits)) {
    int delta_idx_minus1 = 0;
    // Only the set that follows those of the SPS can choose its reference; the others use the one
    // just before them. The bound keeps the index at 0 or above.
    if (index == sps.num_short_term_ref_pic_sets) ZAVO_TRY(read_ue_up_to(bits, index - 1, delta_idx_minus1));
    return parse_predicted_set(bits, rps, sps.st_rps[index - 1 - delta_idx_minus1]);
  }
  int num_negative_pics, num_positive_pics;
  ZAVO_TRY(read_ue_up_to(bits, kMaxRefs - 1, num_negative_pics));
  ZAVO_TRY(read_ue_up_to(bits, kMaxRefs - 1, num_positive_pics));
  ZAVO_TRY(parse_explicit_deltas(bits, rps, num_negative_pics, -1));
  return parse_explicit_deltas(bits, rps, num_positive_pics, 1);
}

int hevc_parse_long_term_refs(BitReader& bits, LongTermRps& rps, const SeqParamSet& sps, int poc) {
  rps.count = 0;
  if (!sps.long_term_ref_pics_present) return 0;

  const int candidates = sps.num_long_term_ref_pics_sps;
  int num_long_term_sps = 0, num_long_term_pics;
  if (candidates > 0) ZAVO_TRY(read_ue_up_to(bits, candidates, num_long_term_sps));
  // The limit leaves room for the SPS entries, so the two counts together stay within
  // kMaxRpsEntries.
  ZAVO_TRY(read_ue_up_to(bits, kMaxRpsEntries - num_long_term_sps, num_long_term_pics));

  const int max_lsb = 1 << sps.log2_max_poc_lsb;
  int64_t msb_cycle = 0;
  for (int i = 0; i < num_long_term_sps + num_long_term_pics; ++i) {
    if (i < num_long_term_sps) {
      int lt_idx_sps;
      ZAVO_TRY(read_index_below(bits, candidates, lt_idx_sps));
      rps.poc[i] = sps.lt_ref_pic_poc_lsb_sps[lt_idx_sps];
      rps.used[i] = sps.used_by_curr_pic_lt_sps[lt_idx_sps];
    } else {
      rps.poc[i] = hevc_bitreader_read_bits(bits, sps.log2_max_poc_lsb);
      rps.used[i] = hevc_bitreader_read_bit(bits);
    }
    // The sum restarts here whether or not this entry has a cycle of its own (7-52).
    if (i == num_long_term_sps) msb_cycle = 0;
    rps.msb_present[i] = hevc_bitreader_read_bit(bits);
    if (rps.msb_present[i]) {
      // The cycles are coded as differences, so they add up from entry to entry.
      msb_cycle += hevc_bitreader_read_ue_long(bits);
      // With a POC of 70, 16 LSB values, a cycle of 1 and an LSB of 3, this is 64 - 16 + 3 = 51.
      const int64_t full_poc = (poc & -max_lsb) - msb_cycle * max_lsb + rps.poc[i];
      if (!in_range(full_poc, INT32_MIN, INT32_MAX)) return kErrInvalidData;
      rps.poc[i] = static_cast<int32_t>(full_poc);
    }
  }
  // Set last, so after a failure the set counts as empty.
  rps.count = num_long_term_sps + num_long_term_pics;
  return 0;
}

}  // namespace zavo
