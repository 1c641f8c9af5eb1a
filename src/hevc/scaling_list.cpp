/*
 * Fills the matrices that weight dequantisation, either with the defaults or from the bitstream.
 * Parsing overwrites, matrix by matrix, what hevc_default_scaling_list stored. A matrix is coded
 * in full, copied from an earlier one of the same size, or left as it stands. The order of the
 * loops matters, because a copy sees what the same call has already parsed.
 */
#include "hevc/scaling_list.h"

#include <algorithm>

#include "hevc/checked_read.h"
#include "hevc/scan.h"

namespace zavo {
namespace {

// Table 7-6, in raster order.
constexpr uint8_t kDefaultIntra[8][8] = {{16, 16, 16, 16, 17, 18, 21, 24}, {16, 16, 16, 16, 17, 19, 22, 25},
                                         {16, 16, 17, 18, 20, 22, 25, 29}, {16, 16, 18, 21, 24, 27, 31, 36},
                                         {17, 17, 20, 24, 30, 35, 41, 47}, {18, 19, 22, 27, 35, 44, 54, 65},
                                         {21, 22, 25, 31, 41, 54, 70, 88}, {24, 25, 29, 36, 47, 65, 88, 115}};
// Indexed by x + y, as this default is constant along each anti-diagonal: the last entry, 91, is
// for x = y = 7.
constexpr uint8_t kDefaultInterByDiagonal[15] = {16, 16, 16, 16, 17, 18, 20, 24, 25, 28, 33, 41, 54, 71, 91};

constexpr uint8_t default_factor(int size_id, int matrix_id, int x, int y) {
  if (size_id == 0) return kFlatScale;
  return matrix_id < kFirstInterMatrix ? kDefaultIntra[y][x] : kDefaultInterByDiagonal[x + y];
}

void parse_explicit_matrix(BitReader& bits, ScalingList& scaling, int size_id, int matrix_id) {
  // Only the low 8 bits of the running value matter, so unsigned sums may wrap.
  uint32_t next = 8;
  // The DC factor is coded first and also predicts the first list entry: a DC difference of 8
  // makes next 16, and a following difference of 0 stores 16 again.
  if (size_id >= 2) {
    next += static_cast<uint32_t>(hevc_bitreader_read_se(bits));
    scaling.dc[size_id - 2][matrix_id] = static_cast<uint8_t>(next);
  }
  const int log2_size = size_id == 0 ? 2 : 3;
  for (int i = 0; i < 1 << 2 * log2_size; ++i) {
    const auto [x, y] = kScans[log2_size][kScanDiagonal].position[i];
    next += static_cast<uint32_t>(hevc_bitreader_read_se(bits));
    scaling.lists[size_id][matrix_id][(y << log2_size) + x] = static_cast<uint8_t>(next);
  }
}

}  // namespace

void hevc_default_scaling_list(ScalingList& scaling) {
  for (int size_id = 0; size_id < 4; ++size_id) {
    for (int matrix_id = 0; matrix_id < 6; ++matrix_id) {
      for (int i = 0; i < 64; ++i) {
        scaling.lists[size_id][matrix_id][i] = default_factor(size_id, matrix_id, i % 8, i / 8);
      }
    }
  }
  for (auto& dc : scaling.dc) std::ranges::fill(dc, kFlatScale);
}

int hevc_parse_scaling_list(BitReader& bits, ScalingList& scaling) {
  for (int size_id = 0; size_id < 4; ++size_id) {
    const int step = size_id == 3 ? 3 : 1;  // there are no 32 x 32 chroma blocks
    for (int matrix_id = 0; matrix_id < 6; matrix_id += step) {
      if (hevc_bitreader_read_bit(bits)) {
        parse_explicit_matrix(bits, scaling, size_id, matrix_id);
        continue;
      }
      int delta;
      // For sizeId 3 only matrices 0 and 3 are coded, so matrix 3 may have a delta of 0 or 1, and
      // 1 gives ref_id 0.
      ZAVO_TRY(read_ue_up_to(bits, matrix_id / step, delta));
      // Zero selects the default, which is still in place since each matrix is visited once.
      if (delta == 0) continue;
      const int ref_id = matrix_id - delta * step;
      std::ranges::copy(scaling.lists[size_id][ref_id], scaling.lists[size_id][matrix_id]);
      if (size_id >= 2) scaling.dc[size_id - 2][matrix_id] = scaling.dc[size_id - 2][ref_id];
    }
  }
  return 0;
}

}  // namespace zavo
