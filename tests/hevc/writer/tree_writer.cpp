/*
 * Writes the syntax of a CTB through the CABAC encoder and applies each decision to the model
 * picture at once, since contexts, predictors and intra samples of later blocks depend on it.
 * write_ctu codes SAO and then descends the quadtree; at each leaf the painter's unit is first
 * fitted to what the syntax allows, then written, predicted and given its residual. Encoder calls
 * return the flag they coded, so the branches follow the path a parser would take. The current
 * unit, its area and the running QP are members shared by these steps.
 */
#include "hevc/writer/tree_writer.h"

#include <cstdlib>

#include "hevc/model/motion.h"
#include "hevc/model/samples.h"

namespace zavo::test::h265 {
namespace {

// Index 0 to 3 runs left to right, then top to bottom: quarter 2 of a 16x16 area at (0, 0) is the
// 8x8 area at (0, 8).
Rect quarter(Rect area, int index) {
  const int half = area.width / 2;
  return {area.x + index % 2 * half, area.y + index / 2 * half, half, half};
}

bool splits_into_rows(Partition partition) {
  return partition == kTwoRows || partition == kThinTop || partition == kThinBottom;
}

std::vector<Rect> prediction_areas(Rect area, Partition partition) {
  if (partition == kWhole) return {area};
  if (partition == kQuarters) return {quarter(area, 0), quarter(area, 1), quarter(area, 2), quarter(area, 3)};
  const int size = area.width;
  // Relies on the order of the enumerators: those below kQuarters that reach this line cut in
  // half. For size 32, kThinTop gives 8 and 24, kThinBottom 24 and 8.
  const int first = partition < kQuarters                             ? size / 2
                    : partition == kThinTop || partition == kThinLeft ? size / 4
                                                                      : 3 * size / 4;
  if (splits_into_rows(partition)) {
    return {{area.x, area.y, size, first}, {area.x, area.y + first, size, size - first}};
  }
  return {{area.x, area.y, first, size}, {area.x + first, area.y, size - first, size}};
}

// 8.4.2
std::array<int, 3> probable_modes(const Picture& picture, Rect area) {
  const auto mode_at = [&](int x, int y) {
    const Block* block = picture.neighbour(area, x, y);
    // A neighbour in the CTB row above counts as DC, just like a missing one.
    return block && y >> picture.sps.log2_ctb == area.y >> picture.sps.log2_ctb ? block->intra_mode
                                                                                : kIntraDc;
  };
  const int a = mode_at(area.x - 1, area.y);
  const int b = mode_at(area.x, area.y - 1);
  if (a == b && a <= kIntraDc) return {kIntraPlanar, kIntraDc, kIntraVertical};
  // Equal angular modes add their two nearest angles, wrapping within 2 to 33: mode 10 gives 9 and
  // 11, mode 2 gives 33 and 3.
  if (a == b) return {a, 2 + (a + 29) % 32, 2 + (a - 1) % 32};
  if (a != kIntraPlanar && b != kIntraPlanar) return {a, b, kIntraPlanar};
  // One of the two is planar here, so the third is DC unless DC is already the other one.
  return {a, b, a != kIntraDc && b != kIntraDc ? kIntraDc : kIntraVertical};
}

}  // namespace

void TreeWriter::write_ctu(Rect area, const SaoChoice& sao) {
  slice_ = &picture_.slice(area.x, area.y);
  if (sps_.sao && (slice_->sao_luma || (slice_->sao_chroma && sps_.chroma))) write_sao(area, sao);
  write_quadtree(area.x, area.y, sps_.log2_ctb);
}

void TreeWriter::write_sao(Rect area, const SaoChoice& choice) {
  auto& planes = picture_.ctb(area.x, area.y).sao;
  const auto merge = [&](int x, int y, bool wish) {
    // The merge flag exists only if the neighbour is available. Otherwise the wish is dropped
    // without a bin, and the parameters are coded in full.
    if (!picture_.neighbour(area, x, y) || !cabac_.bin(kSaoMerge, wish)) return false;
    planes = picture_.ctb(x, y).sao;
    return true;
  };
  if (merge(area.x - 1, area.y, choice.merge_left) || merge(area.x, area.y - 1, choice.merge_up)) return;
  for (int plane = 0; plane < sps_.planes(); ++plane) {
    if (!(plane ? slice_->sao_chroma : slice_->sao_luma)) continue;
    // The copy in the picture is adjusted below to what the syntax can express, so that the loop
    // filter uses the values a decoder would derive.
    SaoPlane& sao = planes[plane] = choice.planes[plane];
    if (plane == 2) {
      // The second chroma plane has no type or edge class of its own in the syntax, but it does
      // have its own offsets and band.
      sao.type = planes[1].type;
      sao.edge_class = planes[1].edge_class;
    } else if (cabac_.bin(kSaoType, sao.type != kSaoOff)) {
      cabac_.bypass(sao.type == kSaoEdge);
    }
    if (sao.type != kSaoOff) write_sao_offsets(plane, sao);
  }
}

void TreeWriter::write_sao_offsets(int plane, SaoPlane& sao) {
  for (const int offset : sao.offsets) cabac_.bypass_unary(std::abs(offset), 7);
  if (sao.type == kSaoBand) {
    for (const int offset : sao.offsets) {
      if (offset != 0) cabac_.bypass(offset < 0);
    }
    cabac_.bypass_bits(5, sao.band);
  } else {
    // Signs of edge offsets are not coded but follow from the position: -3, 2, 5, -1 becomes 3, 2,
    // -5, -1.
    for (int i = 0; i < 4; ++i) sao.offsets[i] = std::abs(sao.offsets[i]) * (i < 2 ? 1 : -1);
    if (plane < 2) cabac_.bypass_bits(2, sao.edge_class);
  }
}

void TreeWriter::write_quadtree(int x, int y, int log2_size) {
  if (!picture_.planes[0].contains(x, y)) return;
  const Rect area{x, y, 1 << log2_size, 1 << log2_size};
  const int depth = sps_.log2_ctb - log2_size;
  // The painter is asked at each node, not just at leaves, because the size it wishes for decides
  // the split. When a node splits, its children overwrite this unit.
  unit_ = paint_(dice_);
  bool split = log2_size > sps_.log2_min_cb;
  // A block that crosses the picture edge splits without a flag, and one of the smallest size
  // stays whole without a flag.
  if (split && picture_.planes[0].contains(x + area.width - 1, y + area.height - 1)) {
    const int deeper = count_neighbours(area, [&](const Block& block) { return block.depth > depth; });
    split = cabac_.bin(kSplitCu + deeper, unit_.log2_size < log2_size);
  }
  // Nested nodes down to the permitted depth each start a group, so the innermost one counts. This
  // must come before the split, as a group can span several units.
  if (pps_.qp_delta_depth && depth <= *pps_.qp_delta_depth) start_quantisation_group(area);
  if (split) {
    for (int i = 0; i < 4; ++i) write_quadtree(quarter(area, i).x, quarter(area, i).y, log2_size - 1);
    return;
  }
  unit_area_ = area;
  unit_.log2_size = log2_size;
  // The flags stored below, skipped() above all, depend on the fitted mode and partition.
  fit_unit_to_syntax();
  // Gives the unit a number of its own even if it ends up without a transform tree.
  ++transform_blocks_;
  picture_.update(area, [&](Block& block) {
    block.intra = unit_.mode != kInter;
    block.skipped = skipped();
    block.unfiltered = unit_.bypass || (unit_.mode == kPcm && sps_.pcm->unfiltered);
    block.depth = depth;
    block.transform_block = transform_blocks_;
  });
  write_coding_unit();
  // The QP is stored after coding because a delta inside the unit may have changed it.
  picture_.update(area, [&](Block& block) {
    block.predicted = true;
    block.qp = qp_;
  });
  previous_qp_ = qp_;
}

// 8.6.1
void TreeWriter::start_quantisation_group(Rect area) {
  const int ctb_size = 1 << sps_.log2_ctb;
  // Neighbours outside the current CTB are replaced by the QP of the unit coded last, or the slice
  // QP after a restart. The average rounds up: 30 and 33 give 32.
  const int left = area.x % ctb_size ? picture_.block(area.x - 1, area.y).qp : previous_qp_;
  const int above = area.y % ctb_size ? picture_.block(area.x, area.y - 1).qp : previous_qp_;
  qp_ = (left + above + 1) >> 1;
  qp_delta_due_ = true;
}

bool TreeWriter::pcm_allowed() const {
  return sps_.pcm && unit_.log2_size >= sps_.pcm->log2_min_size && unit_.log2_size <= sps_.pcm->log2_max_size;
}

bool TreeWriter::has_residual() const {
  // Quarters count even if their levels are zero, since the split they ask for needs a transform
  // tree.
  return unit_.residual.dc != Residual{}.dc || !unit_.residual.quarters.empty();
}

bool TreeWriter::skipped() const {
  return unit_.mode == kInter && unit_.partition == kWhole && unit_.units[0].merge && !has_residual();
}

int TreeWriter::chroma_mode() const {
  constexpr int kModes[] = {kIntraPlanar, kIntraVertical, kIntraHorizontal, kIntraDc};
  if (unit_.chroma_mode == 4) return unit_.luma_modes[0];
  // Mode 4 already stands for the luma mode, so a table entry equal to it is replaced: chroma mode
  // 1 with vertical luma means kIntraUpRight.
  return kModes[unit_.chroma_mode] == unit_.luma_modes[0] ? kIntraUpRight : kModes[unit_.chroma_mode];
}

void TreeWriter::fit_unit_to_syntax() {
  unit_.bypass &= pps_.bypass;
  if (unit_.mode == kInter && slice_->type == kI) unit_.mode = kPcm;
  if (unit_.mode == kPcm && !pcm_allowed()) unit_.mode = kIntra;
  const bool smallest = unit_.log2_size == sps_.log2_min_cb;
  bool allowed = unit_.mode == kInter && (unit_.partition < kQuarters || (sps_.amp && !smallest));
  if (unit_.partition == kQuarters) {
    // Quarters need the smallest coding block size, and for inter units also one above 8x8.
    allowed = smallest && (unit_.mode == kIntra || (unit_.mode == kInter && unit_.log2_size > 3));
  }
  if (!allowed) unit_.partition = kWhole;
}

void TreeWriter::write_coding_unit() {
  if (pps_.bypass) cabac_.bin(kBypassFlag, unit_.bypass);
  if (slice_->type != kI) {
    const int context =
        kSkipFlag + count_neighbours(unit_area_, [](const Block& block) { return block.skipped; });
    // A skipped unit consists of its merge index alone, with no mode, partition or residual.
    if (cabac_.bin(context, skipped())) return write_prediction_unit(unit_area_, unit_.units[0]);
    cabac_.bin(kPredMode, unit_.mode != kInter);
  }
  write_partition();
  if (unit_.mode == kInter) {
    const std::vector<Rect> areas = prediction_areas(unit_area_, unit_.partition);
    for (size_t i = 0; i < areas.size(); ++i) write_prediction_unit(areas[i], unit_.units[i]);
    // A whole merged unit without a residual would have been skipped above, so the residual flag
    // is implied here.
    const bool residual_implied = unit_.partition == kWhole && unit_.units[0].merge;
    if (!residual_implied && !cabac_.bin(kRootCbf, has_residual())) return;
  } else {
    // The PCM flag is a terminating bin, because raw sample bits follow it directly.
    if (unit_.partition == kWhole && pcm_allowed() && cabac_.terminate(unit_.mode == kPcm)) {
      return write_pcm_samples();
    }
    write_intra_modes();
  }
  // The root has no parent, so nonzero entries stand in to let the chroma flags be coded. Without
  // chroma they are zero, which suppresses the flags.
  write_transform_tree({unit_area_, unit_.log2_size, 0, 0, {1, sps_.chroma, sps_.chroma}}, unit_.residual);
}

void TreeWriter::write_partition() {
  const Partition partition = unit_.partition;
  const bool smallest = unit_.log2_size == sps_.log2_min_cb;
  if (unit_.mode != kInter && !smallest) return;
  // One bin is enough for intra units, which are either whole or in quarters.
  if (cabac_.bin(kPartMode, partition == kWhole) || unit_.mode != kInter) return;
  const bool rows = cabac_.bin(kPartMode + 1, splits_into_rows(partition));
  if (smallest) {
    // After two zero bins, a third tells columns from quarters. At 8x8 quarters are ruled out, so
    // columns need no further bin.
    if (!rows && unit_.log2_size > 3) cabac_.bin(kPartMode + 2, partition == kTwoColumns);
  } else if (sps_.amp && !cabac_.bin(kPartMode + 3, partition < kQuarters)) {
    // Tells the thin part's side: kThinBottom is coded as 0, 1, 0, 1 in total.
    cabac_.bypass(partition == kThinBottom || partition == kThinRight);
  }
}

void TreeWriter::write_pcm_samples() {
  for (int plane = 0; plane < sps_.planes(); ++plane) {
    const int depth = plane ? sps_.pcm->chroma_depth : sps_.pcm->luma_depth;
    unit_area_.in_plane(plane).for_each([&](int x, int y) {
      // The 8-bit value is reduced to the PCM depth, and the model gets what survives: at depth 5,
      // 133 is coded as 16 and read back as 128.
      const int coded = (unit_.pcm_level + dice_.roll(0, unit_.pcm_noise)) << depth >> 8;
      cabac_.bits.u(depth, coded);
      picture_.planes[plane].at(x, y) = coded << 8 >> depth;
    });
  }
}

void TreeWriter::write_intra_modes() {
  const std::vector<Rect> areas = prediction_areas(unit_area_, unit_.partition);
  // The syntax puts the flags of all parts before the first index or remainder, hence two loops.
  // The mode is stored before the probable modes of the next part are asked for.
  for (size_t i = 0; i < areas.size(); ++i) {
    cabac_.bin(kPrevIntraMode,
               std::ranges::count(probable_modes(picture_, areas[i]), unit_.luma_modes[i]) > 0);
    picture_.update(areas[i], [&](Block& block) { block.intra_mode = unit_.luma_modes[i]; });
  }
  for (size_t i = 0; i < areas.size(); ++i) {
    const int mode = unit_.luma_modes[i];
    const std::array<int, 3> probable = probable_modes(picture_, areas[i]);
    if (const auto found = std::ranges::find(probable, mode); found != probable.end()) {
      cabac_.bypass_unary(found - probable.begin(), 2);
    } else {
      // Leaving out the three probable modes makes the other 32 fit 5 bits: with 0, 10 and 26
      // probable, mode 12 is coded as 12 - 2 = 10.
      cabac_.bypass_bits(5, mode - std::ranges::count_if(probable, [&](int other) { return other < mode; }));
    }
  }
  if (sps_.chroma && cabac_.bin(kChromaMode, unit_.chroma_mode != 4)) {
    cabac_.bypass_bits(2, unit_.chroma_mode);
  }
}

void TreeWriter::write_prediction_unit(Rect area, const PredictionUnit& unit) {
  if (!skipped()) cabac_.bin(kMergeFlag, unit.merge.has_value());
  const Motion motion = unit.merge ? write_merge_index(area, *unit.merge) : write_motion(area, unit);
  predict_inter(picture_, area, motion);
  // The motion must be in the picture before the next prediction unit, which may derive its
  // candidates from it.
  picture_.update(area, [&](Block& block) {
    block.predicted = true;
    block.motion = motion;
  });
}

Motion TreeWriter::write_merge_index(Rect area, int index) {
  const int count = slice_->merge_candidates;
  // Wraps the wish into the slice's range: index 4 of 3 candidates becomes 1. The first bin has a
  // context, the rest are bypass bins.
  index %= count;
  if (count > 1 && cabac_.bin(kMergeIndex, index > 0)) cabac_.bypass_unary(index - 1, count - 2);
  return merge_candidate(picture_, unit_area_, area, index);
}

Motion TreeWriter::write_motion(Rect area, const PredictionUnit& unit) {
  const bool small = area.width + area.height == 12;
  const bool second = slice_->type == kB && unit.motion.uses(1);
  // Blocks of 8x4 and 4x8 cannot use both lists, so list 1 wins if the unit asks for both. List 0
  // is the fallback if it asks for neither.
  const bool first = !second || (unit.motion.uses(0) && !small);
  if (slice_->type == kB &&
      (small || !cabac_.bin(kInterDirection + sps_.log2_ctb - unit_.log2_size, first && second))) {
    cabac_.bin(kInterDirection + 4, second);
  }
  Motion motion;
  for (const int list : {0, 1}) {
    if (!(list ? second : first)) continue;
    const int last = slice_->refs[list] - 1;
    // An unset reference becomes 0 and a large one wraps: 7 with three references gives 1.
    const int ref = motion.ref[list] = std::max(unit.motion.ref[list], 0) % (last + 1);
    // At most two bins have contexts, and the last possible index needs no closing zero: index 3
    // of 4 is coded as 1, 1 here and a 1 in bypass.
    for (int i = 0; i < std::min({ref + 1, last, 2}); ++i) cabac_.bin(kRefIndex + i, i < ref);
    cabac_.bypass_unary(ref - 2, last - 2);
    const Mv predictor = vector_predictor(picture_, area, list, ref, unit.predictor[list]);
    if (list == 1 && first && slice_->mvd_l1_zero) {
      // With this slice flag, list 1 of a bi-predicted block sends no difference, so the painter's
      // vector gives way to the predictor.
      motion.mv[list] = predictor;
    } else {
      const Mv mv = motion.mv[list] = unit.motion.mv[list];
      // The difference wraps to 16 bits, as does the decoder's sum: vector 5 with predictor -32768
      // sends -32763.
      write_vector_difference(
          {static_cast<int16_t>(mv.x - predictor.x), static_cast<int16_t>(mv.y - predictor.y)});
    }
    cabac_.bin(kMvpFlag, unit.predictor[list]);
  }
  return motion;
}

void TreeWriter::write_vector_difference(Mv difference) {
  std::vector<int> moving;
  for (const int value : {difference.x, difference.y}) {
    if (cabac_.bin(kMvdAbove0, value != 0)) moving.push_back(value);
  }
  // The syntax interleaves the components: both zero tests, both tests for above 1, then magnitude
  // and sign of each. A zero component drops out after its first bin.
  for (const int value : moving) cabac_.bin(kMvdAbove1, std::abs(value) > 1);
  for (const int value : moving) {
    if (std::abs(value) > 1) cabac_.bypass_exp_golomb(std::abs(value) - 2, 1);
    cabac_.bypass(value < 0);
  }
}

bool TreeWriter::write_transform_split(const TransformNode& node, bool wish) {
  const bool intra = unit_.mode == kIntra;
  const bool partitioned = unit_.partition != kWhole;
  const int max_depth = intra ? sps_.transform_depth_intra + partitioned : sps_.transform_depth_inter;
  if (node.log2_size > sps_.log2_max_tb) return true;
  // Intra quarters always split at the root, as do partitioned inter units if no transform depth
  // is allowed. No flag is coded for this or for the size limits.
  if (partitioned && node.depth == 0 && (intra || max_depth == 0)) return true;
  if (node.log2_size == sps_.log2_min_tb || node.depth >= max_depth) return false;
  return cabac_.bin(kSplitTransform + 5 - node.log2_size, wish);
}

void TreeWriter::write_transform_tree(const TransformNode& node, const Residual& residual) {
  const bool split = write_transform_split(node, !residual.quarters.empty());
  std::array<int64_t, 3> dc = residual.dc;
  for (const int plane : {1, 2}) {
    // Chroma levels can exist only below a parent that has them. At 4x4 luma no flags are coded,
    // and the parent's levels are kept for the shared chroma blocks.
    if (node.log2_size == 2 || node.parent_dc[plane] == 0) {
      dc[plane] = node.parent_dc[plane];
    } else {
      cabac_.bin(kCbfChroma + node.depth, dc[plane] != 0);
    }
  }
  if (split) {
    for (int i = 0; i < 4; ++i) {
      write_transform_tree({quarter(node.area, i), node.log2_size - 1, node.depth + 1, i, dc},
                           residual.quarters.empty() ? residual : residual.quarters[i]);
    }
    return;
  }
  // The luma flag is left out only at the root of an inter unit without chroma levels.
  if (unit_.mode == kIntra || node.depth > 0 || dc[1] || dc[2]) {
    cabac_.bin(kCbfLuma + (node.depth == 0), dc[0] != 0);
  } else if (dc[0] == 0) {
    dc[0] = 1;  // the flag is inferred, so there must be a coefficient
  }
  write_transform_unit(node, dc);
}

void TreeWriter::write_transform_unit(const TransformNode& node, const std::array<int64_t, 3>& dc) {
  // The delta precedes the first levels of its group. For 4x4 luma, dc still holds the shared
  // chroma levels, so the first of the four blocks sends the delta even if its own luma is zero.
  if (qp_delta_due_ && dc != Residual{}.dc) write_qp_delta();
  write_block(0, node.area, dc[0]);
  // Four 4x4 luma blocks share their chroma blocks, which follow the last of them.
  const bool shared = node.log2_size == 2;
  ++transform_blocks_;
  picture_.update(node.area, [&](Block& block) {
    block.predicted = true;
    block.has_luma_residual = dc[0] != 0;
    block.transform_block = transform_blocks_;
  });
  if (shared && node.index < 3) return;
  // Steps back from the fourth luma block to the first: (12, 4) gives the 8x8 area at (8, 0).
  const Rect chroma_area = shared ? Rect{node.area.x - 4, node.area.y - 4, 8, 8} : node.area;
  for (int plane = 1; plane < sps_.planes(); ++plane) write_block(plane, chroma_area, dc[plane]);
}

void TreeWriter::write_qp_delta() {
  const int size = std::abs(unit_.qp_delta);
  // Up to five bins in unary: 3 is coded as 1, 1, 1, 0, while 7 takes five ones and leaves 2 for
  // the Exp-Golomb part.
  for (int i = 0; i < std::min(size + 1, 5); ++i) cabac_.bin(kQpDelta + (i > 0), i < size);
  if (size >= 5) cabac_.bypass_exp_golomb(size - 5, 0);
  if (size > 0) cabac_.bypass(unit_.qp_delta < 0);
  // Keeps the QP within 0 to 51: 50 plus 3 becomes 1. The cleared flag limits a group to one
  // delta.
  qp_ = (qp_ + unit_.qp_delta % 52 + 52) % 52;
  qp_delta_due_ = false;
}

void TreeWriter::write_block(int plane, Rect area, int64_t level) {
  const bool chroma = plane > 0;
  if (unit_.mode == kIntra) {
    // Prediction is needed even without a level, and before the residual is added to it.
    predict_intra(picture_, plane, area, chroma ? chroma_mode() : picture_.block(area.x, area.y).intra_mode);
  }
  if (level == 0) return;
  const int size_context = chroma ? 4 : std::countr_zero(static_cast<unsigned>(area.width)) - 2;
  // Both bins are zero, which puts the last coefficient at position 0, 0: a block has a single DC
  // level at most.
  cabac_.bin(kLastX + size_context, false);
  cabac_.bin(kLastY + size_context, false);
  const int64_t size = std::abs(level);
  if (cabac_.bin(kLevelAbove1 + chroma, size > 1)) cabac_.bin(kLevelAbove2 + chroma, size > 2);
  cabac_.bypass(level < 0);
  // What the two flags cannot express follows after the sign: level 9 gives four ones and then 9 -
  // 7 = 2 in Exp-Golomb code.
  if (size >= 3) cabac_.bypass_unary(size - 3, 4);
  if (size >= 7) cabac_.bypass_exp_golomb(size - 7, 1);
  add_residual(picture_, plane, area, level, qp_, unit_.bypass);
}

}  // namespace zavo::test::h265
