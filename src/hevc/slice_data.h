// The CTB loop of a slice segment (7.3.8.1), with the starts of slices, tiles and wavefront rows (9.3.1).
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// The segment must begin where the one before it ended. Returns the tile-scan address after its last CTB.
[[nodiscard]] int hevc_decode_slice_data(HevcDecoder& dec);

}  // namespace zavo
