/*
 * Finds the motion that merge_idx selects among spatial, temporal, combined and zero candidates.
 * The entry function chooses the area for which the list is built and sets the availability flags
 * that the spatial step reads. The steps then feed one MergeList in a fixed order, which decides
 * what merge_idx means, and stop at the wanted candidate. If they run out first, the zero
 * candidate is computed directly. Finally, bi-prediction is reduced to list 0 for blocks that do
 * not allow it.
 */
#include "hevc/mv_merge.h"

#include <algorithm>
#include <utility>

#include "hevc/mv_temporal.h"
#include "hevc/neighbours.h"
#include "hevc/syntax.h"

namespace zavo {
namespace {

// Each step returns whether the wanted candidate has been reached.
class MergeList {
 public:
  // merge_idx must be below kMaxMergeCandidates. As the steps stop at the first hit, at most
  // merge_idx + 1 candidates are stored.
  MergeList(int merge_idx, PuMotion& result) : wanted_(merge_idx), result_(result) {}

  bool add(const PuMotion& motion) {
    // Writes through to the caller's motion even before the wanted candidate is reached, so a hit
    // needs no further copy and a miss must be overwritten.
    result_ = candidates_[count_] = motion;
    return count_++ == wanted_;
  }
  int count() const { return count_; }
  int missing() const { return wanted_ - count_; }  // before the wanted one
  const PuMotion& operator[](int index) const { return candidates_[index]; }

