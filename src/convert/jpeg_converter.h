// ZERF files and ZOLK pictures to JPEG.
#pragma once

#include <cstdint>
#include <span>

#include "convert/output_buffer.h"

namespace zavo {

// The first frame, flattened on white; `quality_mode` is a ZAVO_QUALITY_... mode. Returns a ZAVO_... code.
[[nodiscard]] int convert_to_jpeg(std::span<const uint8_t> file, OutputBuffer& out, int quality_mode);

// The body of zavo_dec_zolk2jpg_4. A picture that does not decode leaves the out-parameters alone; a JPEG
// that cannot be written clears them.
[[nodiscard]] int convert_zolk_to_jpeg(std::span<const uint8_t> file, uint8_t** out_jpeg, int* out_size,
                                       int quality);

}  // namespace zavo
