/*
 * Takes each frame from pixels to a written image. start() settles the way of mapping for the
 * whole GIF: a fixed palette brings a colour cache, and no palette brings a quantizer that refills
 * palette_ for each frame. encode() then maps the frame into the shared index buffer, passes it
 * through the reference canvas and hands the result to the writer.
 */
#include "convert/gif/frame_encoder.h"

#include "convert/gif/fixed_palette.h"

namespace zavo {

bool FrameEncoder::start(int width, int height, const Palette* fixed_palette, int loop_count) {
  width_ = width;
  height_ = height;
  // Zeroed because the mapping skips transparent pixels, whose places would otherwise be
  // uninitialised. The error rows need no such care, as each diffusion clears them first.
  index_buffer_ = mem_allocz_array<uint8_t>(width * height);
  error_rows_ = mem_alloc_array<WideColor>(width + 1);
  // The writer opens last, so has_started() stays false when memory runs out. It also needs
  // palette_, which prepare_mapping() fills.
  return index_buffer_ && error_rows_ && reference_canvas_.allocate(width, height) &&
         prepare_mapping(fixed_palette) &&
         gif_writer_.open(width, height, fixed_palette ? &palette_ : nullptr, loop_count);
}

bool FrameEncoder::encode(ZavoFrame& frame) {
  if (frame.width != width_ || frame.height != height_) return false;

  // Asked before the mapping, which overwrites the frame's colours.
  const Rect rect = reference_canvas_.image_rect(frame);
  const std::optional<uint8_t> transparent_index = map_to_palette(frame);
  if (!transparent_index) return false;
  reference_canvas_.hide_pixels(frame, rect, *transparent_index, index_buffer_.get());
  reference_canvas_.show(frame, rect);

  return gif_writer_.put_image({
      .rect = rect,
      .indexes = index_buffer_.get(),
      .local_palette = quantizer_ ? &palette_ : nullptr,
      .transparent_index = *transparent_index,
      .delay_ms = frame.delay,
      .clear_afterwards = clears_screen(frame),
  });
}

bool FrameEncoder::prepare_mapping(const Palette* fixed_palette) {
  if (!fixed_palette) {
    quantizer_ = mem_new<FrameQuantizer>();
    return quantizer_ != nullptr;
  }
  palette_ = *fixed_palette;
  color_cache_ = mem_new<ColorCache>();
  return color_cache_ && color_cache_->init(palette_);
}

std::optional<uint8_t> FrameEncoder::map_to_palette(ZavoFrame& frame) {
  const MappingBuffers buffers = {index_buffer_.get(), error_rows_.get()};
  if (color_cache_) return quant_map_frame_dithered(palette_, frame, buffers, *color_cache_);

  if (!quant_quantize_frame(*quantizer_, frame, palette_, buffers)) return std::nullopt;
  // Read before the padding, which may change the size: 200 colours occupy 0 to 199, so 200 is
  // spare. The palette must hold at most 255 colours here, since 256 would wrap to 0.
  const auto first_spare_entry = static_cast<uint8_t>(palette_.size);
  palette_.pad_for_transparency();
  return first_spare_entry;
}

}  // namespace zavo
