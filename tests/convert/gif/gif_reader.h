// Reads a GIF back with giflib, and plays it as a viewer does.
#pragma once

#include <vector>

#include "support/bytes.h"

namespace zavo::test {

struct GifFrame {
  int delay;  // in hundredths
  bool has_local_palette;
  Bytes screen;  // R, G, B, A while the frame is shown
};

struct Gif {
  int width = 0;
  int height = 0;
  int loop_count = -1;
  Bytes global_palette;
  std::vector<GifFrame> frames;
};

// Throws when giflib refuses the bytes.
Gif read_gif(ByteView bytes);

}  // namespace zavo::test
