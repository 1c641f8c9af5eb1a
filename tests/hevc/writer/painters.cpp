/*
 * Turns dice rolls into coding units and SAO parameters for randomised pictures. The unit builders
 * stack: patchwork gives size and PCM content, any_motion makes that an inter unit, and anything
 * may turn it into an intra or PCM unit and adds residuals. Values are drawn without regard to
 * slice type or block size, so the tree writer has to bend them to what the syntax permits.
 */
#include "hevc/writer/painters.h"

namespace zavo::test::h265 {
namespace {

constexpr int kPatchworkLow = 104;
constexpr int kPatchworkHigh = 136;

PredictionUnit any_prediction_unit(Dice& dice) {
  if (dice.one_in(2)) return {.merge = dice.roll(0, 4)};
  PredictionUnit unit;
  const int reach = dice.one_in(8) ? 400 : 5;
  for (const int list : {0, 1}) {
    // Both lists may come out as -1; the writer then falls back to entry 0 of list 0.
    unit.motion.ref[list] = dice.one_in(3) ? -1 : dice.roll(0, 15);
    unit.motion.mv[list] = {dice.roll(-reach, reach), dice.roll(-reach, reach)};
    unit.predictor[list] = dice.roll(0, 1);
  }
  return unit;
}

Residual any_residual(Dice& dice, int levels) {
  Residual residual;
  for (int64_t& dc : residual.dc) dc = dice.one_in(3) ? 0 : dice.roll(-8, 8);
  if (levels > 0 && dice.one_in(2)) {
    // There are either no quarters or four, so the writer can index them by child. The falling
    // level count ends the recursion.
    for (int i = 0; i < 4; ++i) residual.quarters.push_back(any_residual(dice, levels - 1));
  }
  return residual;
}

}  // namespace

CodingUnit patchwork(Dice& dice) {
  return {.log2_size = dice.roll(3, 6),
          .bypass = dice.one_in(5),
          .pcm_level = dice.roll(kPatchworkLow, kPatchworkHigh),
          .pcm_noise = dice.roll(0, 3)};
}

CodingUnit any_motion(Dice& dice) {
  CodingUnit unit = patchwork(dice);
  unit.mode = kInter;
  if (dice.one_in(2)) unit.partition = static_cast<Partition>(dice.roll(kTwoRows, kThinRight));
  for (PredictionUnit& prediction : unit.units) prediction = any_prediction_unit(dice);
  return unit;
}

CodingUnit anything(Dice& dice) {
  CodingUnit unit = any_motion(dice);
  if (dice.one_in(2)) {
    unit.mode = dice.one_in(3) ? kPcm : kIntra;
    unit.partition = dice.one_in(2) ? kQuarters : kWhole;
  }
  for (int& mode : unit.luma_modes) mode = dice.roll(kIntraPlanar, kIntraUpRight);
  unit.chroma_mode = dice.roll(0, 4);
  if (!dice.one_in(3)) unit.residual = any_residual(dice, 3);
  unit.qp_delta = dice.one_in(16) ? dice.roll(-26, 25) : dice.roll(-3, 3);
  return unit;
}

SaoChoice any_sao(Dice& dice) {
  SaoChoice choice{.merge_left = dice.one_in(5), .merge_up = dice.one_in(5)};
  for (SaoPlane& plane : choice.planes) {
    plane.type = dice.one_in(8) ? kSaoOff : dice.one_in(4) ? kSaoBand : kSaoEdge;
    plane.edge_class = dice.roll(0, 3);
    // Three times in four the band lies between 104 / 8 = 13 and 136 / 8 = 17, where the sample
    // values of patchwork fall.
    plane.band = dice.one_in(4) ? dice.roll(0, 31) : dice.roll(kPatchworkLow, kPatchworkHigh) / 8;
    for (int& offset : plane.offsets) offset = dice.roll(-7, 7);
  }
  return choice;
}

}  // namespace zavo::test::h265
