/*
 * Predicts a coded motion vector from spatial neighbours, with a temporal vector and zero as
 * fallbacks. One candidate is sought beside the block and one above it, first among vectors to the
 * very same picture, then, under conditions, among those that can be scaled. mvp_flag picks an
 * entry, and later searches are skipped once that entry is settled.
 */
#include "hevc/mv_amvp.h"

#include <span>

#include "hevc/mv_temporal.h"
#include "hevc/neighbours.h"

namespace zavo {
namespace {

// The reference that the vector will point to.
struct Target {
  int list, ref_idx;
};

// A neighbour's vector that already points to the target's picture.
std::optional<Mv> hevc_amvp_candidate(const HevcDecoder& dec, const PuMotion& neighbour, int list,
                                      Target target) {
  // Compares pictures, not indices, since an index means different pictures in different lists or
  // slices. Check uses(list) first: the zero slot of an unused list could pass for a real one.
  if (neighbour.ref_slot[list] != (*dec.ref_lists)[target.list].pictures[target.ref_idx]->slot) {
    return std::nullopt;
  }
  return neighbour.mv[list];
}

// Any vector of a neighbour, as long as both references are short-term or both long-term.
std::optional<Mv> hevc_amvp_candidate_scaled(const HevcDecoder& dec, const PuMotion& neighbour, int list,
                                             Target target) {
  const RefPicList& own_refs = (*dec.ref_lists)[list];
  const RefPicList& target_refs = (*dec.ref_lists)[target.list];
  const bool long_term = target_refs.is_long_term[target.ref_idx];
  if (own_refs.is_long_term[neighbour.ref_idx[list]] != long_term) return std::nullopt;
  if (long_term) return neighbour.mv[list];
  return scale_mv(neighbour.mv[list], int64_t{dec.poc} - own_refs.pocs[neighbour.ref_idx[list]],
                  int64_t{dec.poc} - target_refs.pocs[target.ref_idx]);
}

// Both lists of a neighbour are tried, the target's own first, before the next neighbour. Absent
// and intra neighbours use no list and drop out here.
template <auto Candidate>
std::optional<Mv> first_candidate(const HevcDecoder& dec, std::span<const PuMotion* const> neighbours,
                                  Target target) {
  for (const PuMotion* neighbour : neighbours) {
    for (const int list : {target.list, 1 - target.list}) {
      if (!neighbour->uses(list)) continue;
      if (const auto mv = Candidate(dec, *neighbour, list, target)) return mv;
    }
  }
  return std::nullopt;
}

}  // namespace

Mv hevc_luma_mv_amvp_mode(const HevcDecoder& dec, const Block& block, int list, int ref_idx, int mvp_flag) {
  // Stands in for a missing neighbour, so the arrays below hold no null pointers.
  static constexpr PuMotion kAbsent{};
  const CtuDecoderState& ctu = dec.ctu;
  const Target target = {list, ref_idx};
  const auto neighbour = [&](bool available, int x, int y) {
    return available ? &motion_at(dec, x, y) : &kAbsent;
  };
  const int left = block.x - 1, right = block.x + block.width;
  const int top = block.y - 1, bottom = block.y + block.height;

  const PuMotion* const beside[] = {neighbour(ctu.avail_bottom_left, left, bottom),
                                    neighbour(ctu.avail_left, left, bottom - 1)};
  std::optional<Mv> a = first_candidate<hevc_amvp_candidate>(dec, beside, target);
  if (!a) a = first_candidate<hevc_amvp_candidate_scaled>(dec, beside, target);
  // Already final: a vector found here means that a neighbour beside the block is inter, so the
  // replacement of a further down cannot apply.
  if (a && mvp_flag == 0) return *a;

  const PuMotion* const above[] = {neighbour(ctu.avail_up_right, right, top),
                                   neighbour(ctu.avail_up, right - 1, top),
                                   neighbour(ctu.avail_up_left, left, top)};
  std::optional<Mv> b = first_candidate<hevc_amvp_candidate>(dec, above, target);
  // One spatial candidate may be scaled: the upper one, when there is no motion to the left.
  if (!beside[0]->is_inter() && !beside[1]->is_inter()) {
    // a is empty at this point. The scaled search may find the vector of b again, and the
    // comparison below then drops the repeat.
    a = b;
    b = first_candidate<hevc_amvp_candidate_scaled>(dec, above, target);
  }

  Mv predictors[2] = {};
  int count = 0;
  if (a) predictors[count++] = *a;
  if (b && b != a) predictors[count++] = *b;
  // The temporal search runs only if the wanted entry comes right after the spatial ones. With no
  // spatial candidate and mvp_flag 1, a temporal vector could only be entry 0, so the zero in
  // predictors[1] is returned without a search.
  if (count == mvp_flag) return hevc_temporal_mv_pred(dec, block, ref_idx, list).value_or(Mv{});
  return predictors[mvp_flag];
}

}  // namespace zavo
