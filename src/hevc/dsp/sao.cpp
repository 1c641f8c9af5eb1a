/*
 * Corrects samples by small offsets, chosen either by the band a sample's value falls in or by how
 * it compares with two opposite neighbours. Both filters read from the copy and write to the
 * picture, so no comparison sees a sample that is already changed. The edge filter first runs over
 * the whole region without regard to its limits. Samples whose neighbours must not be used are
 * then put back from the copy, so restoring has to come last.
 */
#include "hevc/dsp/sao.h"

#include "hevc/dsp/lanes.h"

namespace zavo {
namespace {

using namespace lanes;

// These index `borders` and `diag_edge`, so their order must match the one given in sao.h.
enum Side { kLeft, kTop, kRight, kBottom };
enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };

constexpr int kOffsets = 4;
constexpr int kBandWidth = 8;

// A CTB's samples in the picture, and their copy from before SAO.
struct Region {
  uint8_t* dst;
  const uint8_t* src;
  ptrdiff_t dst_stride;
  ptrdiff_t src_stride;
  int width;
  int height;

  // filter(p) gives the new values of the sixteen samples at p in the copy.
  template <class Filter>
  void apply(Filter filter) const {
    constexpr int kHalf = kCount<U8> / 2;
    const Region region = *this;  // which the stores could otherwise alias
    int x = 0;
    // Runs while more than eight columns remain. A width of 24 takes one full step and then the
    // half step below, while 28 takes two full steps and writes up to column 32.
    for (; x + kHalf < region.width; x += kCount<U8>) {
      for (int y = 0; y < region.height; ++y) {
        store(region.dst + y * region.dst_stride + x, filter(region.src + y * region.src_stride + x));
      }
    }
    if (x >= region.width) return;
    for (int y = 0; y < region.height; ++y) {
      // The filter still loads sixteen samples here, but just the first eight are stored.
      const U64 halves = as<U64>(filter(region.src + y * region.src_stride + x));
      store<uint64_t>(region.dst + y * region.dst_stride + x, halves[0]);
    }
  }

  void restore_sample(int x, int y) const { dst[y * dst_stride + x] = src[y * src_stride + x]; }

  // Leaves out `head` samples at the start of the line and `tail` at its end.
  void restore_column(int x, int head = 0, int tail = 0) const {
    for (int y = head; y < height - tail; ++y) restore_sample(x, y);
  }
  void restore_row(int y, int head = 0, int tail = 0) const {
    std::memcpy(dst + y * dst_stride + head, src + y * src_stride + head, width - head - tail);
  }
};

// Saturates by limiting the offsets: ~samples is the room left up to 255, so 250 raised by 7 gains
// 5, and 3 lowered by 7 loses 3.
U8 raise_and_lower(U8 samples, U8 up, U8 down) { return samples + min(up, ~samples) - min(down, samples); }

void hevc_dsp_sao_edge_core(const Region& region, const SaoCtbParams& sao, int c_idx) {
  const ptrdiff_t stride = region.src_stride;
  // In the order of SaoEdgeClass. The opposite neighbour lies at the same distance backwards.
  const ptrdiff_t neighbour_by_class[] = {1, stride, stride + 1, stride - 1};
  const ptrdiff_t neighbour = neighbour_by_class[sao.eo_class[c_idx]];
  const int16_t* offsets = sao.offset_val[c_idx];
  const I8 valley = splat<I8>(offsets[1]);
  const I8 concave = splat<I8>(offsets[2]);
  // The last two offsets are zero or negative, and raise_and_lower wants magnitudes.
  const I8 convex = splat<I8>(-offsets[3]);
  const I8 peak = splat<I8>(-offsets[4]);
  region.apply([=](const uint8_t* at) {
    const U8 samples = load<U8>(at);
    // A comparison that holds gives -1.
    const auto sign_against = [&](U8 other) {
      // Gives -1 where the sample is less than the other, 1 where it is greater and 0 where they
      // are equal, all in unsigned terms.
      const U8 lesser = min(samples, other);
      return (lesser == samples) - (lesser == other);
    };
    // A sample of 10 between two 12s gives -2, a valley. With one neighbour equal it is -1, and on
    // a steady slope the signs cancel to 0, which leaves the sample alone.
    const I8 shape = sign_against(load<U8>(at - neighbour)) + sign_against(load<U8>(at + neighbour));
    const I8 up = ((shape == -2) & valley) | ((shape == -1) & concave);
    const I8 down = ((shape == 1) & convex) | ((shape == 2) & peak);
    return raise_and_lower(samples, as<U8>(up), as<U8>(down));
  });
}

}  // namespace

