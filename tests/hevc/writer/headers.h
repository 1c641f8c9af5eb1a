// Parameter sets and slice headers as plain records. The defaults make a small valid stream without
// in-loop filters, and nothing is checked, so that a test can write what a decoder must refuse.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "hevc/writer/bit_writer.h"

namespace zavo::test::h265 {

struct ShortTermRef {
  int delta;
  bool used = true;
};

struct ShortTermSet {
  std::vector<ShortTermRef> refs{};  // earlier pictures, then later ones; the nearest first in each
  int predicted_by = 0;              // deltaRps; when not 0 the set is coded against one in the SPS ...
  int predicted_from = 1;            // ... this many sets back
};

struct LongTermRef {
  int poc;
  bool with_msb = false;
  bool used = true;
  std::optional<int> sps_index{};  // entries that have one come first
};

struct PcmFormat {
  int luma_depth = 8;
  int chroma_depth = 8;
  int log2_min_size = 3;
  int log2_max_size = 4;
  bool unfiltered = false;
};

struct Sps {
  int ctb_columns() const { return ((width - 1) >> log2_ctb) + 1; }
  int ctb_rows() const { return ((height - 1) >> log2_ctb) + 1; }
  int ctb_count() const { return ctb_columns() * ctb_rows(); }
  int planes() const { return chroma ? 3 : 1; }

  int id = 0;
  int layer = 0;
  bool chroma = true;
  int width = 64;
  int height = 48;
  std::array<uint32_t, 4> window{};  // left, right, top, bottom, in chroma samples
  int log2_max_poc_lsb = 4;
  int reorder = 0;
  int log2_min_cb = 3;
  int log2_ctb = 4;
  int log2_min_tb = 2;
  int log2_max_tb = 4;
  int transform_depth_inter = 1;
  int transform_depth_intra = 1;
  bool amp = true;
  bool sao = false;
  std::optional<PcmFormat> pcm = PcmFormat{};
  std::vector<ShortTermSet> short_term_sets{};
  bool long_term = false;
  std::vector<LongTermRef> long_term_candidates{};
  bool temporal_mvp = false;
  bool strong_intra_smoothing = false;
};

struct Tiles {
  int columns = 1;
  int rows = 1;
  std::vector<int> widths{};  // all but the last; both empty for uniform spacing
  std::vector<int> heights{};
  bool filter_across = true;
};

struct Deblocking {
  bool enabled = true;
  int beta_offset_div2 = 0;
  int tc_offset_div2 = 0;
};

// Dependent segments, slice chroma offsets, list modification, deblocking override and the like are always
// allowed, which leaves the choice to the slice header.
struct Pps {
  int id = 0;
  int default_refs = 1;
  int init_qp = 26;
  bool constrained_intra = false;
  std::optional<int> qp_delta_depth{};
  std::array<int, 2> chroma_qp_offset{};
  bool weighted = false;
  bool bypass = false;
  std::optional<Tiles> tiles{};
  bool wavefronts = false;
  Deblocking deblocking{.enabled = false};
  int log2_merge_level = 2;
};

// What all slices of a picture share.
struct PictureHeader {
  int nal_type = kIdr;
  int poc = 0;
  ShortTermSet short_term{};
  std::optional<int> short_term_index{};  // names the SPS's copy of short_term
  std::vector<LongTermRef> long_term{};
  bool output = true;
  bool discard_prior_pictures = false;
};

enum SliceType { kB, kP, kI };

struct Weight {
  int delta = 0;   // from the weight that changes nothing
  int offset = 0;  // as coded: for chroma, the difference from its prediction
};

struct WeightTable {
  std::array<int, 2> log2_denominator{};                      // luma, chroma
  std::array<std::vector<std::array<Weight, 3>>, 2> lists{};  // references beyond the end are not weighted
};

struct Slice {
  int lists() const { return type == kB ? 2 : type == kP; }

  int start = 0;           // in tile scan
  bool dependent = false;  // then nothing below counts
  SliceType type = kI;
  bool sao_luma = true;
  bool sao_chroma = true;
  std::array<int, 2> refs{1, 1};
  std::array<std::vector<int>, 2> list_entries{};
  bool mvd_l1_zero = false;
  bool cabac_init = false;
  int collocated_list = 0;
  int collocated_index = 0;
  WeightTable weights{};
  int merge_candidates = 5;
  int qp = 30;
  std::array<int, 2> chroma_qp_offset{};
  std::optional<Deblocking> deblocking{};
  bool filter_across = true;
  int entry_point_bits = 20;
  bool end_of_subset_one_bit = true;  // ends each substream but the last; flushed as a 1 would be
};

struct SegmentPlace {
  int raster_address;
  bool dependent;
  std::vector<size_t> entry_points;
};

Bytes vps_unit();
Bytes sps_unit(const Sps& sps);
Bytes pps_unit(const Pps& pps, int sps_id);
Bytes segment_header(const Sps& sps, const Pps& pps, const PictureHeader& picture, const Slice& slice,
                     const SegmentPlace& place);

}  // namespace zavo::test::h265
