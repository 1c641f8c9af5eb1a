/*
 * Derives the motion that a merge or predictor index stands for from blocks already coded.
 * merge_candidate fills a list in a fixed order, spatial, temporal, combined, then zero vectors,
 * and returns the entry asked for; vector_predictor looks left, above and into the collocated
 * picture for two vectors. Both need the slice of the current CTB to be set and earlier blocks to
 * be marked as predicted, since motion_at passes over the others.
 */
#include "hevc/model/motion.h"

#include <cstdlib>
#include <optional>

namespace zavo::test::h265 {
namespace {

using MaybeMotion = std::optional<Motion>;

MaybeMotion motion_at(const Picture& picture, Rect from, int x, int y) {
  const Block* block = picture.neighbour(from, x, y);
  return block && block->predicted && !block->intra ? MaybeMotion(block->motion) : std::nullopt;
}

Mv scale_vector(Mv mv, int has_distance, int wanted_distance) {
  if (has_distance == wanted_distance) return mv;
  const int td = std::clamp(has_distance, -128, 127);
  const int tb = std::clamp(wanted_distance, -128, 127);
  // A factor of 256 means 1. From distance 2 to 1 it is (8192 + 32) >> 6 = 128, and a component of
  // 9 becomes (1152 + 127) >> 8 = 4. The sign is put back afterwards, so -9 becomes -4.
  const int factor = std::clamp((tb * ((16384 + std::abs(td) / 2) / td) + 32) >> 6, -4096, 4095);
  const auto scale = [&](int v) {
    return clip_int16((factor * v < 0 ? -1 : 1) * ((std::abs(factor * v) + 127) >> 8));
  };
  return {scale(mv.x), scale(mv.y)};
}

// Turns a vector from `owner` to `has` into one from `picture` to `wanted`.
std::optional<Mv> retarget(Mv mv, const Picture& owner, Reference has, const Picture& picture,
                           Reference wanted) {
  // Distance in time means nothing for a long-term reference, so its vector is passed on unscaled
  // and never exchanged for a short-term one.
  if (has.long_term != wanted.long_term) return {};
  if (has.long_term) return mv;
  return scale_vector(mv, owner.poc - has.picture->poc, picture.poc - wanted.picture->poc);
}

// 8.5.3.2.9
std::optional<Mv> collocated_vector(const Picture& picture, const SliceState& slice, int x, int y, int list,
                                    int ref) {
  const Picture& collocated = *slice.references[slice.collocated_list].at(slice.collocated_index).picture;
  // Reads motion at one point per 16x16 area: (37, 20) takes the block at (32, 16).
  x &= ~15;
  y &= ~15;
  const Block& block = collocated.block(x, y);
  if (block.intra) return {};
  const auto later = [&](Reference reference) { return reference.picture->poc > picture.poc; };
  const bool looks_ahead =
      std::ranges::any_of(slice.references[0], later) || std::ranges::any_of(slice.references[1], later);
  // If no reference is later than this picture, the wanted list is read, otherwise the one
  // opposite the list that holds the collocated picture. A block without that list falls back to
  // its other one.
  int source = looks_ahead ? 1 - slice.collocated_list : list;
  if (!block.motion.uses(source)) source = 1 - source;
  // The index belongs to the slice that coded the collocated block, so it is looked up there and
  // not in the current slice.
  return retarget(block.motion.mv[source], collocated,
                  collocated.slice(x, y).references[source][block.motion.ref[source]], picture,
                  slice.references[list][ref]);
}

// 8.5.3.2.8
std::optional<Mv> temporal_vector(const Picture& picture, Rect area, int list, int ref) {
  if (!picture.sps.temporal_mvp) return {};
  const SliceState& slice = picture.slice(area.x, area.y);
  const int right = area.x + area.width;
  const int bottom = area.y + area.height;
  // The block below right must lie in the same CTB row: with CTBs of 16, an area at y 8 of height
  // 8 has its bottom at 16 and goes on to the centre.
  if (picture.planes[0].contains(right, bottom) &&
      bottom >> picture.sps.log2_ctb == area.y >> picture.sps.log2_ctb) {
    if (const auto mv = collocated_vector(picture, slice, right, bottom, list, ref)) return mv;
  }
  return collocated_vector(picture, slice, area.x + area.width / 2, area.y + area.height / 2, list, ref);
}

// 8.5.3.2.3
std::vector<Motion> spatial_candidates(const Picture& picture, Rect coding_block, Rect area) {
  const int level = picture.pps.log2_merge_level;
  const auto at = [&](int dx, int dy) {
    const int x = area.x + dx;
    const int y = area.y + dy;
    // Positions in the same merge region count as absent, so that blocks of a region do not depend
    // on each other.
    const bool same_region = x >> level == area.x >> level && y >> level == area.y >> level;
    return same_region ? std::nullopt : motion_at(picture, area, x, y);
  };
  // The second of two partitions skips the first, as merging with it would amount to an undivided
  // block.
  const bool right_of_two = area.x > coding_block.x && area.height == coding_block.height;
  const bool lower_of_two = area.y > coding_block.y && area.width == coding_block.width;
  const MaybeMotion a1 = right_of_two ? std::nullopt : at(-1, area.height - 1);
  const MaybeMotion b1 = lower_of_two ? std::nullopt : at(area.width - 1, -1);
  std::vector<Motion> candidates;
  const auto add = [&](const MaybeMotion& motion, const MaybeMotion& rival, const MaybeMotion& other_rival) {
    // Only the given rivals are compared, so equal candidates can remain; an empty rival never
    // equals a motion. The limit of four can only stop the last call, for the corner.
    if (motion && motion != rival && motion != other_rival && candidates.size() < 4) {
      candidates.push_back(*motion);
    }
  };
  add(a1, {}, {});
  add(b1, a1, {});
  add(at(area.width, -1), b1, {});
  add(at(-1, area.height), a1, {});
  add(at(-1, -1), a1, b1);
  return candidates;
}

void add_temporal_candidate(const Picture& picture, Rect area, std::vector<Motion>& candidates) {
  Motion motion;
  for (int list = 0; list < picture.slice(area.x, area.y).lists(); ++list) {
    if (const auto mv = temporal_vector(picture, area, list, 0)) {
      motion.ref[list] = 0;
      motion.mv[list] = *mv;
    }
  }
  if (motion != Motion{}) candidates.push_back(motion);
}

// 8.5.3.2.4
void add_combined_candidates(const SliceState& slice, std::vector<Motion>& candidates) {
  // Takes copies, because push_back may move the storage and leave references into candidates
  // dangling.
  const auto combine = [&](Motion first, Motion second) {
    if (!first.uses(0) || !second.uses(1)) return;
    if (slice.references[0][first.ref[0]].picture != slice.references[1][second.ref[1]].picture ||
        first.mv[0] != second.mv[1]) {
      candidates.push_back({{first.ref[0], second.ref[1]}, {first.mv[0], second.mv[1]}});
    }
  };
  // Fixed before the loops, which append to the list, so that combined candidates are not combined
  // again.
  const size_t originals = candidates.size();
  for (size_t high = 1; high < originals; ++high) {
    for (size_t low = 0; low < high; ++low) {
      combine(candidates[low], candidates[high]);
      combine(candidates[high], candidates[low]);
    }
  }
}

}  // namespace

// Later candidates never displace earlier ones, so the list need not be cut to its length.
Motion merge_candidate(const Picture& picture, Rect coding_block, Rect area, int index) {
  const SliceState& slice = picture.slice(area.x, area.y);
  // Above level 2, the partitions of an 8x8 coding block share the candidates of the whole block.
  const Rect merged = picture.pps.log2_merge_level > 2 && coding_block.width == 8 ? coding_block : area;
  std::vector<Motion> candidates = spatial_candidates(picture, coding_block, merged);
  add_temporal_candidate(picture, merged, candidates);
  add_combined_candidates(slice, candidates);
  const int refs = slice.type == kB ? std::min(slice.refs[0], slice.refs[1]) : slice.refs[0];
  // Zero vectors go through the references in turn, then stay at index 0: two references give 0,
  // 1, 0, 0.
  for (int zeros = 0; std::ssize(candidates) <= index; ++zeros) {
    const int ref = zeros < refs ? zeros : 0;
    candidates.push_back({.ref = {ref, slice.type == kB ? ref : -1}});
  }
  const Motion& motion = candidates[index];
  // Blocks of 8x4 and 4x8 may not use two lists, so list 1 is dropped.
  if (area.width + area.height == 12 && motion.uses(0)) return {{motion.ref[0], -1}, {motion.mv[0], Mv{}}};
  return motion;
}

// 8.5.3.2.6 and 8.5.3.2.7
Mv vector_predictor(const Picture& picture, Rect area, int list, int ref, int index) {
  const SliceState& slice = picture.slice(area.x, area.y);
  const Reference wanted = slice.references[list].at(ref);
  const auto at = [&](int dx, int dy) { return motion_at(picture, area, area.x + dx, area.y + dy); };
  const auto search = [&](const std::vector<MaybeMotion>& neighbours, bool any_picture) -> std::optional<Mv> {
    for (const MaybeMotion& motion : neighbours) {
      for (const int source : {list, 1 - list}) {
        if (!motion || !motion->uses(source)) continue;
        // The neighbour's index fits this slice's lists because Picture::neighbour returns only
        // blocks of the same slice.
        const Reference has = slice.references[source][motion->ref[source]];
        if (!any_picture && has.picture != wanted.picture) continue;
        if (const auto mv = retarget(motion->mv[source], picture, has, picture, wanted)) return mv;
      }
    }
    return {};
  };
  const std::vector left = {at(-1, area.height), at(-1, area.height - 1)};
  const std::vector above = {at(area.width, -1), at(area.width - 1, -1), at(-1, -1)};
  std::optional<Mv> a = search(left, false);
  std::optional<Mv> b = search(above, false);
  if (!a) a = search(left, true);
  // With no inter neighbour on the left, the vector from above takes that place, and only then may
  // the search above return a scaled one.
  if (!left[0] && !left[1]) {
    a = b;
    b = search(above, true);
  }
  std::vector<Mv> predictors;
  if (a) predictors.push_back(*a);
  if (b && b != a) predictors.push_back(*b);
  if (const auto mv = temporal_vector(picture, area, list, ref)) predictors.push_back(*mv);
  // Cuts off the temporal vector if there are two already, or fills up with zero vectors, so that
  // index 0 and 1 are both valid.
  predictors.resize(2);
  return predictors[index];
}

}  // namespace zavo::test::h265
