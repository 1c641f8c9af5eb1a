// What a test wishes a block to be. Where the syntax does not allow a wish, the writer takes the nearest
// thing that it does allow: PCM in an I slice, intra where PCM has no such size, an index modulo its count.
#pragma once

#include <functional>
#include <random>

#include "hevc/model/picture.h"

namespace zavo::test::h265 {

// The same numbers with every standard library, which the distributions do not promise.
class Dice {
 public:
  explicit Dice(uint32_t seed) : engine_(seed) {}
  int roll(int low, int high) { return low + static_cast<int>(engine_() % (high - low + 1)); }
  bool one_in(int count) { return roll(1, count) == 1; }

 private:
  std::mt19937 engine_;
};

enum Mode { kPcm, kIntra, kInter };
enum Partition { kWhole, kTwoRows, kTwoColumns, kQuarters, kThinTop, kThinBottom, kThinLeft, kThinRight };

struct PredictionUnit {
  std::optional<int> merge{};
  Motion motion{.ref = {0, -1}};  // the result: the writer works out the difference to code
  std::array<int, 2> predictor{};
};

struct Residual {
  std::array<int64_t, 3> dc{};       // in a split node, 0 for chroma silences everything below
  std::vector<Residual> quarters{};  // none or four; a forced split repeats the node
};

struct CodingUnit {
  int log2_size = 4;  // at most
  Mode mode = kPcm;
  bool bypass = false;
  int pcm_level = 0;  // samples are drawn from pcm_level to pcm_level + pcm_noise
  int pcm_noise = 255;
  Partition partition = kWhole;
  std::array<int, 4> luma_modes{};
  int chroma_mode = 4;  // intra_chroma_pred_mode
  std::array<PredictionUnit, 4> units{};
  Residual residual{};
  int qp_delta = 0;
};

struct SaoChoice {
  bool merge_left = false;
  bool merge_up = false;
  std::array<SaoPlane, 3> planes{};
};

// Asked at every node of the coding tree.
using Painter = std::function<CodingUnit(Dice&)>;

}  // namespace zavo::test::h265
