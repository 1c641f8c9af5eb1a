// The prediction unit (7.3.8.6): reads its motion, stores it, and predicts its samples.
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// Cannot fail: a slice is decoded only with full reference lists, and the syntax keeps ref_idx inside them.
void hevc_parse_prediction_unit(HevcDecoder& dec, const Block& block, int part_idx);

}  // namespace zavo
