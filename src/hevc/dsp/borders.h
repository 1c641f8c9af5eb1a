// Border extension: a plane's edge samples are repeated into its margins, so that most motion vectors that
// leave the picture need no special care.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zavo {

template <int Border>
void hevc_dsp_extend_borders(uint8_t* plane, ptrdiff_t stride, int width, int height) {
  for (int y = 0; y < height; ++y) {
    uint8_t* row = plane + y * stride;
    std::memset(row - Border, row[0], Border);
    std::memset(row + width, row[width - 1], Border);
  }
  uint8_t* first = plane - Border;
  uint8_t* last = first + (height - 1) * stride;
  for (int y = 1; y <= Border; ++y) {
    std::memcpy(first - y * stride, first, width + 2 * Border);
    std::memcpy(last + y * stride, last, width + 2 * Border);
  }
}

inline constexpr auto hevc_dsp_extend_borders_32 = hevc_dsp_extend_borders<32>;
inline constexpr auto hevc_dsp_extend_borders_16 = hevc_dsp_extend_borders<16>;

}  // namespace zavo
