// What later blocks and the in-loop filters need to know about the picture being decoded.
#pragma once

#include <cstring>

#include "codec/buffer_pool.h"
#include "hevc/dsp/sao.h"
#include "hevc/tile_scan.h"

namespace zavo {

inline constexpr int kCodingTreeDepths = 4;

// Unless it says otherwise, a map is never cleared: each entry is written before the picture reads it.
struct PictureMaps {  // NOLINT(bugprone-reserved-identifier): in the compiler's own assignment
  // By CTB, in raster order.
  TileScan scan;
  MemArray<SaoCtbParams> sao_params;
  MemArray<DeblockCtbParams> deblock_params;
  MemArray<bool> filter_across_slices_map;
  MemArray<int32_t> slice_address_map;  // -1 until the CTB is reached

  // cu_skip_flag, in one map for each depth, so that a coding unit of any size writes one byte.
  MemArray<bool> skip_maps[kCodingTreeDepths];

  // By minimum coding block.
  MemArray<uint8_t> depth_map;
  MemArray<int8_t> qp_y_map;

  // By 4 x 4 block. The last two start each picture clear.
  MemArray<uint8_t> intra_mode_map;
  MemArray<uint8_t> cbf_luma_map;
  MemArray<uint8_t> bypass_map;  // samples that the in-loop filters must leave alone

  // Boundary strengths: for each 8 x 8 block, the two halves of its top and of its left edge. Clear at first.
  MemArray<uint8_t> bs_horizontal;
  MemArray<uint8_t> bs_vertical;

  // What each picture keeps for later ones.
  BufferPoolHandle motion_pool;
  BufferPoolHandle ctb_lists_pool;
};

// With room to read one CTB's width of strengths from any block.
inline int strength_map_size(const SeqParamSet& sps) { return sps.min_pu_width * sps.min_pu_height / 2 + 16; }

[[nodiscard]] int hevc_alloc_picture_maps(PictureMaps& maps, const SeqParamSet& sps);
inline void hevc_free_picture_maps(PictureMaps& maps) { maps = {}; }

template <int Size>
void fill_square(void* first, ptrdiff_t stride, int value) {
  for (int y = 0; y < Size; ++y) std::memset(static_cast<uint8_t*>(first) + y * stride, value, Size);
}

// Sets a square of 1 to 16 entries a side in a byte map, with one store a row.
inline void fill_map(void* first, ptrdiff_t stride, int log2_size, int value) {
  switch (log2_size) {
    case 0: return fill_square<1>(first, stride, value);
    case 1: return fill_square<2>(first, stride, value);
    case 2: return fill_square<4>(first, stride, value);
    case 3: return fill_square<8>(first, stride, value);
    default: return fill_square<16>(first, stride, value);
  }
}

// The same for the square of luma samples at (x0, y0), in a map of 4 x 4 blocks.
inline void fill_pu_map(const MemArray<uint8_t>& map, const SeqParamSet& sps, int x0, int y0, int log2_size,
                        int value) {
  fill_map(&map[sps.min_pu_index(x0, y0)], sps.min_pu_width, log2_size - kLog2MinPuSize, value);
}

}  // namespace zavo
