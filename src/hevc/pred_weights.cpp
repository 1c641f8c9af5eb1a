/*
 * Reads the explicit weights and offsets of a slice for both lists. Within a list the luma flags
 * of all references come first, then the chroma flags, then the values, so `coded` carries each
 * flag to the later loop where parse_weight uses it.
 */
#include "hevc/pred_weights.h"

#include <algorithm>
#include <span>

#include "hevc/checked_read.h"

namespace zavo {
namespace {

constexpr int kMaxLog2Denom = 7;

int parse_weight(BitReader& bits, PredWeight& entry, int log2_denom, bool chroma) {
  int delta_weight = 0, offset = 0;
  if (entry.coded) {
    const int offset_range = chroma ? 512 : 128;
    ZAVO_TRY(read_se_within(bits, -128, 127, delta_weight));
    ZAVO_TRY(read_se_within(bits, -offset_range, offset_range - 1, offset));
  }
  // An entry without coded values gets 1 << log2_denom, a factor of one: 64 for a denominator of
  // 6.
  const int weight = (1 << log2_denom) + delta_weight;
  // A chroma offset is coded relative to the one that keeps 128 where it is (7-56).
  if (chroma) offset = std::clamp(offset + 128 - (128 * weight >> log2_denom), -128, 127);
  entry.weight = static_cast<int16_t>(weight);
  entry.offset = static_cast<int16_t>(offset);
  return 0;
}

}  // namespace

int hevc_parse_pred_weights(BitReader& bits, PredWeightTable& table, const int32_t num_ref_idx_active[2],
                            bool has_chroma) {
  int luma_denom, delta_chroma_denom = 0;
  ZAVO_TRY(read_ue_up_to(bits, kMaxLog2Denom, luma_denom));
  // The bounds keep the chroma denominator within 0 to 7: after a luma value of 5, the delta may
  // run from -5 to 2.
  if (has_chroma) ZAVO_TRY(read_se_within(bits, -luma_denom, kMaxLog2Denom - luma_denom, delta_chroma_denom));
  table.log2_denom[0] = luma_denom;
  table.log2_denom[1] = table.log2_denom[2] = luma_denom + delta_chroma_denom;

  for (int list = 0; list < 2; ++list) {
    const std::span refs(table.weights[list], num_ref_idx_active[list]);
    for (auto& ref : refs) ref[0].coded = hevc_bitreader_read_bit(bits);
    // One flag covers both chroma components; without chroma no bit is read.
    for (auto& ref : refs) ref[1].coded = ref[2].coded = has_chroma && hevc_bitreader_read_bit(bits);
    for (auto& ref : refs) {
      for (int c_idx = 0; c_idx < 3; ++c_idx) {
        ZAVO_TRY(parse_weight(bits, ref[c_idx], table.log2_denom[c_idx], c_idx > 0));
      }
    }
  }
  return 0;
}

}  // namespace zavo
