// Writes coding tree units (7.3.8.2 and below) and reconstructs them in the model picture as it goes.
#pragma once

#include "hevc/writer/cabac_encoder.h"
#include "hevc/writer/coding_unit.h"

namespace zavo::test::h265 {

class TreeWriter {
 public:
  TreeWriter(Picture& picture, CabacEncoder& cabac, Dice& dice, Painter paint)
      : picture_(picture),
        sps_(picture.sps),
        pps_(picture.pps),
        cabac_(cabac),
        dice_(dice),
        paint_(std::move(paint)) {}

  // The CTB must know its slice.
  void write_ctu(Rect area, const SaoChoice& sao);

  // At the start of a slice, a tile or a wavefront row.
  void restart_qp(int slice_qp) { qp_ = previous_qp_ = slice_qp; }

 private:
  struct TransformNode {
    Rect area;
    int log2_size;
    int depth;
    int index;
    std::array<int64_t, 3> parent_dc;
  };

  void write_sao(Rect area, const SaoChoice& choice);
  void write_sao_offsets(int plane, SaoPlane& sao);
  void write_quadtree(int x, int y, int log2_size);
  void start_quantisation_group(Rect area);
  void fit_unit_to_syntax();
  void write_coding_unit();
  void write_partition();
  void write_pcm_samples();
  void write_intra_modes();
  void write_prediction_unit(Rect area, const PredictionUnit& unit);
  Motion write_merge_index(Rect area, int index);
  Motion write_motion(Rect area, const PredictionUnit& unit);
  void write_vector_difference(Mv difference);
  bool write_transform_split(const TransformNode& node, bool wish);
  void write_transform_tree(const TransformNode& node, const Residual& residual);
  void write_transform_unit(const TransformNode& node, const std::array<int64_t, 3>& dc);
  void write_qp_delta();
  void write_block(int plane, Rect area, int64_t level);

  bool pcm_allowed() const;
  bool skipped() const;
  bool has_residual() const;
  int chroma_mode() const;

  // How many of the blocks to the left and above pass the test.
  template <class Test>
  int count_neighbours(Rect area, Test test) const {
    const Block* left = picture_.neighbour(area, area.x - 1, area.y);
    const Block* above = picture_.neighbour(area, area.x, area.y - 1);
    return (left && test(*left)) + (above && test(*above));
  }

  Picture& picture_;
  const Sps& sps_;
  const Pps& pps_;
  CabacEncoder& cabac_;
  Dice& dice_;
  Painter paint_;
  const SliceState* slice_ = nullptr;
  CodingUnit unit_;
  Rect unit_area_{};
  int qp_ = 0;
  int previous_qp_ = 0;
  bool qp_delta_due_ = false;
  int transform_blocks_ = 0;
};

}  // namespace zavo::test::h265
