// The transform tree and its units (7.3.8.8, 7.3.8.10). Intra blocks are predicted here, since each needs
// the reconstruction of the one before it.
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// The whole tree of the coding unit in hand.
[[nodiscard]] int hevc_parse_transform_tree(HevcDecoder& dec);

}  // namespace zavo
