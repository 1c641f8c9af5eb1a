/*
 * Smooths the block edges of one CTB at a time, using the strengths that parsing left in the maps.
 * The strengths are packed into two 64-bit masks; walking their set bits, CtbEdges turns QP and
 * strength into beta and tc and hands the edge to a kernel. Luma is filtered wherever the strength
 * is nonzero, chroma only at intra strength and on a grid twice as coarse. The CTB's strengths,
 * QPs and bypass marks must be complete before the call.
 */
#include "hevc/deblock_filter.h"

#include <algorithm>
#include <bit>

#include "hevc/deblock_strength.h"
#include "hevc/qp.h"

namespace zavo {
namespace {

// Table 8-12.
constexpr uint8_t kBeta[52] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  6,  7,
                               8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30, 32,
                               34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64};
constexpr uint8_t kTc[54] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,
                             1, 1, 1, 1, 1, 1, 1, 1, 1, 2,  2,  2,  2,  3,  3,  3,  3,  4,
                             4, 4, 5, 5, 6, 6, 7, 8, 9, 10, 11, 13, 14, 16, 18, 20, 22, 24};

int beta_for(int qp, DeblockCtbParams offsets) { return kBeta[std::clamp(qp + offsets.beta_offset, 0, 51)]; }

// Strength 2 raises the index by 2: at QP 30 with no offset, strength 1 reads kTc[30] = 2 and
// strength 2 reads kTc[32] = 3. For strength 0 the mask is zero, which gives 0 without a branch.
int tc_for(int qp, int strength, DeblockCtbParams offsets) {
  return kTc[std::clamp(qp + 2 * (strength - 1) + offsets.tc_offset, 0, 53)] & -int{strength != 0};
}

// One bit for each 8 x 8 block of a CTB, at 8 * row + column. Walking the set bits costs one hard-to-predict
// branch for the CTB, where testing the strengths would cost one for each block.
struct EdgeMasks {
  uint64_t any;    // the edge has a strength
  uint64_t intra;  // its first half has kIntraStrength
};

