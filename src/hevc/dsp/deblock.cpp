// The eight lines of a call are filtered at once, one to a lane. A line that must not change gets a clipping
// bound of zero, so that the only branches skip work that no line needs.
#include "hevc/dsp/deblock.h"

#include "hevc/dsp/lanes.h"

namespace zavo {
namespace {

using namespace lanes;

constexpr int kLines = 8;
constexpr int kCacheLine = 64;

// The samples on one side of the edge, by their distance from it.
using Side = std::array<I16, 4>;

// Doubles each value twice, so that lanes 0 to 3 hold `first` and lanes 4 to 7 `second`. Both must
// fit in 16 bits and be non-negative: the sign bits of a negative `first` would overwrite
// `second`.
I16 per_segment(int first, int second) {
  const I16 both = as<I16>(U32{static_cast<uint32_t>(first | second << 16)});
  const U32 pairs = as<U32>(interleave_low(both, both));
  return as<I16>(interleave_low(pairs, pairs));
}

// A true comparison sets all bits of a lane, so the result is a mask that keeps a bound or delta
// where the flag is zero and clears it elsewhere.
I16 writable(const uint8_t kept[2]) { return per_segment(kept[0], kept[1]) == 0; }

// Decisions rest on the first and the last line of each segment.
I16 first_line(I16 v) { return __builtin_shufflevector(v, v, 0, 0, 0, 0, 4, 4, 4, 4); }
I16 last_line(I16 v) { return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7); }

// ---- Reaching the samples ----

struct HorizontalEdge {
  uint8_t* pix;
  ptrdiff_t stride;

  template <int Depth>
  void read(Side& p, Side& q) const {
    for (int i = 0; i < Depth; ++i) {
      p[i] = widen_low(load_first<kLines>(pix - (i + 1) * stride));
      q[i] = widen_low(load_first<kLines>(pix + i * stride));
    }
  }

  template <int Depth>
  void write(const Side& p, const Side& q) const {
    // The row step lets one store reach both sides: for i = 2 it starts at row -3 and moves 5 rows
    // on, to row 2.
    for (int i = 0; i < Depth; ++i) {
      store_rows<kLines>(pix - (i + 1) * stride, (2 * i + 1) * stride, 0, narrow(p[i], q[i]));
    }
  }
};

struct VerticalEdge {
  uint8_t* pix;
  ptrdiff_t stride;

  template <int Depth>
  void read(Side& p, Side& q) const {
    // Vertical edges come first and find the samples cold, in too many rows for the processor to foresee.
    for (int line = 0; line < kLines; ++line) __builtin_prefetch(pix + line * stride + kCacheLine);
    Block<U8, kLines> rows;
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = load_rows<kLines>(pix - 4, stride, i);
    // Each transposed vector holds two columns, counted from pix - 4: p3 and p2 in columns[0], p1
    // and p0 in columns[1]. Since p counts away from the edge, its halves are taken in reverse.
    const auto columns = transpose<kLines>(rows);
    p = {widen_high(columns[1]), widen_low(columns[1]), widen_high(columns[0]), widen_low(columns[0])};
    q = {widen_low(columns[2]), widen_high(columns[2]), widen_low(columns[3]), widen_high(columns[3])};
  }