// A band depends on the sample's own value alone, so the borders play no part.
void hevc_dsp_sao_band(uint8_t* dst, const uint8_t* src, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                       const SaoCtbParams& sao, const int /*borders*/[4], int width, int height, int c_idx) {
  U8 band_starts[kOffsets];
  I8 offsets[kOffsets];
  for (int k = 0; k < kOffsets; ++k) {
    band_starts[k] = splat<U8>((sao.band_position[c_idx] + k) * kBandWidth);  // wraps after the last band
    offsets[k] = splat<I8>(sao.offset_val[c_idx][k + 1]);
  }
  Region{dst, src, dst_stride, src_stride, width, height}.apply([=](const uint8_t* at) {
    const U8 samples = load<U8>(at);
    // Clears the low three bits, so 77 becomes 72, the start of its band.
    const U8 band_start = samples & splat<U8>(-kBandWidth);
    I8 offset{};
    // The four bands are distinct, so at most one matches and the OR acts as a selection.
    for (int k = 0; k < kOffsets; ++k) offset |= (band_start == band_starts[k]) & offsets[k];
    // Splits the signed offset into magnitudes: -3 gives down 3 and up 0, while 5 gives down 0 and
    // up 5.
    const I8 down = -offset & (offset < 0);
    return raise_and_lower(samples, as<U8>(offset + down), as<U8>(down));
  });
}

void hevc_dsp_sao_edge(uint8_t* dst, const uint8_t* src, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                       const SaoCtbParams& sao, const int borders[4], int width, int height, int c_idx) {
  const Region region{dst, src, dst_stride, src_stride, width, height};
  hevc_dsp_sao_edge_core(region, sao, c_idx);
  // A vertical class never looks sideways, nor a horizontal one up or down, so those sides keep
  // their filtered samples.
  if (sao.eo_class[c_idx] != kSaoVertical) {
    if (borders[kLeft]) region.restore_column(0);
    if (borders[kRight]) region.restore_column(width - 1);
  }
  if (sao.eo_class[c_idx] != kSaoHorizontal) {
    if (borders[kTop]) region.restore_row(0);
    if (borders[kBottom]) region.restore_row(height - 1);
  }
}

void hevc_dsp_sao_edge_restore(uint8_t* dst, const uint8_t* src, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                               const SaoCtbParams& sao, const int borders[4], int width, int height,
                               int c_idx, const uint8_t vert_edge[2], const uint8_t horiz_edge[2],
                               const uint8_t diag_edge[4]) {
  hevc_dsp_sao_edge(dst, src, dst_stride, src_stride, sao, borders, width, height, c_idx);

  // The two corner samples on a diagonal class's own diagonal look into the CTB across the corner, and into
  // neither of those beside it.
  const Region region{dst, src, dst_stride, src_stride, width, height};
  const SaoEdgeClass eo_class = sao.eo_class[c_idx];
  const bool falling = eo_class == kSaoDiagonal135;
  const bool rising = eo_class == kSaoDiagonal45;
  if (eo_class != kSaoVertical) {
    // The flags count as 0 or 1 samples to leave out. A falling diagonal spares the top of the
    // left column and the bottom of the right one; a rising diagonal does the reverse.
    if (vert_edge[0]) region.restore_column(0, falling, rising);
    if (vert_edge[1]) region.restore_column(width - 1, rising, falling);
  }
  if (eo_class != kSaoHorizontal) {
    if (horiz_edge[0]) region.restore_row(0, falling, rising);
    if (horiz_edge[1]) region.restore_row(height - 1, rising, falling);
  }
  // The corners spared above depend on the CTB diagonally across, so diag_edge alone decides them
  // here.
  if (falling && diag_edge[kTopLeft]) region.restore_sample(0, 0);
  if (rising && diag_edge[kTopRight]) region.restore_sample(width - 1, 0);
  if (falling && diag_edge[kBottomRight]) region.restore_sample(width - 1, height - 1);
  if (rising && diag_edge[kBottomLeft]) region.restore_sample(0, height - 1);
}

}  // namespace zavo
