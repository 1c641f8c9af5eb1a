/*
 * Compares each frame with a copy of the viewer's screen to find the box to write and the pixels
 * in it that can be left transparent. Both image_rect and hide_pixels read the screen as the
 * previous frames left it, so show must come after them, as it overwrites the copy. The painted
 * box grows with the frames shown until one that clears the screen resets it.
 */
#include "convert/gif/reference_canvas.h"

#include <algorithm>
#include <cstring>

#include "convert/gif/choose.h"

namespace zavo {

Rect gif_enc_changed_rect(const ZavoFrame& frame, const ZavoFrame& canvas) {
  const auto row_is_unchanged = [&](int y) {
    const auto row = pixel_row(frame, y);
    return std::memcmp(row.data(), pixel_row(canvas, y).data(), row.size_bytes()) == 0;
  };
  int top = 0;
  int bottom = frame.height - 1;
  while (top < bottom && row_is_unchanged(top)) ++top;
  while (bottom > top && row_is_unchanged(bottom)) --bottom;

  // Each row is searched only outside the columns that are known to be in the box.
  int left = frame.width - 1;
  // The bounds start crossed, and an unchanged frame leaves them so: at width 10 they stay 9 and
  // 0, and the box gets the width max(-9, 0) + 1 = 1.
  int right = 0;
  for (int y = top; y <= bottom; ++y) {
    const auto now = pixel_row(frame, y);
    const auto before = pixel_row(canvas, y);
    int first = 0;
    int last = frame.width - 1;
    while (first < left && now[first] == before[first]) ++first;
    while (last > right && now[last] == before[last]) --last;
    // The scans stop at the old bounds, so the box can only widen.
    left = first;
    right = last;
  }
  return {left, top, std::max(right - left, 0) + 1, bottom - top + 1};
}

bool ReferenceCanvas::allocate(int width, int height) {
  screen_.reset(ZavoFrame_new(width, height, ZAVO_FORMAT_RGBA));
  if (!screen_) return false;
  clear();
  return true;
}

Rect ReferenceCanvas::image_rect(const ZavoFrame& frame) const {
  // A viewer clears only the image's own area, so that must take in all that is on the screen.
  const Rect changed = gif_enc_changed_rect(frame, *screen_);
  return clears_screen(frame) ? with_painted(changed) : changed;
}

void ReferenceCanvas::hide_pixels(const ZavoFrame& frame, const Rect& rect, uint8_t transparent,
                                  uint8_t* indexes) const {
  const int end = rect.right();
  for (int y = rect.top; y < rect.bottom(); ++y) {
    const auto now = pixel_row(frame, y);
    const auto before = pixel_row(*screen_, y);
    // The index rows span the whole frame, not just the box.
    uint8_t* row = indexes + y * frame.width;
    for (int x = rect.left; x < end; ++x) {
      const uint8_t if_opaque = choose(now[x] == before[x], transparent, row[x]);
      row[x] = choose(now[x].is_opaque(), if_opaque, transparent);
    }
  }
}

void ReferenceCanvas::show(const ZavoFrame& frame, const Rect& rect) {
  // The image was made to cover all that was painted, so nothing remains on the screen afterwards.
  if (clears_screen(frame)) return clear();
  for (int y = 0; y < frame.height; ++y) {
    std::copy_n(pixel_row(frame, y).data(), frame.width, pixel_row(*screen_, y).data());
  }
  painted_ = with_painted(rect);
}

void ReferenceCanvas::clear() {
  for (int y = 0; y < screen_->height; ++y) std::ranges::fill(pixel_row(*screen_, y), Rgba{});
  painted_.reset();
}

}  // namespace zavo
