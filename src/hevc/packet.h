// Decoding the NAL units of a packet, and deciding which failures reach the caller.
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// A packet must hold every slice segment of the pictures that it starts. A parameter set or SEI that is
// refused is dropped without a report; a picture that cannot be decoded whole fails the packet.
[[nodiscard]] int hevc_split_and_decode_nals(HevcDecoder& dec, std::span<const uint8_t> packet);

}  // namespace zavo
