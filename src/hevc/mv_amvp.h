// The predictor of an explicitly coded motion vector (8.5.3.2.6, 8.5.3.2.7).
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// The avail_ flags must be set for the block.
Mv hevc_luma_mv_amvp_mode(const HevcDecoder& dec, const Block& block, int list, int ref_idx, int mvp_flag);

}  // namespace zavo
