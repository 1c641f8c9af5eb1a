// Merge candidates and motion-vector predictors (8.5.3.2).
#pragma once

#include "hevc/model/picture.h"

namespace zavo::test::h265 {

Motion merge_candidate(const Picture& picture, Rect coding_block, Rect area, int index);
Mv vector_predictor(const Picture& picture, Rect area, int list, int ref, int index);

}  // namespace zavo::test::h265
