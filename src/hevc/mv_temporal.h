// Vectors taken from the collocated picture (8.5.3.2.8, 8.5.3.2.9), and the scaling of vectors.
#pragma once

#include <optional>

#include "hevc/decoder.h"

namespace zavo {

// Makes a vector that spans the POC distance `from` span the distance `to`.
Mv scale_mv(Mv mv, int64_t from, int64_t to);

std::optional<Mv> hevc_temporal_mv_pred(const HevcDecoder& dec, const Block& block, int ref_idx, int list);

}  // namespace zavo
