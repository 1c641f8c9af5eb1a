// Deblocking and SAO (8.7), each as one pass over the whole picture.
#pragma once

#include "hevc/model/picture.h"

namespace zavo::test::h265 {

void apply_loop_filters(Picture& picture);

}  // namespace zavo::test::h265
