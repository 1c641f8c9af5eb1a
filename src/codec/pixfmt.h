// The two pixel formats of decoded pictures.
#pragma once

#include <cstdint>

namespace zavo {

inline constexpr int kPixFmtNone = -1;
inline constexpr int kPixFmtYuv420p = 0;
inline constexpr int kPixFmtYuv400p = 1;  // laid out like kPixFmtYuv420p; only luma is decoded

inline constexpr uint8_t kPixFmtPlanar = 0x10;

struct PixFmtComponent {
  uint16_t plane : 2;
  uint16_t step_minus1 : 3;
  uint16_t offset_plus1 : 3;
  uint16_t shift : 3;
  uint16_t depth_minus1 : 4;
};

struct PixFmtDescriptor {
  const char* name;
  uint8_t component_count;
  uint8_t chroma_shift_w;
  uint8_t chroma_shift_h;
  uint8_t flags;
  PixFmtComponent components[4];
};

// Null for a format outside the table.
const PixFmtDescriptor* pixfmt_descriptor(int format);
[[nodiscard]] int pixfmt_chroma_shift(int format, int* shift_w, int* shift_h);

}  // namespace zavo
