// The scan orders of 6.5.3 to 6.5.5, for square arrays of up to 8 x 8.
#pragma once

#include <array>
#include <cstdint>

namespace zavo {

enum ScanIdx : int { kScanDiagonal, kScanHorizontal, kScanVertical };

struct ScanPosition {
  uint8_t x, y;
};

struct Scan {
  ScanPosition position[64];  // by scan index
  uint8_t index[8][8];        // by y, x
};

constexpr Scan make_scan(int scan_idx, int size) {
  Scan scan{};
  int count = 0;
  const auto visit = [&](int x, int y) {
    if (x >= size || y >= size) return;
    scan.position[count] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
    scan.index[y][x] = static_cast<uint8_t>(count++);
  };
  for (int line = 0; line < 2 * size; ++line) {
    for (int step = 0; step < size; ++step) {
      if (scan_idx == kScanHorizontal) visit(step, line);
      if (scan_idx == kScanVertical) visit(line, step);
      if (scan_idx == kScanDiagonal && step <= line) visit(step, line - step);
    }
  }
  return scan;
}

// By log2 of the array's size, and ScanIdx.
inline constexpr auto kScans = [] {
  std::array<std::array<Scan, 3>, 4> scans{};
  for (int log2_size = 0; log2_size < 4; ++log2_size) {
    for (int scan_idx = 0; scan_idx < 3; ++scan_idx) {
      scans[log2_size][scan_idx] = make_scan(scan_idx, 1 << log2_size);
    }
  }
  return scans;
}();

}  // namespace zavo
