// The arithmetic encoder of clause 9.3, with the contexts that the writer's syntax needs.
#pragma once

#include <array>
#include <cstdint>

#include "hevc/writer/bit_writer.h"

namespace zavo::test::h265 {

// The first context of each element. Blocks have only a DC coefficient, which needs one last-position
// context for each luma size and one for chroma, and one level context for luma and one for chroma.
enum Context {
  kSaoMerge,
  kSaoType,
  kSplitCu,
  kBypassFlag = kSplitCu + 3,
  kSkipFlag,
  kPredMode = kSkipFlag + 3,
  kPartMode,
  kPrevIntraMode = kPartMode + 4,
  kChromaMode,
  kRootCbf,
  kMergeFlag,
  kMergeIndex,
  kInterDirection,
  kRefIndex = kInterDirection + 5,
  kMvpFlag = kRefIndex + 2,
  kMvdAbove0,
  kMvdAbove1,
  kSplitTransform,
  kCbfLuma = kSplitTransform + 3,
  kCbfChroma = kCbfLuma + 2,
  kQpDelta = kCbfChroma + 4,
  kLastX = kQpDelta + 2,
  kLastY = kLastX + 5,
  kLevelAbove1 = kLastY + 5,
  kLevelAbove2 = kLevelAbove1 + 2,
  kContextCount = kLevelAbove2 + 2,
};

struct ContextState {
  int state;
  bool likely_bin;
};
using Contexts = std::array<ContextState, kContextCount>;

Contexts initial_contexts(int init_type, int slice_qp);

class CabacEncoder {
 public:
  // Returns the bin, so that the syntax can branch on what it wrote.
  bool bin(int context, bool value);
  bool bypass(bool value);
  void bypass_bits(int count, uint64_t value);
  void bypass_unary(int64_t value, int64_t maximum);
  void bypass_exp_golomb(uint64_t value, int order);

  // A 1 ends the code word on a byte boundary; the next bin starts a new one.
  bool terminate(bool value);
  // Ends the code word after either value, so that after a 0, which a valid stream cannot have there, the
  // next bin starts where it would after a 1.
  void terminate_and_flush(bool value);

  Contexts contexts{};
  BitWriter bits;

 private:
  void flush();
  void renormalise();
  void put(bool bit);

  int low_ = 0;
  int range_ = 510;
  int outstanding_ = 0;
  bool first_bit_ = true;
};

}  // namespace zavo::test::h265
