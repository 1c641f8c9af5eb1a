// Frame differencing: what the frames written so far leave on the viewer's screen need not be written again.
#pragma once

#include <cstdint>
#include <optional>

#include "convert/gif/pixels.h"
#include "convert/gif/rect.h"

namespace zavo {

// The bounding box of the pixels that differ; without any, the bottom right pixel, as an image is never
// empty.
Rect gif_enc_changed_rect(const ZavoFrame& frame, const ZavoFrame& canvas);

// Whether the screen is cleared once the frame has been shown.
inline bool clears_screen(const ZavoFrame& frame) { return frame.disposal == 1; }

// Every frame given to it has the canvas's size.
class ReferenceCanvas {
 public:
  [[nodiscard]] bool allocate(int width, int height);

  // The area that the frame's image must cover.
  Rect image_rect(const ZavoFrame& frame) const;

  // Within `rect`, gives the transparent index to the pixels that are transparent or on the screen already.
  void hide_pixels(const ZavoFrame& frame, const Rect& rect, uint8_t transparent, uint8_t* indexes) const;

  // Follows the screen through showing the frame's image and disposing of it.
  void show(const ZavoFrame& frame, const Rect& rect);

 private:
  Rect with_painted(const Rect& rect) const { return painted_ ? bounding_box(*painted_, rect) : rect; }
  void clear();

  FrameRecordHandle screen_;
  std::optional<Rect> painted_;  // around all images since the screen was last cleared
};

}  // namespace zavo
