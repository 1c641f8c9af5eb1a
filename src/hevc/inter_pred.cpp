/*
 * Predicts a block from one or two reference pictures. For each plane, a motion vector is split
 * into a whole position and a fraction, the reference rows are awaited, and a kernel chosen by
 * width and fraction filters the samples into the current frame. With two references, the first
 * prediction goes to a 16-bit array, which the kernel for the second then combines with its own.
 * Luma and chroma share this path through a traits type.
 */
#include "hevc/inter_pred.h"

namespace zavo {
namespace {

// What the templates need to know of a plane: how far its coordinates are shifted down from luma,
// the filter length and the kernel table.
struct Luma {
  static constexpr int kShift = 0;
  static constexpr int kTaps = 8;
  static constexpr auto kKernels = &HevcDspTable::mc_luma;
};

struct Chroma {
  static constexpr int kShift = 1;
  static constexpr int kTaps = 4;
  static constexpr auto kKernels = &HevcDspTable::mc_chroma;
};

// The widest reach is a 64-sample luma block plus 7 for the filter, 71 columns, which fits a row
// of 80. The extra bytes at the end of the buffer are for kernels that load whole registers.
constexpr int kEdgeStride = 80;
using EdgeBuffer = uint8_t[(kMaxPbSize + Luma::kTaps - 1) * kEdgeStride + kMcOverread];

// A reference block at its integer position, and the fraction that remains.
struct Source {
  const uint8_t* samples;
  ptrdiff_t stride;
  int mx, my;

