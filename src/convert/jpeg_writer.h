// Baseline JPEG with libjpeg's default settings. Nothing is printed. Both writers fail for a side of 0 or
// beyond the library's 65,500 pixels, and when memory runs out.
#pragma once

#include <cstdint>

#include "convert/output_buffer.h"
#include "zavo/zavo.h"

namespace zavo {

// Flattens an R, G, B, A frame on white.
[[nodiscard]] bool jpeg_out_encode_rgba_frame(const ZavoFrame& frame, int quality, OutputBuffer& out);

// The planes are BT.601 in limited range, with chroma at half the width and height, rounded up.
[[nodiscard]] bool jpeg_out_encode_yuv420(int width, int height, const uint8_t* const planes[3],
                                          const int strides[3], int quality, OutputBuffer& out);

}  // namespace zavo
