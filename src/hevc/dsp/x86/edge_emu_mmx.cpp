#include "hevc/dsp/x86/edge_emu_mmx.h"

#include <mmintrin.h>

#include <array>
#include <cstring>
#include <utility>

#include "platform/cpu.h"

namespace zavo {
namespace {

// Widths up to this have code of their own. Width 0 in a template stands for any larger one.
constexpr int kFixedWidths = 22;

// Covers exactly `width` bytes with whole registers, the last one overlapping. `src` advances by `step` for
// each byte: 1 copies, 0 repeats one register's worth.
template <int Width>
[[gnu::target("mmx"), gnu::always_inline]] inline void move_row(uint8_t* dst, const void* src, int step,
                                                                int width) {
  constexpr int kRegister = sizeof(__m64);
  if constexpr (Width > 0 && Width < kRegister) {
    std::memcpy(dst, src, Width);
  } else {
    for (int x = 0; x < width; x += kRegister) {
      const int at = x < width - kRegister ? x : width - kRegister;
      __m64 bytes;
      std::memcpy(&bytes, static_cast<const uint8_t*>(src) + at * step, kRegister);
      std::memcpy(dst + at, &bytes, kRegister);
    }
  }
}

// Rows before start_y repeat the first source row, and rows from end_y on the last.
template <int Width>
[[gnu::target("mmx")]] void edge_emu_rows_copy_mmx(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src,
                                                   ptrdiff_t src_stride, int start_y, int end_y, int block_h,
                                                   int width) {
  for (int y = 0; y < block_h; ++y, dst += dst_stride) {
    if (y > start_y && y < end_y) src += src_stride;
    move_row<Width>(dst, src, 1, Width ? Width : width);
  }
}

// Spreads the byte at `offset` of each row over the row's first bytes.
template <int Width>
[[gnu::target("mmx")]] void edge_emu_cols_fill_mmx(uint8_t* dst, ptrdiff_t stride, int offset, int block_h,
                                                   int width) {
  for (int y = 0; y < block_h; ++y, dst += stride) {
    const __m64 bytes = _mm_set1_pi8(static_cast<char>(dst[offset]));
    move_row<Width>(dst, &bytes, 0, Width ? Width : width);
  }
}

constexpr auto edge_emu_rows_copy_var_mmx = edge_emu_rows_copy_mmx<0>;
constexpr auto edge_emu_cols_fill_var_mmx = edge_emu_cols_fill_mmx<0>;

struct EdgeEmuKernelTable {
  std::array<decltype(&edge_emu_rows_copy_mmx<0>), kFixedWidths> rows_copy;      // widths 1, 2, 3, ...
  std::array<decltype(&edge_emu_cols_fill_mmx<0>), kFixedWidths / 2> cols_fill;  // widths 2, 4, 6, ...
};

constexpr auto kKernels =
    []<int... Row, int... Column>(std::integer_sequence<int, Row...>, std::integer_sequence<int, Column...>) {
  return EdgeEmuKernelTable{{edge_emu_rows_copy_mmx<Row + 1>...},
                            {edge_emu_cols_fill_mmx<2 * Column + 2>...}};
}
(std::make_integer_sequence<int, kFixedWidths>{}, std::make_integer_sequence<int, kFixedWidths / 2>{});

// An odd margin is widened by the sample that it repeats.
void fill_columns(uint8_t* dst, ptrdiff_t stride, int offset, int block_h, int margin) {
  const int width = margin + margin % 2;
  (width <= kFixedWidths ? kKernels.cols_fill[width / 2 - 1] : edge_emu_cols_fill_var_mmx)(
      dst, stride, offset, block_h, width);
}

}  // namespace

void edge_emu_block_mmx(uint8_t* dst, const uint8_t* plane, ptrdiff_t dst_stride, ptrdiff_t src_stride,
                        int block_w, int block_h, int src_x, int src_y, int w, int h) {
  if (w == 0 || h == 0) return;
  const EdgeOverlap columns(src_x, block_w, w), rows(src_y, block_h, h);
  const int width = columns.end - columns.start;
  const auto copy_rows = width <= kFixedWidths ? kKernels.rows_copy[width - 1] : edge_emu_rows_copy_var_mmx;
  copy_rows(dst + columns.start, dst_stride, plane + rows.source * src_stride + columns.source, src_stride,
            rows.start, rows.end, block_h, width);

  if (columns.start > 0) fill_columns(dst, dst_stride, columns.start, block_h, columns.start);
  if (const int margin = block_w - columns.end; margin > 0) {
    fill_columns(dst + columns.end - margin % 2, dst_stride, margin % 2 - 1, block_h, margin);
  }
}

void edge_emu_init_x86(EdgeEmuTable& table) {
  if (cpu_get_flags() & kCpuMmx) table.emulate = edge_emu_block_mmx;
}

}  // namespace zavo
