// Preparing the decoder for a sequence and for a picture, and finishing a picture.
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// Puts a stored PPS in force, and its SPS if that is a new one. After a failure none is active.
[[nodiscard]] int hevc_activate_pps(HevcDecoder& dec, const BufferHandle& record);

// At a picture's first slice: takes a DPB entry, applies the reference set, and picks what leaves next.
[[nodiscard]] int hevc_start_picture(HevcDecoder& dec);

// Replicates the edges of the finished picture into its margin, for motion compensation to read.
void hevc_pad_picture(HevcDecoder& dec);

}  // namespace zavo
