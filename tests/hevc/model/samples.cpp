/*
 * Computes the samples of a block: predict_intra from the border around it, predict_inter from
 * reference pictures, and add_residual the contribution of a single level. Areas come in luma
 * samples and are halved for chroma. Prediction overwrites the picture and add_residual adds to
 * what stands there, so prediction has to come first. The slice, and for the residual the block's
 * intra flag, must be set by then.
 */
#include "hevc/model/samples.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace zavo::test::h265 {
namespace {

int log2_of(int size) { return std::countr_zero(static_cast<unsigned>(size)); }

// The neighbours of an intra block in one line: up its left side, round the corner, along its top.
struct Border {
  // An argument of -1 is the corner for both, at index 2 * size; the last valid one is 2 * size -
  // 1.
  int left(int y) const { return samples.at(2 * size - 1 - y); }
  int top(int x) const { return samples.at(2 * size + 1 + x); }

  int size;
  std::vector<int> samples;
};

// 8.4.4.2.2
Border gather_border(const Picture& picture, int plane, Rect area) {
  const Rect block = area.in_plane(plane);
  const int scale = plane ? 2 : 1;
  Border border{block.width, {}};
  std::optional<int> last;
  for (int i = -2 * block.width; i <= 2 * block.width; ++i) {
    const int x = block.x - 1 + std::max(i, 0);
    const int y = block.y - 1 + std::max(-i, 0);
    const Block* source = picture.neighbour(area, x * scale, y * scale);
    if (source && source->predicted && (source->intra || !picture.pps.constrained_intra)) {
      // The first usable sample also fills the entries before it, and later gaps repeat the last
      // one found. With none at all the border is 128.
      if (!last) std::ranges::fill(border.samples, picture.planes[plane].at(x, y));
      last = picture.planes[plane].at(x, y);
    }
    border.samples.push_back(last.value_or(128));
  }
  return border;
}

// 8.4.4.2.3
Border smooth(const Border& border, int mode, bool strong_allowed) {
  const int n = border.size;
  const int distance = std::min(std::abs(mode - kIntraVertical), std::abs(mode - kIntraHorizontal));
  // Planar is mode 0, at distance 10, and so is smoothed from size 8 up.
  if (mode == kIntraDc || n == 4 || distance <= (n == 8 ? 7 : n == 16 ? 1 : 0)) return border;
  const std::vector<int>& p = border.samples;
  const auto straight = [&](int from) { return std::abs(p[from] + p[from + 2 * n] - 2 * p[from + n]) < 8; };
  const bool strong = strong_allowed && n == 32 && straight(0) && straight(2 * n);
  Border smoothed = border;
  for (int i = 1; i < 4 * n; ++i) {
    // For size 32, entries 0, 64 and 128 are the ends of the two arms, and the strong filter draws
    // a straight line between them: entry 16 becomes (48 * p[0] + 16 * p[64] + 32) >> 6.
    const int from = i / 64 * 64;
    smoothed.samples[i] = strong ? ((64 - i % 64) * p[from] + i % 64 * p[from + 64] + 32) >> 6
                                 : (p[i - 1] + 2 * p[i] + p[i + 1] + 2) >> 2;
  }
  return smoothed;
}

int planar_sample(const Border& p, int x, int y) {
  const int n = p.size;
  return ((n - 1 - x) * p.left(y) + (x + 1) * p.top(n) + (n - 1 - y) * p.top(x) + (y + 1) * p.left(n) + n) /
         (2 * n);
}

int dc_sample(const Border& p, int x, int y, bool filter_edges) {
  int sum = p.size;
  for (int i = 0; i < p.size; ++i) sum += p.left(i) + p.top(i);
  const int dc = sum / (2 * p.size);
  if (!filter_edges) return dc;
  // Away from the first row and column the terms add up to 4 * dc, so dc comes back unchanged.
  return ((x == 0 ? p.left(y) : dc) + 2 * dc + (y == 0 ? p.top(x) : dc) + 2) >> 2;
}

int angular_sample(const Border& p, int x, int y, int mode, bool filter_edges) {
  constexpr int kAngles[] = {0, 2, 5, 9, 13, 17, 21, 26, 32};
  const bool vertical = mode >= 18;
  const int steps = vertical ? mode - kIntraVertical : kIntraHorizontal - mode;
  const int angle = steps < 0 ? -kAngles[-steps] : kAngles[steps];
  // Horizontal modes are vertical ones with the axes exchanged, so the rest is written for
  // vertical.
  if (!vertical) std::swap(x, y);
  const auto ahead = [&](int i) { return vertical ? p.top(i) : p.left(i); };
  const auto aside = [&](int i) { return vertical ? p.left(i) : p.top(i); };
  if (angle == 0 && x == 0 && filter_edges) return clip_sample(ahead(0) + ((aside(y) - aside(-1)) >> 1));
  // Entry 0 is the corner, and negative entries are projected onto the other side: at angle -26
  // the factor is -315, and entry -2 reads aside(1), from (630 + 128) >> 8 = 2. Angle 0 gives no
  // negative entry, so nothing is divided by zero.
  const auto ref = [&](int i) {
    return i >= 0 ? ahead(i - 1)
                  : aside(-1 + ((i * static_cast<int>(std::lround(8192.0 / angle)) + 128) >> 8));
  };
  const int index = x + ((y + 1) * angle >> 5) + 1;
  const int fraction = (y + 1) * angle & 31;
  // At fraction 0 the next entry must not be read: in mode 34 the last index is already the end of
  // the border.
  return fraction ? ((32 - fraction) * ref(index) + fraction * ref(index + 1) + 16) >> 5 : ref(index);
}

// 8.5.3.3.3. The whole-sample filter is a tap of 64, so one formula serves all four cases.
int interpolate(const Plane& source, bool chroma, int x, int y, Mv mv) {
  constexpr int kLumaTaps[4][8] = {{0, 0, 0, 64, 0, 0, 0, 0},
                                   {-1, 4, -10, 58, 17, -5, 1, 0},
                                   {-1, 4, -11, 40, 40, -11, 4, -1},
                                   {0, 1, -5, 17, 58, -10, 4, -1}};
  constexpr int kChromaTaps[8][4] = {{0, 64, 0, 0},    {-2, 58, 10, -2}, {-4, 54, 16, -2}, {-6, 46, 28, -4},
                                     {-4, 36, 36, -4}, {-4, 28, 46, -6}, {-2, 16, 54, -4}, {-2, 10, 58, -2}};
  const int taps = chroma ? 4 : 8;
  const auto weight = [&](int vector, int i) {
    // The low bits are the fraction for negative vectors too: -3 quarters is -1 whole and 1
    // quarter.
    return chroma ? kChromaTaps[vector & 7][i] : kLumaTaps[vector & 3][i];
  };
  const auto place = [&](int origin, int vector, int i, int size) {
    return std::clamp(origin + (vector >> (chroma ? 3 : 2)) + i + 1 - taps / 2, 0, size - 1);
  };
  int sum = 0;
  Rect{0, 0, taps, taps}.for_each([&](int i, int j) {
    if (const int product = weight(mv.x, i) * weight(mv.y, j)) {
      sum += product * source.at(place(x, mv.x, i, source.width), place(y, mv.y, j, source.height));
    }
  });
  // The result is 64 times the sample scale, which the 6 in predict_inter's shift takes out again.
  return sum >> 6;
}

struct Scale {
  int weight;
  int offset;
};

// 7.4.7.3
Scale scale_of(const WeightTable& table, int list, int ref, int plane) {
  const int shift = table.log2_denominator[plane > 0];
  const Weight coded = ref < std::ssize(table.lists[list]) ? table.lists[list][ref][plane] : Weight{};
  const int weight = (1 << shift) + coded.delta;
  // Chroma offsets are coded relative to the one that keeps 128 in place: with shift 6 and weight
  // 74, a coded 0 gives 128 - 148 = -20.
  return {weight, plane ? std::clamp(128 + coded.offset - (128 * weight >> shift), -128, 127) : coded.offset};
}

}  // namespace

