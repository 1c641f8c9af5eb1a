#include "hevc/intra_pred.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hevc/dsp/intra.h"
#include "hevc/neighbours.h"

namespace zavo {
namespace {

constexpr uint8_t kNoNeighbour = 1 << (kBitDepth - 1);

// The corner and 2N samples, with the room around them that a kernel may read.
template <int N>
struct ReferenceLine {
  // Modes 2 and 34 weigh the byte after the last sample by zero, and memory checkers call that a use.
  ReferenceLine() { samples()[2 * N] = 0; }

  uint8_t* samples() { return bytes + kIntraOverread + 1; }

  alignas(16) uint8_t bytes[kIntraOverread + 1 + 2 * N + kIntraOverread];
};

// A block in its plane, and in luma samples.
struct Site {
  const uint8_t* samples;
  ptrdiff_t stride;
  int x0, y0, shift;
};

// 8.4.4.2.2 to the letter: from the bottom of the left line to the end of the top one, an unusable sample
// repeats the one before it. For the edges of pictures, slices and tiles, and for constrained prediction.
[[gnu::noinline]] void gather_with_substitution(const HevcDecoder& dec, const Site& site, int n, uint8_t* top,
                                                uint8_t* left) {
  const CtuDecoderState& ctu = dec.ctu;
  const bool intra_only = dec.active_pps->constrained_intra_pred && dec.slice.slice_type != kSliceI;
  uint8_t line[4 * (1 << kMaxLog2TbSize) + 1];
  int count = 0, leading_gap = 0;

  // Takes `length` samples from (x, y) on, upwards or to the right, in runs that are usable or not as a
  // whole.
  const auto walk = [&](bool available, int x, int y, int length, bool upwards) {
    const int run = std::min(length, 4);
    for (int i = 0; i < length; i += run, count += run, upwards ? y -= run : x += run) {
      const int luma_x = site.x0 + (x << site.shift), luma_y = site.y0 + (y << site.shift);
      if (available && luma_x < dec.active_sps->width && luma_y < dec.active_sps->height &&
          !(intra_only && motion_at(dec, luma_x, luma_y).is_inter())) {
        const uint8_t* from = site.samples + y * site.stride + x;
        for (int k = 0; k < run; ++k) line[count + k] = from[upwards ? -k * site.stride : k];
      } else if (count > leading_gap) {
        std::fill_n(line + count, run, line[count - 1]);
      } else {
        leading_gap += run;
      }
    }
  };
  walk(ctu.avail_bottom_left, -1, 2 * n - 1, n, true);
  walk(ctu.avail_left, -1, n - 1, n, true);
  walk(ctu.avail_up_left, -1, -1, 1, true);
  walk(ctu.avail_up, 0, -1, n, false);
  walk(ctu.avail_up_right, n, -1, n, false);
  std::fill_n(line, leading_gap, leading_gap < count ? line[leading_gap] : kNoNeighbour);

  std::reverse_copy(line, line + 2 * n + 1, left - 1);
  std::copy_n(line + 2 * n, 2 * n + 1, top - 1);
}

// Away from all edges only the second half of a line can be missing, and then it is missing whole. Which
// one is, is hard to predict, so it is arranged without a branch.
template <int N>
void gather_inside(const CtuDecoderState& ctu, const Site& site, uint8_t* __restrict top,
                   uint8_t* __restrict left) {
  const uint8_t* above = site.samples - site.stride;
  top[-1] = left[-1] = above[-1];
  std::memcpy(top, above, N);
  uint8_t repeated[N];
  std::memset(repeated, above[N - 1], N);
  const uint8_t* const up_right[] = {repeated, above + N};
  std::memcpy(top + N, up_right[ctu.avail_up_right], N);

  const uint8_t* column = above - 1;
  for (int y = 0; y < N; ++y) left[y] = *(column += site.stride);
  const ptrdiff_t step = site.stride * ctu.avail_bottom_left;
  for (int y = N; y < 2 * N; ++y) left[y] = *(column += step);
}

template <int N>
void gather(const HevcDecoder& dec, const Site& site, uint8_t* top, uint8_t* left) {
  const CtuDecoderState& ctu = dec.ctu;
  const int reach = 2 * N << site.shift;
  const bool inside = ctu.avail_left && ctu.avail_up && ctu.avail_up_left &&
                      !dec.active_pps->constrained_intra_pred &&
                      (site.x0 + reach <= dec.active_sps->width || !ctu.avail_up_right) &&
                      (site.y0 + reach <= dec.active_sps->height || !ctu.avail_bottom_left);
  if (inside) [[likely]] {
    gather_inside<N>(ctu, site, top, left);
  } else {
    gather_with_substitution(dec, site, N, top, left);
  }
}

// filterFlag of 8.4.4.2.3, for luma.
template <int N>
bool needs_smoothing(int mode) {
  constexpr int kThreshold = N == 8 ? 7 : N == 16 ? 1 : 0;
  const int distance = std::min(std::abs(mode - kIntraVertical), std::abs(mode - kIntraHorizontal));
  return N > 4 && mode != kIntraDc && distance > kThreshold;
}

template <int N>
bool is_nearly_straight(const uint8_t* line) {
  return std::abs(line[-1] + line[2 * N - 1] - 2 * line[N - 1]) < 1 << (kBitDepth - 5);
}

template <int N>
void straighten(uint8_t* __restrict out, const uint8_t* __restrict line) {
  const uint16_t first = line[-1], last = line[2 * N - 1];
  out[-1] = first;
  for (int i = 0; i < 2 * N; ++i) {
    out[i] = static_cast<uint16_t>((2 * N - 1 - i) * first + (i + 1) * last + N) / (2 * N);
  }
}

// The [1 2 1] filter. The last sample has no successor and stays.
template <int N>
void smooth(uint8_t* __restrict out, const uint8_t* __restrict line, const uint8_t* __restrict other_line) {
  out[-1] = (line[0] + 2 * line[-1] + other_line[0] + 2) >> 2;
  for (int i = 0; i < 2 * N; ++i) out[i] = (line[i - 1] + 2 * line[i] + line[i + 1] + 2) >> 2;
  out[2 * N - 1] = line[2 * N - 1];
}

template <int N>
void intra_predict(HevcDecoder& dec, int x0, int y0, int c_idx) {
  constexpr int kLog2Size = codec_int_log2(N);
  const int shift = chroma_shift(c_idx);
  const int mode = c_idx == 0 ? dec.ctu.intra_luma_mode : dec.ctu.intra_chroma_mode;
  uint8_t* const dst = dec.sample_at(c_idx, x0 >> shift, y0 >> shift);
  const ptrdiff_t stride = dec.frame->stride[c_idx];

  ReferenceLine<N> lines[4];
  uint8_t* top = lines[0].samples();
  uint8_t* left = lines[1].samples();
  gather<N>(dec, {dst, stride, x0, y0, shift}, top, left);

  if (c_idx == 0 && needs_smoothing<N>(mode)) {
    if (N == 32 && dec.active_sps->strong_intra_smoothing && is_nearly_straight<N>(top) &&
        is_nearly_straight<N>(left)) {
      straighten<N>(lines[2].samples(), top);
      straighten<N>(lines[3].samples(), left);
    } else {
      smooth<N>(lines[2].samples(), top, left);
      smooth<N>(lines[3].samples(), left, top);
    }
    top = lines[2].samples();
    left = lines[3].samples();
  }

  if (mode == kIntraPlanar) {
    dec.intra_pred.planar[kLog2Size - 2](dst, top, left, stride);
  } else if (mode == kIntraDc) {
    dec.intra_pred.dc(dst, top, left, stride, kLog2Size, c_idx);
  } else {
    dec.intra_pred.angular[kLog2Size - 2](dst, top, left, stride, c_idx, mode);
  }
}

constexpr auto hevc_intra_predict_4x4 = intra_predict<4>;
constexpr auto hevc_intra_predict_8x8 = intra_predict<8>;
constexpr auto hevc_intra_predict_16x16 = intra_predict<16>;
constexpr auto hevc_intra_predict_32x32 = intra_predict<32>;

}  // namespace

void hevc_intra_pred_init(HevcIntraPredTable& table, int /*bit_depth*/) {
  table = {
      {hevc_intra_predict_4x4, hevc_intra_predict_8x8, hevc_intra_predict_16x16, hevc_intra_predict_32x32},
      {hevc_intra_planar_4x4, hevc_intra_planar_8x8, hevc_intra_planar_16x16, hevc_intra_planar_32x32},
      hevc_intra_dc,
      {hevc_intra_angular_4x4, hevc_intra_angular_8x8, hevc_intra_angular_16x16, hevc_intra_angular_32x32},
  };
  hevc_dsp_arch_hook(nullptr);
}

}  // namespace zavo