  template <class Fn>
  Fn pick(const Fn (&kernels)[kMcWidthClasses][2][2], int width) const {
    // The vertical fraction comes before the horizontal one. A zero fraction selects a kernel
    // without that filter.
    return kernels[kMcWidthClass[width]][my != 0][mx != 0];
  }
};

// `block` counts samples of the plane. A block whose filter reaches beyond the picture's margin is copied.
template <class Plane>
[[gnu::always_inline]] inline Source locate(const HevcDecoder& dec, int c_idx, const Block& block,
                                            const PuMotion& motion, int list, EdgeBuffer& edge) {
  // Vectors are in quarter luma samples. On a plane of half the size the same vector has one more
  // fraction bit, so chroma counts in eighths.
  constexpr int kFractionBits = 2 + Plane::kShift;
  // Samples needed before the block: 3 of luma's 7 extra ones, 1 of chroma's 3. The rest lie after
  // it.
  constexpr int kBefore = Plane::kTaps / 2 - 1;
  constexpr int kMargin = kPictureMargin >> Plane::kShift;

  const DpbPicture& reference = dec.dpb[motion.ref_slot[list]];
  const uint8_t* plane = reference.frame->plane[c_idx];
  const ptrdiff_t stride = reference.frame->stride[c_idx];
  const Mv mv = motion.mv[list];
  // The shift rounds down and the mask keeps the fraction positive, so negative vectors work too:
  // a luma -5 gives -2 whole samples and 3 quarters, which is -1.25.
  const int mx = mv.x & ((1 << kFractionBits) - 1), x = block.x + (mv.x >> kFractionBits);
  const int my = mv.y & ((1 << kFractionBits) - 1), y = block.y + (mv.y >> kFractionBits);

  // Sized for both filters even if a fraction is zero. A luma block 8 wide at x = 16 reaches from
  // 13 through 27.
  const Block reach = {x - kBefore, y - kBefore, block.width + Plane::kTaps - 1,
                       block.height + Plane::kTaps - 1};
  const int width = dec.active_sps->width >> Plane::kShift;
  const int height = dec.active_sps->height >> Plane::kShift;
  // Another thread may still be decoding the reference, so this has to come before any of its
  // samples are read. Progress counts luma rows, hence the shift back up.
  thread_await_progress(&reference.progress, (reach.y + reach.height) << Plane::kShift, 0);
  if (reach.x >= -kMargin && reach.x + reach.width <= width + kMargin && reach.y >= -kMargin &&
      reach.y + reach.height <= height + kMargin) [[likely]] {
    return {plane + (y * stride + x), stride, mx, my};
  }
  dec.edge_emu.emulate(edge, plane, kEdgeStride, stride, reach.width, reach.height, reach.x, reach.y, width,
                       height);
  // Skips the rows and columns before the block, so that the filter's first sample is the buffer's
  // first: 3 * 80 + 3 = 243 for luma. The result points into the caller's buffer, which must
  // outlive its use.
  return {edge + kBefore * kEdgeStride + kBefore, kEdgeStride, mx, my};
}

const PredWeight& weight_of(const HevcDecoder& dec, int c_idx, const PuMotion& motion, int list) {
  // Weights go by reference index, not by picture slot, as two indices may name the same picture
  // with different weights.
  return dec.slice.pred_weights.weights[list][motion.ref_idx[list]][c_idx];
}

template <class Plane, bool Weighted>
void mc_uni(const HevcDecoder& dec, int c_idx, const Block& block, const PuMotion& motion, int list) {
  const McKernels& kernels = dec.dsp.*Plane::kKernels;
  uint8_t* dst = dec.sample_at(c_idx, block.x, block.y);
  const ptrdiff_t stride = dec.frame->stride[c_idx];
  EdgeBuffer edge;
  const Source src = locate<Plane>(dec, c_idx, block, motion, list, edge);
  if constexpr (Weighted) {
    const PredWeight& w = weight_of(dec, c_idx, motion, list);
    src.pick(kernels.uni_weighted, block.width)(dst, stride, src.samples, src.stride, block.height,
                                                dec.slice.pred_weights.log2_denom[c_idx], w.weight, w.offset,
                                                src.mx, src.my, block.width);
  } else {
    src.pick(kernels.uni, block.width)(dst, stride, src.samples, src.stride, block.height, src.mx, src.my,
                                       block.width);
  }
}

template <class Plane, bool Weighted>
void mc_bi(const HevcDecoder& dec, int c_idx, const Block& block, const PuMotion& motion) {
  const McKernels& kernels = dec.dsp.*Plane::kKernels;
  uint8_t* dst = dec.sample_at(c_idx, block.x, block.y);
  const ptrdiff_t stride = dec.frame->stride[c_idx];
  const int width = block.width, height = block.height;
  EdgeBuffer edge;
  // Chroma has a quarter of the samples. Rows are packed at the block's own width, which is
  // therefore the stride passed to both kernels.
  alignas(16) int16_t first[kMaxPbSize * kMaxPbSize >> 2 * Plane::kShift];

  Source src = locate<Plane>(dec, c_idx, block, motion, 0, edge);
  src.pick(kernels.to_intermediate, width)(first, width, src.samples, src.stride, height, src.mx, src.my,
                                           width);
  // Reusing the edge buffer is fine here, because the first prediction has already been written
  // out to the array.
  src = locate<Plane>(dec, c_idx, block, motion, 1, edge);
  if constexpr (Weighted) {
    const PredWeight& w0 = weight_of(dec, c_idx, motion, 0);
    const PredWeight& w1 = weight_of(dec, c_idx, motion, 1);
    src.pick(kernels.bi_weighted, width)(dst, stride, src.samples, src.stride, first, width, height,
                                         dec.slice.pred_weights.log2_denom[c_idx], w0.weight, w1.weight,
                                         w0.offset, w1.offset, src.mx, src.my, width);
  } else {
    src.pick(kernels.bi, width)(dst, stride, src.samples, src.stride, first, width, height, src.mx, src.my,
                                width);
  }
}

constexpr auto hevc_mc_luma_uni = mc_uni<Luma, false>;
constexpr auto hevc_mc_luma_uni_weighted = mc_uni<Luma, true>;
constexpr auto hevc_mc_luma_bi = mc_bi<Luma, false>;
constexpr auto hevc_mc_luma_bi_weighted = mc_bi<Luma, true>;
// Among the chroma names the weighted variant has no suffix and the unweighted one is called
// plain, the reverse of luma.
constexpr auto hevc_mc_chroma_uni_plain = mc_uni<Chroma, false>;
constexpr auto hevc_mc_chroma_uni = mc_uni<Chroma, true>;
constexpr auto hevc_mc_chroma_bi_plain = mc_bi<Chroma, false>;
constexpr auto hevc_mc_chroma_bi = mc_bi<Chroma, true>;

// Halves both directions, so an 8x4 luma block becomes 4x2.
Block chroma_of(const Block& block) {
  return {block.x >> 1, block.y >> 1, block.width >> 1, block.height >> 1};
}

void predict_uni(const HevcDecoder& dec, const Block& block, const PuMotion& motion, int list) {
  const auto weighted = [&](int c_idx) { return weight_of(dec, c_idx, motion, list).coded; };
  weighted(0) ? hevc_mc_luma_uni_weighted(dec, 0, block, motion, list)
              : hevc_mc_luma_uni(dec, 0, block, motion, list);
  const Block chroma = chroma_of(block);
  // With a single component the loop does not run and only luma is predicted.
  for (int c_idx = 1; c_idx < dec.active_sps->component_count(); ++c_idx) {
    weighted(c_idx) ? hevc_mc_chroma_uni(dec, c_idx, chroma, motion, list)
                    : hevc_mc_chroma_uni_plain(dec, c_idx, chroma, motion, list);
  }
}

void predict_bi(const HevcDecoder& dec, const Block& block, const PuMotion& motion) {
  // One weighted list is enough to need the weighted kernel, which takes the parameters of both.
  const auto weighted = [&](int c_idx) {
    return weight_of(dec, c_idx, motion, 0).coded || weight_of(dec, c_idx, motion, 1).coded;
  };
  // The plain average of a prediction with itself is that prediction.
  if (motion.ref_slot[0] == motion.ref_slot[1] && motion.mv[0] == motion.mv[1] && !weighted(0) &&
      !weighted(1)) {
    // Rounding agrees as well: for an intermediate value v, (2v + 64) >> 7 equals (v + 32) >> 6.
    // This saves a second fetch and the pass through the array.
    return predict_uni(dec, block, motion, 0);
  }
  weighted(0) ? hevc_mc_luma_bi_weighted(dec, 0, block, motion) : hevc_mc_luma_bi(dec, 0, block, motion);
  const Block chroma = chroma_of(block);
  for (int c_idx = 1; c_idx < dec.active_sps->component_count(); ++c_idx) {
    weighted(c_idx) ? hevc_mc_chroma_bi(dec, c_idx, chroma, motion)
                    : hevc_mc_chroma_bi_plain(dec, c_idx, chroma, motion);
  }
}

}  // namespace

void hevc_predict_inter(const HevcDecoder& dec, const Block& block, const PuMotion& motion) {
  if (motion.pred_flag == kPredBi) {
    predict_bi(dec, block, motion);
  } else {
    // The flag serves as the list number: 1 if the block uses list 1, otherwise 0.
    predict_uni(dec, block, motion, motion.uses(1));
  }
}

}  // namespace zavo