  // Neighbouring samples are joined into ever longer runs, until each run is a line.
  template <int Depth>
  void write(const Side& p, const Side& q) const {
    // The left sample becomes the low byte and so the lower address. It must not exceed 255, or it
    // would spill into its neighbour.
    const auto join = [](I16 left, I16 right) { return as<U16>(left) | as<U16>(right) << 8; };
    const U16 inner_p = join(p[1], p[0]);
    const U16 inner_q = join(q[0], q[1]);
    // Four bytes a line, p1 p0 q0 q1, are enough here; at Depth 1 the outer two go back as they
    // were read.
    if constexpr (Depth <= 2) {
      store_rows<4>(pix - 2, stride, 0, as<U8>(interleave_low(inner_p, inner_q)));
      store_rows<4>(pix - 2, stride, 1, as<U8>(interleave_high(inner_p, inner_q)));
    } else {
      const U16 outer_p = join(p[3], p[2]);
      const U16 outer_q = join(q[2], q[3]);
      // A vector holds two whole lines, p3 to q3, so a segment takes two indices. Both outermost
      // samples are stored too and must therefore be valid in p and q.
      const auto write_segment = [&](int index, U16 p_runs, U16 q_runs) {
        store_rows<kLines>(pix - 4, stride, index, as<U8>(interleave_low(as<U32>(p_runs), as<U32>(q_runs))));
        store_rows<kLines>(pix - 4, stride, index + 1,
                           as<U8>(interleave_high(as<U32>(p_runs), as<U32>(q_runs))));
      };
      write_segment(0, interleave_low(outer_p, inner_p), interleave_low(inner_q, outer_q));
      write_segment(2, interleave_high(outer_p, inner_p), interleave_high(inner_q, outer_q));
    }
  }
};

// ---- Luma ----

I16 curvature(const Side& s) { return abs(s[2] - s[1] - s[1] + s[0]); }

// dSam (8.7.2.5.6), for both deciding lines.
I16 wants_strong_filter(const Side& p, const Side& q, I16 curvatures, I16 beta, I16 tc) {
  // With beta 64 and tc 10 the three limits are 16, 8 and 25.
  const I16 line = (curvatures + curvatures < beta >> 2) & (abs(p[3] - p[0]) + abs(q[3] - q[0]) < beta >> 3) &
                   (abs(p[0] - q[0]) < (5 * tc + 1) >> 1);
  return first_line(line) & last_line(line);
}

Side strong_filter(const Side& s, const Side& across, I16 bound) {
  // A target is a rounded average of samples, and the bound only holds it nearer to the old value,
  // so the result needs no clip to 0..255.
  const auto toward = [&](I16 old, I16 target) { return min(max(target, old - bound), old + bound); };
  const I16 inner = s[1] + s[0] + across[0] + 2;
  const I16 four = inner + s[2];
  return {toward(s[0], (four + inner + across[1]) >> 3), toward(s[1], four >> 2),
          toward(s[2], (four + 2 * (s[3] + s[2] + 1)) >> 3), s[3]};
}

// `delta` is already zero in the lines that stay, and `second_bound` in those whose second sample does.
void normal_filter(Side& s, I16 delta, I16 second_bound) {
  // The second sample goes first, because its formula needs s[0] from before the filter.
  s[1] = clip_to_sample(s[1] + clip((((s[2] + s[0] + 1) >> 1) - s[1] + delta) >> 1, second_bound));
  s[0] = clip_to_sample(s[0] + delta);
}

template <class Edge>
[[gnu::always_inline]] inline void hevc_dsp_deblock_luma_edge(Edge edge, const int betas[2], const int tcs[2],
                                                              const uint8_t no_p[2], const uint8_t no_q[2]) {
  Side p, q;
  edge.template read<4>(p, q);
  const I16 beta = per_segment(betas[0], betas[1]);
  const I16 tc = per_segment(tcs[0], tcs[1]);
  const I16 p_curvature = curvature(p);
  const I16 q_curvature = curvature(q);
  const I16 dp = first_line(p_curvature) + last_line(p_curvature);
  const I16 dq = first_line(q_curvature) + last_line(q_curvature);
  // dp and dq are the same in all four lanes of a segment, so this mask switches whole segments.
  const I16 filtered = (dp + dq < beta) & (tc > 0);
  if (!any(filtered)) return;

  const I16 p_writable = writable(no_p);
  const I16 q_writable = writable(no_q);
  const I16 strong = filtered & wants_strong_filter(p, q, p_curvature + q_curvature, beta, tc);

  const I16 step = (3 * (3 * (q[0] - p[0]) - (q[1] - p[1])) + 8) >> 4;
  // Strong lanes get a zero bound, so that normal_filter leaves them as read for strong_filter.
  // For samples 100 100 | 110 110 the step is 68 >> 4 = 4; a tc of 3 cuts delta to 3 and the edge
  // becomes 103 | 107.
  const I16 bound = tc & filtered & ~strong & (abs(step) < 10 * tc);
  const I16 delta = clip(step, bound);
  const I16 flat = (beta + (beta >> 1)) >> 3;
  normal_filter(p, delta & p_writable, (bound >> 1) & p_writable & (dp < flat));
  normal_filter(q, -delta & q_writable, (bound >> 1) & q_writable & (dq < flat));
  if (!any(strong)) return edge.template write<2>(p, q);

  // Zero in the normal lanes, which thus keep their new values. Both sides are computed before
  // either is stored, so each sees the other unfiltered in the strong lanes.
  const I16 strong_bound = (tc + tc) & strong;
  edge.template write<3>(strong_filter(p, q, strong_bound & p_writable),
                         strong_filter(q, p, strong_bound & q_writable));
}

// ---- Chroma ----

template <class Edge>
[[gnu::always_inline]] inline void hevc_dsp_deblock_chroma_edge(Edge edge, const int tcs[2],
                                                                const uint8_t no_p[2],
                                                                const uint8_t no_q[2]) {
  Side p, q;
  edge.template read<2>(p, q);
  // A tc of zero makes delta zero, and the samples are stored unchanged. For 100 100 | 110 110 the
  // step is 34 >> 3 = 4, again cut to 3 by a tc of 3.
  const I16 delta = clip((4 * (q[0] - p[0]) + p[1] - q[1] + 4) >> 3, per_segment(tcs[0], tcs[1]));
  p[0] = clip_to_sample(p[0] + (delta & writable(no_p)));
  q[0] = clip_to_sample(q[0] - (delta & writable(no_q)));
  edge.template write<1>(p, q);
}

}  // namespace

void hevc_dsp_deblock_luma_h(uint8_t* pix, ptrdiff_t stride, const int beta[2], const int tc[2],
                             const uint8_t no_p[2], const uint8_t no_q[2]) {
  hevc_dsp_deblock_luma_edge(HorizontalEdge{pix, stride}, beta, tc, no_p, no_q);
}

void hevc_dsp_deblock_luma_v(uint8_t* pix, ptrdiff_t stride, const int beta[2], const int tc[2],
                             const uint8_t no_p[2], const uint8_t no_q[2]) {
  hevc_dsp_deblock_luma_edge(VerticalEdge{pix, stride}, beta, tc, no_p, no_q);
}

void hevc_dsp_deblock_chroma_h(uint8_t* pix, ptrdiff_t stride, const int tc[2], const uint8_t no_p[2],
                               const uint8_t no_q[2]) {
  hevc_dsp_deblock_chroma_edge(HorizontalEdge{pix, stride}, tc, no_p, no_q);
}

// Reads p3 to q3 of each line, as VerticalEdge loads eight bytes at any Depth, but stores only p1
// to q1.
void hevc_dsp_deblock_chroma_v(uint8_t* pix, ptrdiff_t stride, const int tc[2], const uint8_t no_p[2],
                               const uint8_t no_q[2]) {
  hevc_dsp_deblock_chroma_edge(VerticalEdge{pix, stride}, tc, no_p, no_q);
}

}  // namespace zavo
