// Which neighbours of a block may be used for prediction (6.4.1).
#pragma once

#include "hevc/decoder.h"

namespace zavo {

// Writes the avail_ flags for a block of luma samples in the current CTB.
//
// Two of the five neighbours may come later in z-order. That order interleaves the bits of x and y, so it is
// decided by the highest bit in which either coordinate differs, y winning a tie.
inline void hevc_set_neighbour_available(HevcDecoder& dec, int x0, int y0, int width, int height) {
  CtuDecoderState& ctu = dec.ctu;
  const int ctb_size = dec.active_sps->ctb_size();
  const unsigned x = x0 & (ctb_size - 1), right = x + width;
  const unsigned y = y0 & (ctb_size - 1), bottom = y + height;

  const bool left = ctu.ctb_left_available | (x != 0);
  const bool up = ctu.ctb_up_available | (y != 0);
  const bool up_right_is_earlier = (y ^ (y - 1)) >= (x ^ right);
  const bool bottom_left_is_earlier = (x ^ (x - 1)) >> 1 >= (y ^ bottom);
  const bool up_right_ctb = static_cast<int>(right) == ctb_size ? ctu.ctb_up_right_available : up;

  ctu.avail_left = left;
  ctu.avail_up = up;
  ctu.avail_up_left = (x | y) == 0 ? ctu.ctb_up_left_available : left & up;
  ctu.avail_up_right = up_right_ctb & up_right_is_earlier & (x0 + width < dec.active_sps->width);
  ctu.avail_bottom_left = left & bottom_left_is_earlier & (y0 + height < ctu.tile_end_y);
}

// The current picture's motion at a luma position that has been decoded. Not for IRAP pictures.
inline PuMotion& motion_at(const HevcDecoder& dec, int x, int y) {
  return dec.current_picture->motion[dec.active_sps->min_pu_index(x, y)];
}

inline void store_motion(HevcDecoder& dec, const Block& block, const PuMotion& motion) {
  const ptrdiff_t stride = dec.active_sps->min_pu_width;
  const int columns = block.width >> kLog2MinPuSize;
  PuMotion* first = &motion_at(dec, block.x, block.y);
  const PuMotion copy = motion;
  // From the four corners inwards: up to 8 x 8 samples that is one step, and no loop to mispredict.
  const int rows = block.height >> kLog2MinPuSize;
  for (int row = 0; 2 * row < rows; ++row) {
    PuMotion* upper = first + row * stride;
    PuMotion* lower = first + (rows - 1 - row) * stride;
    for (int left = 0, right = columns - 1; left <= right; ++left, --right) {
      upper[left] = upper[right] = lower[left] = lower[right] = copy;
    }
  }
}

}  // namespace zavo
