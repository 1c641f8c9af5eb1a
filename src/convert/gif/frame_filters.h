// What happens to a decoded frame before its colours are looked at: dropping, resizing, flattening.
#pragma once

#include "zavo/zavo.h"

namespace zavo {

inline constexpr int kDropPeriod = 10;

// `frames_per_ten` lies in 1 to 9.
bool gif_enc_drops_frame(int frames_per_ten, int frame_counter);

// The destination is smaller than the source both ways. It takes the source's delay and disposal.
void gif_enc_resize_bilinear(const ZavoFrame& source, ZavoFrame& destination);

void gif_enc_flatten_on_white(ZavoFrame& frame);

}  // namespace zavo
