// ZERF to animated GIF.
#pragma once

#include <cstdint>
#include <span>

#include "convert/output_buffer.h"
#include "zavo/zavo.h"

namespace zavo {

// Returns ZAVO_OK or the code that the export reports; after a failure `out` holds nothing of use.
// `palette_mode` is a ZAVO_GIF_PALETTE_..., and `options` may be null. A file that is cut short gives a GIF
// of the frames that it holds.
[[nodiscard]] int convert_to_gif(std::span<const uint8_t> file, OutputBuffer& out, bool flatten,
                                 int palette_mode, const ZavoGifOptions* options);

}  // namespace zavo