void predict_intra(Picture& picture, int plane, Rect area, int mode) {
  Border border = gather_border(picture, plane, area);
  if (plane == 0) border = smooth(border, mode, picture.sps.strong_intra_smoothing);
  const bool filter_edges = plane == 0 && border.size < 32;
  const Rect block = area.in_plane(plane);
  Rect{0, 0, block.width, block.height}.for_each([&](int x, int y) {
    picture.planes[plane].at(block.x + x, block.y + y) =
        mode == kIntraPlanar ? planar_sample(border, x, y)
        : mode == kIntraDc   ? dc_sample(border, x, y, filter_edges)
                             : angular_sample(border, x, y, mode, filter_edges);
  });
}

// 8.5.3.3.4.3, of which default weighting is the case with an empty table.
void predict_inter(Picture& picture, Rect area, const Motion& motion) {
  const SliceState& slice = picture.slice(area.x, area.y);
  for (int plane = 0; plane < picture.sps.planes(); ++plane) {
    const int shift = slice.weights.log2_denominator[plane > 0] + 6;
    area.in_plane(plane).for_each([&](int x, int y) {
      int64_t sum = 0;
      int64_t offset = 0;
      for (const int list : {0, 1}) {
        if (!motion.uses(list)) continue;
        const Plane& source = slice.references[list].at(motion.ref[list]).picture->planes[plane];
        const Scale scale = scale_of(slice.weights, list, motion.ref[list], plane);
        sum += int64_t{interpolate(source, plane > 0, x, y, motion.mv[list])} * scale.weight;
        offset += scale.offset;
      }
      // Two lists are rounded once, after adding: samples 100 and 101 with weights of 1 give (6400
      // + 6464 + 64) >> 7 = 101.
      picture.planes[plane].at(x, y) =
          clip_sample(motion.uses(0) && motion.uses(1) ? (sum + ((offset + 1) << shift)) >> (shift + 1)
                                                       : ((sum + (1 << (shift - 1))) >> shift) + offset);
    });
  }
}

