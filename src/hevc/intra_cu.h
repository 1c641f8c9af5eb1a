// What an intra coding unit has in place of prediction units: modes (7.3.8.5, 8.4.2), or PCM samples
// (7.3.8.7).
#pragma once

#include "hevc/decoder.h"

namespace zavo {

void hevc_parse_intra_modes(HevcDecoder& dec, int x0, int y0, int log2_cb_size);

// To its neighbours a PCM block has the DC mode.
void hevc_set_pcm_intra_defaults(HevcDecoder& dec, int x0, int y0, int log2_cb_size);
[[nodiscard]] int hevc_parse_pcm_block(HevcDecoder& dec, int x0, int y0, int log2_cb_size);

}  // namespace zavo
