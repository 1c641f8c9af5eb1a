// Applying sample adaptive offset (8.7.3).
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// Filters the row of CTBs at y0 in place. Rows must come in order, each once the row below it is deblocked.
void hevc_sao_filter_row(HevcDecoder& dec, int y0);

}  // namespace zavo
