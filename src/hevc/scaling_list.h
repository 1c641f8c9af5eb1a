// Scaling lists (7.3.4), which weight dequantisation.
#pragma once

#include "codec/bit_reader.h"

namespace zavo {

inline constexpr int kFlatScale = 16;
inline constexpr int kFirstInterMatrix = 3;  // intra Y, Cb, Cr come first

struct ScalingList {
  uint8_t lists[4][6][64];  // by sizeId and matrixId, in raster order: 4 x 4 for sizeId 0, else 8 x 8
  uint8_t dc[2][6];         // for sizeId 2 and 3
};

void hevc_default_scaling_list(ScalingList& scaling);

// Reads over the defaults, which `scaling` must hold.
[[nodiscard]] int hevc_parse_scaling_list(BitReader& bits, ScalingList& scaling);

}  // namespace zavo
