// The motion that a picture keeps for each 4 x 4 block.
#pragma once

#include <cstdint>
#include <cstring>

namespace zavo {

// In quarter luma samples.
struct alignas(4) Mv {
  int16_t x, y;

  bool operator==(const Mv&) const = default;
};

enum PredFlag : uint32_t { kPredIntra = 0, kPredL0 = 1, kPredL1 = 2, kPredBi = 3 };

// The fields of a list that is not used are zero, so equal motion has equal bytes.
struct alignas(16) PuMotion {
  Mv mv[2];
  uint8_t ref_slot[2];  // its place in the DPB names a reference across slices, whatever its POC
  int8_t ref_idx[2];
  uint32_t pred_flag;

  bool is_inter() const { return pred_flag != kPredIntra; }
  bool uses(int list) const { return pred_flag >> list & 1; }
  bool operator==(const PuMotion& other) const { return std::memcmp(this, &other, sizeof(PuMotion)) == 0; }
};
static_assert(sizeof(PuMotion) == 16);

// A rectangle of samples.
struct Block {
  int x, y, width, height;
};

}  // namespace zavo
