// Merge mode (8.5.3.2.2 to 8.5.3.2.5).
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// The motion of a prediction block of the coding unit in hand. The list is built only up to merge_idx.
void hevc_luma_mv_merge_mode(HevcDecoder& dec, const Block& block, int part_idx, int merge_idx,
                             PuMotion& motion);

}  // namespace zavo
