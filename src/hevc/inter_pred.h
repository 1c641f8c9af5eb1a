// Motion compensation (8.5.3.3): finds each plane's reference block and picks the kernel.
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// Writes the prediction of a block of luma samples, and of its chroma, into the current picture.
void hevc_predict_inter(const HevcDecoder& dec, const Block& block, const PuMotion& motion);

}  // namespace zavo
