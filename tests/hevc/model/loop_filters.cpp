/*
 * Filters a finished picture in place: deblocking of the vertical edges, then of the horizontal
 * ones, then SAO plane by plane. deblock takes a piece of edge four luma samples long, asks
 * may_filter_between and boundary_strength whether to touch it, and lets filter_lines carry the
 * samples to a filter and back. sao_offset follows the same rule at slice and tile borders. CTBs
 * must have their slices before apply_loop_filters runs, as the slice pointers are followed
 * without a test.
 */
#include "hevc/model/loop_filters.h"

#include <cstdlib>

#include "hevc/model/samples.h"

namespace zavo::test::h265 {
namespace {

bool may_filter_between(const Picture& picture, const Ctb& a, const Ctb& b) {
  if (a.tile != b.tile && picture.pps.tiles && !picture.pps.tiles->filter_across) return false;
  // Between two slices the flag of the later one counts, whichever side it is on.
  return a.slice == b.slice || (a.slice->number > b.slice->number ? a : b).slice->filter_across;
}

// Four lines across an edge, from luma position (x, y) on its right or lower side.
struct Edge {
  int p_x() const { return x - vertical; }
  int p_y() const { return y - !vertical; }

  int x, y;
  bool vertical;
};

// Samples 0 to 3 away from the edge, on each side.
struct Line {
  std::array<int, 4> p, q;
};

using Target = std::pair<const Picture*, Mv>;

// Indices are resolved through the slice at (x, y), because one index may name different pictures
// on the two sides of a slice border.
std::vector<Target> targets_at(const Picture& picture, int x, int y) {
  const Motion& motion = picture.block(x, y).motion;
  std::vector<Target> targets;
  for (const int list : {0, 1}) {
    if (motion.uses(list)) {
      targets.emplace_back(picture.slice(x, y).references[list][motion.ref[list]].picture, motion.mv[list]);
    }
  }
  return targets;
}

// 8.7.2.4
int boundary_strength(const Picture& picture, Edge edge) {
  const Block& p = picture.block(edge.p_x(), edge.p_y());
  const Block& q = picture.block(edge.x, edge.y);
  const bool transform_edge = p.transform_block != q.transform_block;
  if (p.intra || q.intra) return transform_edge ? 2 : 0;
  if (transform_edge && (p.has_luma_residual || q.has_luma_residual)) return 1;
  // Vectors are in quarter samples, so a difference of 4 is one whole luma sample.
  const auto close = [](const Target& a, const Target& b) {
    return a.first == b.first && std::abs(a.second.x - b.second.x) < 4 &&
           std::abs(a.second.y - b.second.y) < 4;
  };
  const auto ours = targets_at(picture, edge.x, edge.y);
  const auto theirs = targets_at(picture, edge.p_x(), edge.p_y());
  // The targets may match in order or crosswise: {A, B} against {B, A} fails the first test,
  // passes the second and yields 0. Unequal counts fail both and yield 1. Inside a prediction
  // block both sides have the same motion, so prediction edges need no test of their own.
  return !std::ranges::equal(ours, theirs, close) &&
         !std::equal(ours.rbegin(), ours.rend(), theirs.begin(), theirs.end(), close);
}

// Table 8-12
int beta_for(int q) {
  q = std::min(q, 51);
  // The pieces join without a gap: 28 gives 18, 29 gives 20, and 51 gives the largest value, 64.
  return q < 16 ? 0 : q < 29 ? q - 10 : 2 * q - 38;
}

int tc_for(int q) {
  constexpr int kFrom18[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2,  2,  2,  2,  3,  3,  3,  3,  4,
                             4, 4, 5, 5, 6, 6, 7, 8, 9, 10, 11, 13, 14, 16, 18, 20, 22, 24};
  return q < 18 ? 0 : kFrom18[std::min(q, 53) - 18];
}

int bend(const std::array<int, 4>& side) { return std::abs(side[2] - 2 * side[1] + side[0]); }

std::array<int, 4> filter_strongly(const std::array<int, 4>& p, const std::array<int, 4>& q, int tc) {
  const auto near = [&](int i, int value) { return std::clamp(value, p[i] - 2 * tc, p[i] + 2 * tc); };
  // Flat sides of 10 and 20 with tc 5 become 10, 11, 13, 14 and 16, 18, 19, 20 across the edge.
  return {near(0, (p[2] + 2 * p[1] + 2 * p[0] + 2 * q[0] + q[1] + 4) >> 3),
          near(1, (p[2] + p[1] + p[0] + q[0] + 2) >> 2),
          near(2, (2 * p[3] + 3 * p[2] + p[1] + p[0] + q[0] + 4) >> 3), p[3]};
}

void filter_weakly(std::array<int, 4>& side, int delta, int tc, bool second_sample) {
  if (second_sample) {
    // Has to come before side[0] changes, since it uses the old value.
    side[1] += std::clamp((((side[2] + side[0] + 1) >> 1) - side[1] + delta) >> 1, -(tc / 2), tc / 2);
  }
  side[0] += delta;
}

// 8.7.2.5.3, 8.7.2.5.6 and 8.7.2.5.7
void filter_luma(std::vector<Line>& lines, int beta, int tc) {
  const int p_bend = bend(lines[0].p) + bend(lines[3].p);
  const int q_bend = bend(lines[0].q) + bend(lines[3].q);
  if (p_bend + q_bend >= beta) return;
  const auto flat = [&](const Line& line) {
    const auto& [p, q] = line;
    return 2 * (bend(p) + bend(q)) < beta / 4 && std::abs(p[3] - p[0]) + std::abs(q[0] - q[3]) < beta / 8 &&
           std::abs(p[0] - q[0]) < (5 * tc + 1) / 2;
  };
  const bool strong = flat(lines[0]) && flat(lines[3]);
  const int side_limit = (beta + beta / 2) / 8;
  for (Line& line : lines) {
    auto& [p, q] = line;
    // Flat sides of 10 and 20 give (90 - 30 + 8) >> 4 = 4. The weak filter takes a delta of 10 *
    // tc or more for picture content and leaves it alone.
    const int delta = (9 * (q[0] - p[0]) - 3 * (q[1] - p[1]) + 8) >> 4;
    if (strong) {
      // Both sides are computed before the assignment. As p and q refer into line, storing one
      // first would feed filtered samples to the other.
      line = {filter_strongly(p, q, tc), filter_strongly(q, p, tc)};
    } else if (std::abs(delta) < 10 * tc) {
      filter_weakly(p, std::clamp(delta, -tc, tc), tc, p_bend < side_limit);
      filter_weakly(q, -std::clamp(delta, -tc, tc), tc, q_bend < side_limit);
    }
  }
}

// 8.7.2.5.8
void filter_chroma(std::vector<Line>& lines, int tc) {
  for (auto& [p, q] : lines) {
    const int delta = std::clamp((4 * (q[0] - p[0]) + p[1] - q[1] + 4) >> 3, -tc, tc);
    p[0] += delta;
    q[0] -= delta;
  }
}

template <class Filter>
void filter_lines(Picture& picture, int plane, Edge edge, Filter filter) {
  const Rect area = Rect{edge.x, edge.y, 4, 4}.in_plane(plane);
  const auto sample = [&](int line, int across) -> uint8_t& {
    return picture.planes[plane].at(area.x + (edge.vertical ? across : line),
                                    area.y + (edge.vertical ? line : across));
  };
  std::vector<Line> lines(area.width);
  const Rect all{0, 0, 4, area.width};
  all.for_each([&](int i, int line) {
    lines[line].p[i] = sample(line, -1 - i);
    lines[line].q[i] = sample(line, i);
  });
  filter(lines);
  all.for_each([&](int i, int line) {
    // An unfiltered block keeps its samples, though they still served as input for the other side.
    if (!picture.block(edge.p_x(), edge.p_y()).unfiltered) {
      sample(line, -1 - i) = clip_sample(lines[line].p[i]);
    }
    if (!picture.block(edge.x, edge.y).unfiltered) sample(line, i) = clip_sample(lines[line].q[i]);
  });
}

void deblock(Picture& picture, Edge edge) {
  const int position = edge.vertical ? edge.x : edge.y;
  const Deblocking settings = picture.slice(edge.x, edge.y).deblocking.value_or(picture.pps.deblocking);
  // Position 0 must be ruled out before the p side is looked up, which would lie outside the
  // picture. With edges at least 8 samples apart and four read on either side, edges of one
  // direction share no samples, so their order does not matter.
  if (position == 0 || position % 8 != 0 || !settings.enabled) return;
  if (!may_filter_between(picture, picture.ctb(edge.x, edge.y), picture.ctb(edge.p_x(), edge.p_y()))) return;
  const int strength = boundary_strength(picture, edge);
  if (strength == 0) return;
  const int qp = (picture.block(edge.x, edge.y).qp + picture.block(edge.p_x(), edge.p_y()).qp + 1) >> 1;
  const int tc_offset = 2 * (strength - 1) + 2 * settings.tc_offset_div2;
  filter_lines(picture, 0, edge, [&](auto& lines) {
    filter_luma(lines, beta_for(qp + 2 * settings.beta_offset_div2), tc_for(qp + tc_offset));
  });
  if (strength < 2 || position % 16 != 0) return;
  for (int plane = 1; plane < picture.sps.planes(); ++plane) {
    // Only the picture's chroma offset counts here; add_residual also adds the slice's.
    const int tc = tc_for(chroma_qp(qp + picture.pps.chroma_qp_offset[plane - 1]) + tc_offset);
    filter_lines(picture, plane, edge, [&](auto& lines) { filter_chroma(lines, tc); });
  }
}

// 8.7.3.2
int sao_offset(const Picture& picture, int plane, int x, int y) {
  constexpr Mv kEdgeSteps[] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
  const Plane& samples = picture.planes[plane];
  const int scale = plane ? 2 : 1;
  const Ctb& ctb = picture.ctb(x * scale, y * scale);
  const SaoPlane& sao = ctb.sao[plane];
  if (sao.type == kSaoOff || picture.block(x * scale, y * scale).unfiltered) return 0;
  if (sao.type == kSaoBand) {
    // The mask wraps round: with sao.band 30, a sample of 4 is in band (0 - 30) & 31 = 2.
    const int band = (samples.at(x, y) / 8 - sao.band) & 31;
    return band < 4 ? sao.offsets[band] : 0;
  }
  int shape = 0;
  for (const int direction : {-1, 1}) {
    const int other_x = x + direction * kEdgeSteps[sao.edge_class].x;
    const int other_y = y + direction * kEdgeSteps[sao.edge_class].y;
    if (!samples.contains(other_x, other_y)) return 0;
    if (!may_filter_between(picture, ctb, picture.ctb(other_x * scale, other_y * scale))) return 0;
    shape += std::clamp(samples.at(x, y) - samples.at(other_x, other_y), -1, 1);
  }
  // A shape of -2 is a local minimum and 2 a local maximum; -2, -1, 1 and 2 pick offsets 0 to 3.
  return shape == 0 ? 0 : sao.offsets[shape < 0 ? shape + 2 : shape + 1];
}

}  // namespace

void apply_loop_filters(Picture& picture) {
  const Rect whole{0, 0, picture.sps.width, picture.sps.height};
  for (const bool vertical : {true, false}) {
    whole.for_each([&](int x, int y) { deblock(picture, {x, y, vertical}); }, 4);
  }
  for (int plane = 0; plane < picture.sps.planes(); ++plane) {
    // Offsets go to a copy because SAO compares deblocked samples; in place, a sample would see
    // neighbours that are already changed.
    Plane result = picture.planes[plane];
    whole.in_plane(plane).for_each([&](int x, int y) {
      result.at(x, y) = clip_sample(result.at(x, y) + sao_offset(picture, plane, x, y));
    });
    picture.planes[plane] = result;
  }
}

}  // namespace zavo::test::h265
