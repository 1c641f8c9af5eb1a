// SAO classifies a sample by neighbours that are deblocked but have no offset yet, so the kernels read from
// a copy. The scratch picture holds the CTB row in hand, at the same columns as the picture.
#include "hevc/sao_filter.h"

#include <algorithm>
#include <cstring>

namespace zavo {
namespace {

struct Region {
  uint8_t* picture;
  uint8_t* scratch;
  ptrdiff_t stride;
  ptrdiff_t scratch_stride;
  int width, height;
};

Region region_at(const HevcDecoder& dec, int c_idx, int x0, int y0, int luma_width) {
  const SeqParamSet& sps = *dec.active_sps;
  const int shift = chroma_shift(c_idx);
  return {dec.sample_at(c_idx, x0 >> shift, y0 >> shift),
          dec.sao_frame->plane[c_idx] + (x0 >> shift),
          dec.frame->stride[c_idx],
          dec.sao_frame->stride[c_idx],
          std::min(luma_width, sps.width - x0) >> shift,
          std::min(sps.ctb_size(), sps.height - y0) >> shift};
}

// The line above a row has its offsets by the time that the row is filtered, so it is put aside beforehand.
// It waits two lines above the scratch, and moves down when its turn comes.
void rotate_line_above(const Region& row) {
  uint8_t* above = row.scratch - row.scratch_stride;
  uint8_t* waiting = above - row.scratch_stride;
  std::memcpy(above, waiting, row.width);
  std::memcpy(waiting, row.picture + (row.height - 1) * row.stride, row.width);
}

// Copies the CTB with the line below it and the column on each side. The left one is there already if its
// CTB was filtered. Whatever is copied beyond these, margins included, is never used.
void copy_to_scratch(const Region& ctb, bool left_is_filtered) {
  constexpr int kChunk = 16;
  for (int y = 0; y <= ctb.height; ++y) {
    uint8_t* dst = ctb.scratch + y * ctb.scratch_stride;
    const uint8_t* src = ctb.picture + y * ctb.stride;
    if (!left_is_filtered) dst[-1] = src[-1];
    for (int x = 0; x <= ctb.width; x += kChunk) std::memcpy(dst + x, src + x, kChunk);
  }
}

void hevc_sao_restore_bypass_samples(const HevcDecoder& dec, const Region& ctb, int x0, int y0, int c_idx) {
  const int shift = chroma_shift(c_idx);
  const int block_size = 1 << (kLog2MinPuSize - shift);
  for (int y = 0; y < ctb.height; ++y) {
    const uint8_t* bypass = &dec.maps.bypass_map[dec.active_sps->min_pu_index(x0, y0 + (y << shift))];
    for (int x = 0; x < ctb.width; x += block_size) {
      if (*bypass++) {
        std::copy_n(ctb.scratch + y * ctb.scratch_stride + x, block_size, ctb.picture + y * ctb.stride + x);
      }
    }
  }
}

// The sides and corners of a CTB across which samples must not be compared, in the kernels' order.
struct Restrictions {
  uint8_t vert_edge[2], horiz_edge[2], diag_edge[4];

  bool operator==(const Restrictions&) const = default;
};

Restrictions find_restrictions(const HevcDecoder& dec, int column, int row) {
  const SeqParamSet& sps = *dec.active_sps;
  const PictureMaps& maps = dec.maps;
  const int rs = row * sps.ctb_width + column;
  const auto closed = [&](int dx, int dy) -> uint8_t {
    if (!in_range(column + dx, 0, sps.ctb_width - 1) || !in_range(row + dy, 0, sps.ctb_height - 1)) {
      return false;
    }
    const int other = rs + dy * sps.ctb_width + dx;
    if (!dec.active_pps->loop_filter_across_tiles && maps.scan.tile_id[other] != maps.scan.tile_id[rs]) {
      return true;
    }
    if (maps.slice_address_map[other] == maps.slice_address_map[rs]) return false;
    // Between two slices, the flag of the later one decides for both.
    const bool other_is_later = maps.scan.ctb_addr_rs_to_ts[other] > maps.scan.ctb_addr_rs_to_ts[rs];
    return !maps.filter_across_slices_map[other_is_later ? other : rs];
  };
  return {{closed(-1, 0), closed(1, 0)},
          {closed(0, -1), closed(0, 1)},
          {closed(-1, -1), closed(1, -1), closed(1, 1), closed(-1, 1)}};
}

void hevc_sao_filter_ctb(HevcDecoder& dec, int x0, int y0) {
  const SeqParamSet& sps = *dec.active_sps;
  const int column = x0 >> sps.log2_ctb_size, row = y0 >> sps.log2_ctb_size;
  SaoCtbParams* sao = &dec.maps.sao_params[sps.ctb_index(x0, y0)];
  if (sao->type_idx[0] == kSaoOff && sao->type_idx[1] == kSaoOff) return;

  const int borders[4] = {column == 0, row == 0, column == sps.ctb_width - 1, row == sps.ctb_height - 1};
  const bool has_boundaries = dec.slice_index > 0 || !dec.active_pps->loop_filter_across_tiles;
  const Restrictions closed = has_boundaries ? find_restrictions(dec, column, row) : Restrictions{};

  for (int c_idx = 0; c_idx < sps.component_count(); ++c_idx) {
    if (sao->type_idx[c_idx] == kSaoOff) continue;
    const Region ctb = region_at(dec, c_idx, x0, y0, sps.ctb_size());
    copy_to_scratch(ctb, column > 0 && sao[-1].type_idx[c_idx] == kSaoApplied);
    if (sao->type_idx[c_idx] == kSaoEdge && closed != Restrictions{}) {
      dec.dsp.sao_edge_restore(ctb.picture, ctb.scratch, ctb.stride, ctb.scratch_stride, *sao, borders,
                               ctb.width, ctb.height, c_idx, closed.vert_edge, closed.horiz_edge,
                               closed.diag_edge);
    } else {
      const SaoFn kernel = sao->type_idx[c_idx] == kSaoBand ? dec.dsp.sao_band : dec.dsp.sao_edge;
      kernel(ctb.picture, ctb.scratch, ctb.stride, ctb.scratch_stride, *sao, borders, ctb.width, ctb.height,
             c_idx);
    }
    if (dec.may_bypass_filters()) hevc_sao_restore_bypass_samples(dec, ctb, x0, y0, c_idx);
    sao->type_idx[c_idx] = kSaoApplied;
  }
}

}  // namespace

void hevc_sao_filter_row(HevcDecoder& dec, int y0) {
  const SeqParamSet& sps = *dec.active_sps;
  for (int c_idx = 0; c_idx < sps.component_count(); ++c_idx) {
    rotate_line_above(region_at(dec, c_idx, 0, y0, sps.width));
  }
  for (int x0 = 0; x0 < sps.width; x0 += sps.ctb_size()) hevc_sao_filter_ctb(dec, x0, y0);
}

}  // namespace zavo
