// The coding quadtree and its coding units (7.3.8.4, 7.3.8.5).
#pragma once

#include "hevc/decoder.h"

namespace zavo {

[[nodiscard]] int hevc_parse_coding_tree(HevcDecoder& dec, int x0, int y0, int log2_cb_size, int cb_depth);

}  // namespace zavo
