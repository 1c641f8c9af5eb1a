#include "convert/gif/color_cell.h"

#include <algorithm>

#include "convert/gif/choose.h"

namespace zavo {
namespace {

constexpr int kSide = kCellSide;
constexpr int kPlaneColors = kSide * kSide;

// For the colour at (x, y, z) from a cell's corner, the squared distance to an entry at (r, g, b) is
//   r^2 + g^2 + b^2 - 2 (r x + g y + b z) + x^2 + y^2 + z^2.
// The last three terms are the same for all entries, so within a cell entries compare as linear functions.
struct Distance {
  Distance(const PlanarPalette& palette, int index, Rgb corner)
      : r(static_cast<int16_t>(palette.r[index] - corner.r)),
        g(static_cast<int16_t>(palette.g[index] - corner.g)),
        b(static_cast<int16_t>(palette.b[index] - corner.b)) {}

  bool operator==(const Distance&) const = default;

  int at_corner() const { return r * r + g * g + b * b; }

  // Whether this entry is at least as near as the other for any colour of the cell. It gains the most at the
  // far end of every axis on which it lies beyond the other.
  bool rivals(const Distance& other) const {
    const auto beyond = [](int16_t mine, int16_t theirs) { return std::max(mine, theirs) - theirs; };
    const auto gain = static_cast<int16_t>(2 * (kSide - 1) *
                                           (beyond(r, other.r) + beyond(g, other.g) + beyond(b, other.b)));
    return at_corner() - gain <= other.at_corner();
  }

  int16_t r, g, b;
};

// The nearest entry so far for each colour of a cell.
class Contest {
 public:
  Contest(const Distance& favourite, uint8_t tie) : origin_(favourite.at_corner()), tie_(tie) {
    best_.fill(INT16_MAX);
    winners_.fill(tie);
  }

  // The entry rivals the favourite.
  void enter(const Distance& entry, int16_t index) {
    std::array<int16_t, kPlaneColors> plane;
    const int start = entry.at_corner() - origin_;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        plane[y * kSide + x] = static_cast<int16_t>(start - 2 * (entry.r * x + entry.g * y));
      }
    }
    for (int z = 0; z < kSide; ++z) {
      for (int i = 0; i < kPlaneColors; ++i) {
        compete(z * kPlaneColors + i, static_cast<int16_t>(plane[i] - 2 * entry.b * z), index);
      }
    }
  }

  CellTable winners() const {
    CellTable table;
    std::ranges::transform(winners_, table.begin(),
                           [](int16_t index) { return static_cast<uint8_t>(index); });
    return table;
  }

 private:
  void compete(int place, int16_t distance, int16_t index) {
    const int16_t best = best_[place];
    winners_[place] = choose(distance > best, winners_[place], choose(distance == best, tie_, index));
    best_[place] = std::min(best, distance);
  }

  // Distances count from the favourite's at the corner. Across a cell one changes by at most 2 x 7 x 3 x 255,
  // and a rival's meets the favourite's somewhere, so all fit 16 bits.
  const int origin_;
  const int16_t tie_;
  std::array<int16_t, kCellColors> best_;
  std::array<int16_t, kCellColors> winners_;
};

Rgb corner_of_cell(Rgb color) {
  const auto round_down = [](uint8_t value) { return static_cast<uint8_t>(value - value % kSide); };
  return {round_down(color.r), round_down(color.g), round_down(color.b)};
}

}  // namespace

CellTable nearest_in_cell(const PlanarPalette& palette, Rgb color, uint8_t favourite, uint8_t tie) {
  const Rgb corner = corner_of_cell(color);
  const auto to_entry = [&](int index) { return Distance(palette, index, corner); };
  const Distance to_favourite = to_entry(favourite);

  // A loop of its own, so that it vectorises.
  std::array<bool, kMaxPaletteSize> is_rival;
  for (int i = 0; i < palette.size; ++i) is_rival[i] = to_entry(i).rivals(to_favourite);

  Contest contest(to_favourite, tie);
  for (int i = 0; i < palette.size; ++i) {
    if (is_rival[i] && (i == 0 || to_entry(i) != to_entry(i - 1))) {
      contest.enter(to_entry(i), static_cast<int16_t>(i));
    }
  }
  return contest.winners();
}

}  // namespace zavo
