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
  uint8_t* samples() { return bytes + kIntraOverread + 1; }

  alignas(16) uint8_t bytes[kIntraOverread + 1 + 2 * N + kIntraOverread];
};

// Every position lies in the picture or its margin, so all are copied before anyone asks which are usable.
template <int N>
void gather(uint8_t* top, uint8_t* left, const uint8_t* src, ptrdiff_t stride) {
  top[-1] = left[-1] = src[-stride - 1];
  std::memcpy(top, src - stride, 2 * N);
  for (int y = 0; y < 2 * N; ++y) left[y] = src[y * stride - 1];
}

// How many samples of the second half of each line are available; the rest lie outside the picture.
struct Reach {
  int up_right, bottom_left;
};

template <int N>
Reach available_reach(const HevcDecoder& dec, int x0, int y0, int shift) {
  const int columns_left = ((dec.active_sps->width - x0) >> shift) - N;
  const int rows_left = ((dec.active_sps->height - y0) >> shift) - N;
  return {dec.ctu.avail_up_right ? std::min(columns_left, N) : 0,
          dec.ctu.avail_bottom_left ? std::min(rows_left, N) : 0};
}

// 8.4.4.2.2 to the letter: from the bottom of the left line to the end of the top one, an unusable sample
// repeats the one before it. For the edges of pictures, slices and tiles, and for constrained prediction.
template <int N>
[[gnu::noinline]] void substitute_by_sample(const HevcDecoder& dec, uint8_t* top, uint8_t* left, int x0,
                                            int y0, int shift) {
  const CtuDecoderState& ctu = dec.ctu;
  const Reach reach = available_reach<N>(dec, x0, y0, shift);
  const bool intra_only = dec.active_pps->constrained_intra_pred && dec.slice.slice_type != kSliceI;

  // Negative positions run down the left line, 0 is the corner, positive ones run along the top.
  const auto sample = [&](int at) -> uint8_t& { return at < 0 ? left[-at - 1] : top[at - 1]; };
  const auto available = [&](int at) {
    if (at < 0) return -at > N ? -at - N <= reach.bottom_left : ctu.avail_left;
    if (at > 0) return at > N ? at - N <= reach.up_right : ctu.avail_up;
    return ctu.avail_up_left;
  };
  const auto usable = [&](int at) {
    const int x = x0 + (std::max(at, 0) - 1) * (1 << shift);
    const int y = y0 + (std::max(-at, 0) - 1) * (1 << shift);
    return available(at) && !(intra_only && motion_at(dec, x, y).is_inter());
  };

  int first = -2 * N;
  while (first <= 2 * N && !usable(first)) ++first;
  uint8_t last = first <= 2 * N ? sample(first) : kNoNeighbour;
  for (int at = -2 * N; at <= 2 * N; ++at) last = sample(at) = usable(at) ? sample(at) : last;
  left[-1] = top[-1];
}

// Repeats the last of the first N + `reach` samples; the line has room for it.
template <int N>
void extend(uint8_t* line, int reach) {
  if (reach == 0) {
    std::memset(line + N, line[N - 1], N);
  } else if (reach < N) {
    std::memset(line + N + reach, line[N + reach - 1], N - reach);
  }
}

template <int N>
void substitute(const HevcDecoder& dec, uint8_t* top, uint8_t* left, int x0, int y0, int shift) {
  const CtuDecoderState& ctu = dec.ctu;
  if (!(ctu.avail_left && ctu.avail_up && ctu.avail_up_left) || dec.active_pps->constrained_intra_pred)
      [[unlikely]] {
    return substitute_by_sample<N>(dec, top, left, x0, y0, shift);
  }
  const Reach reach = available_reach<N>(dec, x0, y0, shift);
  extend<N>(top, reach.up_right);
  extend<N>(left, reach.bottom_left);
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
  for (uint16_t i = 0; i < 2 * N; ++i)
    out[i] = static_cast<uint16_t>((2 * N - 1 - i) * first + (i + 1) * last + N) / (2 * N);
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
  gather<N>(top, left, dst, stride);
  substitute<N>(dec, top, left, x0, y0, shift);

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
