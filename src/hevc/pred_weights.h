// The weights of explicit weighted prediction (7.3.6.3).
#pragma once

#include "hevc/rps.h"

namespace zavo {

struct PredWeight {
  int16_t weight;
  int16_t offset;
  bool coded;  // if not, the weight is 1 and the plain kernels give the same samples
};

struct PredWeightTable {
  uint8_t log2_denom[3];               // by component
  PredWeight weights[2][kMaxRefs][3];  // by list, reference index and component
};

[[nodiscard]] int hevc_parse_pred_weights(BitReader& bits, PredWeightTable& table,
                                          const int32_t num_ref_idx_active[2], bool has_chroma);

}  // namespace zavo
