#pragma once

#include <memory>

#include "zavo/zavo.h"

namespace zavo {

struct FrameRecordDelete {
  void operator()(ZavoFrame* frame) const { ZavoFrame_delete(frame); }
};
using FrameRecordHandle = std::unique_ptr<ZavoFrame, FrameRecordDelete>;

inline bool has_alpha_channel(const ZavoFrame& frame) {
  return frame.format == ZAVO_FORMAT_RGBA || frame.format == ZAVO_FORMAT_BGRA;
}

struct FrameArea {
  int x;
  int y;
  int width;
  int height;
};

// Fills an area of `to` from the top left corner of `from`, which has the same format.
void copy_into_area(const ZavoFrame& from, ZavoFrame& to, const FrameArea& area);

// Fills all of `to` in the same way.
inline void copy_into_frame(const ZavoFrame& from, ZavoFrame& to) {
  copy_into_area(from, to, {0, 0, to.width, to.height});
}

}  // namespace zavo
