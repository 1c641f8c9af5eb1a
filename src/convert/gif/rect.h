/*
 * Holds a rectangle as corner and size, its right and bottom lying just past the last column and
 * row, and joins two into one box.
 */
#pragma once

#include <algorithm>

namespace zavo {

struct Rect {
  bool operator==(const Rect&) const = default;

  int right() const { return left + width; }
  int bottom() const { return top + height; }

  int left, top, width, height;
};

inline Rect bounding_box(const Rect& a, const Rect& b) {
  const int left = std::min(a.left, b.left);
  const int top = std::min(a.top, b.top);
  return {left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top};
}

}  // namespace zavo