 private:
  PuMotion candidates_[kMaxMergeCandidates];
  int count_ = 0;
  const int wanted_;
  PuMotion& result_;  // the candidate added last
};

// Start from a zeroed motion: pred_flag is only added to, and comparison by bytes relies on zeros
// in an unused list.
void use_list(PuMotion& motion, int list, Mv mv, int ref_idx, int ref_slot) {
  motion.mv[list] = mv;
  motion.ref_idx[list] = static_cast<int8_t>(ref_idx);
  motion.ref_slot[list] = ref_slot;
  motion.pred_flag |= 1 << list;
}

void copy_list(PuMotion& motion, int list, const PuMotion& from) {
  use_list(motion, list, from.mv[list], from.ref_idx[list], from.ref_slot[list]);
}

bool add_spatial(const HevcDecoder& dec, MergeList& merge, const Block& block, int part_idx) {
  const CtuDecoderState& ctu = dec.ctu;
  const int level = dec.active_pps->log2_parallel_merge_level;
  const auto neighbour = [&](bool available, int x, int y) -> const PuMotion* {
    // True if both positions fall in the same square of 1 << level samples. At level 3, x = 11 and
    // 12 share a square (11 ^ 12 = 7), while 7 and 8 do not (7 ^ 8 = 15).
    const bool same_merge_region = ((x ^ block.x) | (y ^ block.y)) >> level == 0;
    if (!available || same_merge_region) return nullptr;
    const PuMotion& motion = motion_at(dec, x, y);
    return motion.is_inter() ? &motion : nullptr;
  };
  // Compares with certain neighbours, not with the whole list, so equal candidates can remain. An
  // earlier neighbour still counts here if it was itself dropped as a repeat.
  const auto repeats = [](const PuMotion* candidate, const PuMotion* earlier) {
    return earlier && *candidate == *earlier;
  };

  // Merging with the unit's own first block would only undo the split.
  const PartMode mode = part_idx == 1 ? ctu.part_mode : kPart2Nx2N;
  const bool beside_first = mode == kPartNx2N || mode == kPartnLx2N || mode == kPartnRx2N;
  const bool below_first = mode == kPart2NxN || mode == kPart2NxnU || mode == kPart2NxnD;
  const int left = block.x - 1, right = block.x + block.width;
  const int top = block.y - 1, bottom = block.y + block.height;

  const PuMotion* a1 = neighbour(ctu.avail_left && !beside_first, left, bottom - 1);
  if (a1 && merge.add(*a1)) return true;
  const PuMotion* b1 = neighbour(ctu.avail_up && !below_first, right - 1, top);
  if (b1 && !repeats(b1, a1) && merge.add(*b1)) return true;
  const PuMotion* b0 = neighbour(ctu.avail_up_right, right, top);
  if (b0 && !repeats(b0, b1) && merge.add(*b0)) return true;
  const PuMotion* a0 = neighbour(ctu.avail_bottom_left, left, bottom);
  if (a0 && !repeats(a0, a1) && merge.add(*a0)) return true;
  // The corner is a reserve, looked at only if one of the other four gave no candidate.
  const PuMotion* b2 = neighbour(ctu.avail_up_left && merge.count() < 4, left, top);
  return b2 && !repeats(b2, a1) && !repeats(b2, b1) && merge.add(*b2);
}

bool add_temporal(const HevcDecoder& dec, MergeList& merge, const Block& block, int lists) {
  PuMotion motion{};
  for (int list = 0; list < lists; ++list) {
    // The temporal candidate has no coded index and refers to entry 0 of each list.
    const auto mv = hevc_temporal_mv_pred(dec, block, 0, list);
    if (mv) use_list(motion, list, *mv, 0, (*dec.ref_lists)[list].pictures[0]->slot);
  }
  return motion.is_inter() && merge.add(motion);
}

bool add_combined(MergeList& merge) {
  // Table 8-6.
  constexpr uint8_t kPairs[][2] = {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1},
                                   {0, 3}, {3, 0}, {1, 3}, {3, 1}, {2, 3}, {3, 2}};
  // Fixed before the loop, so combined candidates are not combined again. Two candidates give the
  // first 2 pairs, three give 6 and four all 12.
  const int pairs = merge.count() * (merge.count() - 1);
  for (int i = 0; i < pairs; ++i) {
    const PuMotion& l0 = merge[kPairs[i][0]];
    const PuMotion& l1 = merge[kPairs[i][1]];
    // Two equal vectors into one picture would predict the same as a single one, so such a pair is
    // skipped.
    if (!l0.uses(0) || !l1.uses(1) || (l0.ref_slot[0] == l1.ref_slot[1] && l0.mv[0] == l1.mv[1])) continue;
    PuMotion motion{};
    copy_list(motion, 0, l0);
    copy_list(motion, 1, l1);
    if (merge.add(motion)) return true;
  }
  return false;
}

PuMotion zero_candidate(const HevcDecoder& dec, int zero_idx, int lists) {
  const int32_t* counts = dec.slice.num_ref_idx_active;
  // Successive zero candidates step through the references that all lists in use have, then stay
  // at 0. With 2 and 3 active references, zero_idx 0, 1, 2 gives 0, 1, 0.
  const int ref_idx = zero_idx < *std::min_element(counts, counts + lists) ? zero_idx : 0;
  PuMotion motion{};
  for (int list = 0; list < lists; ++list) {
    use_list(motion, list, {}, ref_idx, (*dec.ref_lists)[list].pictures[ref_idx]->slot);
  }
  return motion;
}

template <int Lists>
void merge_candidates(const HevcDecoder& dec, const Block& block, int part_idx, int merge_idx,
                      PuMotion& motion) {
  MergeList merge(merge_idx, motion);
  // The short-circuit keeps later steps from running after a hit, as they would overwrite the
  // result. Combining needs two lists, so P slices skip it.
  const bool found = add_spatial(dec, merge, block, part_idx) || add_temporal(dec, merge, block, Lists) ||
                     (Lists == 2 && add_combined(merge));
  if (!found) motion = zero_candidate(dec, merge.missing(), Lists);
}

constexpr auto hevc_merge_candidates_p = merge_candidates<1>;
constexpr auto hevc_merge_candidates_b = merge_candidates<2>;

}  // namespace

void hevc_luma_mv_merge_mode(HevcDecoder& dec, const Block& block, int part_idx, int merge_idx,
                             PuMotion& motion) {
  const CtuDecoderState& ctu = dec.ctu;
  // The blocks of an 8 x 8 unit then share the list of the undivided unit, so they can be derived
  // independently. Clearing part_idx turns off the exclusion of the first block.
  const bool single_list = dec.active_pps->log2_parallel_merge_level > 2 && ctu.log2_cb_size == 3;
  const Block area = single_list ? Block{ctu.cu_x, ctu.cu_y, 8, 8} : block;
  if (single_list) part_idx = 0;
  hevc_set_neighbour_available(dec, area.x, area.y, area.width, area.height);
  if (dec.slice.slice_type == kSliceP) return hevc_merge_candidates_p(dec, area, part_idx, merge_idx, motion);

  hevc_merge_candidates_b(dec, area, part_idx, merge_idx, motion);
  // Tests the block itself and not the shared area, which would hide that an 8 x 4 or 4 x 8 block
  // is too small.
  if (!allows_bi_prediction(block.width, block.height) && motion.pred_flag == kPredBi) {
    // The exchange clears motion before list 0 is copied back, which leaves the fields of list 1
    // zero, as comparison by bytes requires.
    copy_list(motion, 0, std::exchange(motion, {}));
  }
}

}  // namespace zavo
