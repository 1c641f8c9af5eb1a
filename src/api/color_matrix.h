#pragma once

#include "zavo/zavo.h"

namespace zavo {

enum ColorMatrixKind : int {
  kColorMatrixMild = 1,
  kColorMatrixStrong = 2,
  kColorMatrixNone = 255,
};

// Leaves the frame alone for any other kind, and in any format but ZAVO_FORMAT_RGBA.
void zavo_apply_color_matrix(ZavoFrame& frame, int kind);

}  // namespace zavo
