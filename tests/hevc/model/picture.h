// A picture as the standard sees it: whole planes, and what is known about each 4x4 block and each CTB.
// The model favours plain formulas over speed, and shares nothing with the decoder that it judges.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "hevc/writer/headers.h"

namespace zavo::test::h265 {

inline int clip_sample(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, 0, 255)); }
inline int clip_int16(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, -32768, 32767)); }

struct Rect {
  // The same area in the samples of a plane.
  Rect in_plane(int plane) const { return plane ? Rect{x / 2, y / 2, width / 2, height / 2} : *this; }

  template <class Visit>
  void for_each(Visit visit, int step = 1) const {
    for (int row = y; row < y + height; row += step) {
      for (int column = x; column < x + width; column += step) visit(column, row);
    }
  }

  int x, y, width, height;
};

template <class T>
struct Grid {
  Grid(int columns, int rows, T fill = {}) : width(columns), height(rows), cells(columns * rows, fill) {}
  T& at(int x, int y) { return cells.at(y * width + x); }
  const T& at(int x, int y) const { return cells.at(y * width + x); }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  int width, height;
  std::vector<T> cells;
};
using Plane = Grid<uint8_t>;

struct Mv {
  bool operator==(const Mv&) const = default;
  int x = 0, y = 0;
};

struct Motion {
  bool operator==(const Motion&) const = default;
  bool uses(int list) const { return ref[list] >= 0; }

  std::array<int, 2> ref{-1, -1};
  std::array<Mv, 2> mv{};
};

struct Picture;

struct Reference {
  const Picture* picture;
  bool long_term;
};

struct SliceState : Slice {
  int number = 0;
  std::array<std::vector<Reference>, 2> references{};
};

enum SaoType { kSaoOff, kSaoBand, kSaoEdge };

struct SaoPlane {
  SaoType type = kSaoOff;
  int edge_class = 0;
  int band = 0;
  std::array<int, 4> offsets{};
};

struct Ctb {
  int tile = 0;
  std::shared_ptr<const SliceState> slice;  // null until the CTB is coded
  std::array<SaoPlane, 3> sao{};
};

inline constexpr int kIntraPlanar = 0;
inline constexpr int kIntraDc = 1;
inline constexpr int kIntraHorizontal = 10;
inline constexpr int kIntraVertical = 26;
inline constexpr int kIntraUpRight = 34;

struct Block {
  bool predicted = false;  // stands in for the z-scan comparison of 6.4.1
  bool intra = false;
  bool skipped = false;
  bool unfiltered = false;
  bool has_luma_residual = false;
  int depth = 0;
  int intra_mode = kIntraDc;
  int qp = 0;
  int transform_block = 0;  // differs across a transform edge
  Motion motion;
};

struct Picture {
  Picture(const Sps& sequence, const Pps& settings, int order_count);

  Block& block(int x, int y) { return blocks.at(x / 4, y / 4); }
  const Block& block(int x, int y) const { return blocks.at(x / 4, y / 4); }
  Ctb& ctb(int x, int y) { return ctbs.at(x >> sps.log2_ctb, y >> sps.log2_ctb); }
  const Ctb& ctb(int x, int y) const { return ctbs.at(x >> sps.log2_ctb, y >> sps.log2_ctb); }
  const SliceState& slice(int x, int y) const { return *ctb(x, y).slice; }

  template <class Change>
  void update(Rect area, Change change) {
    area.for_each([&](int x, int y) { change(block(x, y)); }, 4);
  }

  // The block at (x, y) if it lies in the slice and tile of `from`, else null.
  const Block* neighbour(Rect from, int x, int y) const;

  Rect output_window() const;

  Sps sps;
  Pps pps;
  int poc;
  std::vector<Plane> planes;
  Grid<Block> blocks;
  Grid<Ctb> ctbs;
  std::vector<int> tile_scan;  // raster addresses in coding order
};

}  // namespace zavo::test::h265
