// Plain PNG through libpng's simplified writer, which prints nothing.
#pragma once

#include "convert/output_buffer.h"
#include "zavo/zavo.h"

namespace zavo {

// The frame is R, G, B, A.
[[nodiscard]] bool png_out_encode_frame(const ZavoFrame& frame, OutputBuffer& out);

}  // namespace zavo
