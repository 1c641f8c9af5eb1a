// Turns frames into the images of a GIF: palette mapping, differencing, writing.
#pragma once

#include <cstdint>
#include <optional>

#include "codec/mem.h"
#include "convert/gif/color_cache.h"
#include "convert/gif/error_diffusion.h"
#include "convert/gif/frame_quantizer.h"
#include "convert/gif/gif_writer.h"
#include "convert/gif/reference_canvas.h"

namespace zavo {

class FrameEncoder {
 public:
  explicit FrameEncoder(OutputBuffer& out) : gif_writer_(out) {}

  // Without a fixed palette each frame gets its own.
  [[nodiscard]] bool start(int width, int height, const Palette* fixed_palette, int loop_count);
  bool has_started() const { return gif_writer_.is_open(); }

  // The frame's pixels are changed. Fails for a frame of another size than the GIF's.
  [[nodiscard]] bool encode(ZavoFrame& frame);

  // Fails when the GIF was never started.
  [[nodiscard]] bool gif_enc_finish() { return gif_writer_.close(); }

 private:
  bool prepare_mapping(const Palette* fixed_palette);

  // Returns the transparent index.
  std::optional<uint8_t> map_to_palette(ZavoFrame& frame);

  GifWriter gif_writer_;
  int width_ = 0;
  int height_ = 0;
  ReferenceCanvas reference_canvas_;
  MemArray<uint8_t> index_buffer_;
  MemArray<WideColor> error_rows_;

  Palette palette_;                   // the fixed one, or the latest frame's
  MemPtr<ColorCache> color_cache_;    // only with a fixed palette
  MemPtr<FrameQuantizer> quantizer_;  // only without
};

}  // namespace zavo
