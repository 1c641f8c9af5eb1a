// ZERF files to animated PNG and to one PNG a frame. Both return a ZAVO_... code.
#pragma once

#include <cstdint>
#include <span>

#include "convert/output_buffer.h"

namespace zavo {

// With `one_frame` the result is still an animation, of the first frame alone.
[[nodiscard]] int convert_to_apng(std::span<const uint8_t> file, OutputBuffer& out, bool one_frame);

// The body of zavo_dec_zavo2picSeq_4. After a failure both arrays are null; *count is written as soon as the
// file is known to be complete.
[[nodiscard]] int convert_to_png_sequence(std::span<const uint8_t> file, int* count, uint8_t*** buffers,
                                          int** sizes);

}  // namespace zavo