// Bit 0 of each of four 16-bit lanes, side by side.
constexpr uint64_t gather_lanes(uint64_t lanes) {
  // The factor has bits 60, 45, 30 and 15 set, so lane 0 lands on bit 60, lane 1 on 16 + 45 = 61,
  // lane 2 on 62 and lane 3 on 63. The other products fall below bit 48 or overflow, and no two
  // meet, so no carry disturbs the result.
  return (lanes & 0x0001'0001'0001'0001) * 0x1000'2000'4000'8000 >> 60;
}

template <Edge Kind>
EdgeMasks find_edges(const HevcDecoder& dec, int x0, int y0) {
  const SeqParamSet& sps = *dec.active_sps;
  const int columns = std::min(sps.ctb_size(), sps.width - x0) / kDeblockGrid;
  const int rows = std::min(sps.ctb_size(), sps.height - y0) / kDeblockGrid;
  EdgeMasks masks{};
  for (int row = 0; row < rows; ++row) {
    const uint8_t* strengths = strengths_at<Kind>(dec, x0, y0 + row * kDeblockGrid);
    for (int column = 0; column < 8; column += 4) {
      uint64_t pairs = 0;
      // Loads four blocks at once. The two strengths of a block fill one 16-bit lane, the first
      // half in the low byte.
      for (int i = 0; i < 8; ++i) pairs |= uint64_t{strengths[2 * column + i]} << 8 * i;
      const uint64_t either = pairs | pairs >> 8;
      masks.any |= gather_lanes(either | either >> 1) << (8 * row + column);
      // Bit 1 is set in kIntraStrength but not in strength 1. The first half is enough, because
      // intra coding is chosen for a whole coding unit, which spans at least one block.
      masks.intra |= gather_lanes(pairs >> 1) << (8 * row + column);
    }
  }
  // Eight columns are read even if the CTB has fewer, so what lies beyond its right edge is cut
  // off here. With 4 columns, 0x0F is repeated in the byte of each row.
  const uint64_t inside = 0x0101'0101'0101'0101 * ((uint64_t{1} << columns) - 1);
  return {masks.any & inside, masks.intra & inside};
}

// The edges of one kind whose Q side lies in one CTB.
template <Edge Kind, bool MayBypass>
class CtbEdges {
 public:
  CtbEdges(const HevcDecoder& dec, int x0, int y0)
      : dec_(dec),
        sps_(*dec.active_sps),
        kernels_(MayBypass ? dec.dsp.deblock_protected : dec.dsp.deblock),
        offsets_(dec.maps.deblock_params[sps_.ctb_index(x0, y0)]),
        x0_(x0),
        y0_(y0) {}

  void filter() const {
    const EdgeMasks masks = find_edges<Kind>(dec_, x0_, y0_);
    for (uint64_t blocks = masks.any; blocks; blocks &= blocks - 1) filter_luma(std::countr_zero(blocks));
    if (!sps_.has_chroma()) return;
    // Chroma has an edge for every second block, and each of its halves stands for a whole block.
    constexpr uint64_t kChromaGrid = 0x0055'0055'0055'0055;
    // A chroma edge is needed if either of its two blocks is intra, so the second block's bit is
    // moved onto the first before the grid picks even rows and columns.
    for (uint64_t blocks = (masks.intra | masks.intra >> kNextBlock) & kChromaGrid; blocks;
         blocks &= blocks - 1) {
      filter_chroma(std::countr_zero(blocks), masks.intra);
    }
  }

 private:
  // One sample across the edge, and one along it.
  static constexpr int kAcrossX = Kind == Edge::kVertical, kAcrossY = 1 - kAcrossX;
  static constexpr int kAlongX = kAcrossY, kAlongY = kAcrossX;
  // The block that continues the edge is one row down, 8 bits on, for a vertical edge, and 1 bit
  // on for a horizontal one.
  static constexpr int kNextBlock = 8 * kAlongY + kAlongX;

  struct Protection {
    uint8_t no_p[2], no_q[2];
  };

  int x_of(int block) const { return x0_ + (block & 7) * kDeblockGrid; }
  int y_of(int block) const { return y0_ + (block >> 3) * kDeblockGrid; }

  // The mean of the QPs on both sides, rounded up: 30 and 33 give 32.
  int edge_qp(int x, int y) const {
    const MemArray<int8_t>& qp = dec_.maps.qp_y_map;
    return (qp[sps_.min_cb_index(x, y)] + qp[sps_.min_cb_index(x - kAcrossX, y - kAcrossY)] + 1) >> 1;
  }

  void protect(Protection& protection, int half, int x, int y) const {
    if constexpr (MayBypass) {
      protection.no_p[half] = dec_.maps.bypass_map[sps_.min_pu_index(x - kAcrossX, y - kAcrossY)];
      protection.no_q[half] = dec_.maps.bypass_map[sps_.min_pu_index(x, y)];
    }
  }

  // No coding unit is smaller than a block, so both halves share their QP and protection.
  void filter_luma(int block) const {
    const int x = x_of(block), y = y_of(block);
    const uint8_t* strengths = strengths_at<Kind>(dec_, x, y);
    const int qp = edge_qp(x, y);
    const int beta[2] = {beta_for(qp, offsets_), beta[0]};
    const int tc[2] = {tc_for(qp, strengths[0], offsets_), tc_for(qp, strengths[1], offsets_)};
    Protection protection{};
    for (const int half : {0, 1}) protect(protection, half, x, y);
    const DeblockLumaFn kernel = Kind == Edge::kVertical ? kernels_.luma_v : kernels_.luma_h;
    kernel(dec_.sample_at(0, x, y), dec_.frame->stride[0], beta, tc, protection.no_p, protection.no_q);
  }

  void filter_chroma(int first_block, uint64_t intra_edges) const {
    const int qp_offsets[2] = {dec_.active_pps->cb_qp_offset, dec_.active_pps->cr_qp_offset};
    int tc[2][2] = {};
    Protection protection{};
    for (const int half : {0, 1}) {
      const int block = first_block + half * kNextBlock;
      // The kernel takes both halves in one call, so a half without intra strength keeps a tc of
      // 0.
      if (!(intra_edges >> block & 1)) continue;
      const int qp = edge_qp(x_of(block), y_of(block));
      for (const int c : {0, 1}) {
        tc[c][half] = tc_for(chroma_qp(qp + qp_offsets[c]), kIntraStrength, offsets_);
      }
      protect(protection, half, x_of(block), y_of(block));
    }
    const DeblockChromaFn kernel = Kind == Edge::kVertical ? kernels_.chroma_v : kernels_.chroma_h;
    for (const int c : {0, 1}) {
      kernel(dec_.sample_at(1 + c, x_of(first_block) >> 1, y_of(first_block) >> 1), dec_.frame->stride[1 + c],
             tc[c], protection.no_p, protection.no_q);
    }
  }

  const HevcDecoder& dec_;
  const SeqParamSet& sps_;
  const DeblockKernels& kernels_;
  const DeblockCtbParams offsets_;
  const int x0_, y0_;
};

template <bool MayBypass>
void deblock_ctb(const HevcDecoder& dec, int x0, int y0) {
  const int size = dec.active_sps->ctb_size();
  CtbEdges<Edge::kVertical, MayBypass>(dec, x0, y0).filter();
  // Filtering the vertical edge shared with the left CTB changes samples on both sides of it, so
  // the left CTB's horizontal edges have to wait until then. The last column has no right
  // neighbour to wait for.
  if (x0 > 0) CtbEdges<Edge::kHorizontal, MayBypass>(dec, x0 - size, y0).filter();
  if (x0 + size >= dec.active_sps->width) CtbEdges<Edge::kHorizontal, MayBypass>(dec, x0, y0).filter();
}

}  // namespace

void hevc_deblock_ctb(const HevcDecoder& dec, int x0, int y0) {
  dec.may_bypass_filters() ? deblock_ctb<true>(dec, x0, y0) : deblock_ctb<false>(dec, x0, y0);
}

}  // namespace zavo
