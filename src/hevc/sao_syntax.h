// The SAO parameters of a CTB (7.3.8.3).
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// Fills sao_params for the CTB in that column and row.
void hevc_parse_sao(HevcDecoder& dec, int rx, int ry);

}  // namespace zavo