int chroma_qp(int index) {
  constexpr int kFrom30[] = {29, 30, 31, 32, 33, 33, 34, 34, 35, 35, 36, 36, 37, 37};
  return index < 30 ? index : index > 43 ? index - 6 : kFrom30[index - 30];
}

// 8.6.2 to 8.6.4
void add_residual(Picture& picture, int plane, Rect area, int64_t level, int luma_qp, bool bypass) {
  constexpr int kLevelScale[] = {40, 45, 51, 57, 64, 72};
  constexpr int kFirstSine[] = {29, 55, 74, 84};
  int qp = luma_qp;
  if (plane > 0) {
    qp += picture.pps.chroma_qp_offset[plane - 1] + picture.slice(area.x, area.y).chroma_qp_offset[plane - 1];
    qp = chroma_qp(std::clamp(qp, 0, 57));
  }
  const Rect block = area.in_plane(plane);
  const int shift = log2_of(block.width) + 3;
  // The step doubles every 6 QP. Level 10 at QP 28 in a 4x4 block gives 10 * 16 * 64 << 4 =
  // 163840, a coefficient of 5120 and, with the flat basis, 40 on each sample. High levels and QPs
  // need more than 32 bits.
  const int64_t scaled = int64_t{clip_int16(level)} * 16 * kLevelScale[qp % 6] << qp / 6;
  const int coefficient = clip_int16((scaled + (1 << (shift - 1))) >> shift);
  const bool sine = plane == 0 && block.width == 4 && picture.block(area.x, area.y).intra;
  const auto basis = [&](int i) { return sine ? kFirstSine[i] : 64; };
  Rect{0, 0, block.width, block.height}.for_each([&](int x, int y) {
    // The level is the block's first coefficient, so one basis function per direction is enough.
    // The first step yields at most 84 * 32768 / 128 = 21504 in magnitude and needs no clamp to 16
    // bits.
    const int transformed = (basis(x) * ((basis(y) * coefficient + 64) >> 7) + 2048) >> 12;
    uint8_t& sample = picture.planes[plane].at(block.x + x, block.y + y);
    // With bypass the level is no coefficient but the residual of the top left sample, and the
    // others stay as predicted.
    sample = clip_sample(sample + (!bypass ? transformed : x + y == 0 ? level : 0));
  });
}

}  // namespace zavo::test::h265
