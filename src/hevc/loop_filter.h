// When the in-loop filters run: inside the CTB loop, a fixed distance behind it, while the samples are
// cached.
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// After the CTB at (x0, y0) is decoded. With the picture's last CTB, everything is filtered.
void hevc_loop_filter_ready_ctbs(HevcDecoder& dec, int x0, int y0);

}  // namespace zavo
