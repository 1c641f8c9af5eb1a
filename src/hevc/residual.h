// Residual coding (7.3.8.11), scaling and the choice of the inverse transform (8.6.2).
#pragma once

#include "hevc/decoder.h"
#include "hevc/scan.h"

namespace zavo {

// Decodes one transform block and adds it to the prediction. (x0, y0) is a luma position, also for chroma.
void hevc_decode_residual(HevcDecoder& dec, int x0, int y0, int log2_size, ScanIdx scan_idx, int c_idx);

}  // namespace zavo
