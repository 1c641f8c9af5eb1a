/*
 * Turns bins into the bits of an arithmetic code word. The encoder keeps an interval, from low_
 * with length range_; each bin narrows it, and renormalise or bypass then moves settled bits out
 * through put. Context bins also adapt their entry in contexts, which initial_contexts must have
 * filled first for the slice's type and QP. A terminating 1 ends in flush, which resets the
 * interval but leaves contexts alone, so their reset or reuse for the next substream is up to the
 * caller.
 */
#include "hevc/writer/cabac_encoder.h"

#include <algorithm>
#include <utility>

namespace zavo::test::h265 {
namespace {

// A row for each context, a column for each initType; 0 where I slices do not have the element.
// clang-format off
constexpr uint8_t kInitValues[kContextCount][3] = {
    {153, 153, 153},                                                                       // kSaoMerge
    {200, 185, 160},                                                                       // kSaoType
    {139, 107, 107}, {141, 139, 139}, {157, 126, 126},                                     // kSplitCu
    {154, 154, 154},                                                                       // kBypassFlag
    {0, 197, 197}, {0, 185, 185}, {0, 201, 201},                                           // kSkipFlag
    {0, 149, 134},                                                                         // kPredMode
    {184, 154, 154}, {0, 139, 139}, {0, 154, 154}, {0, 154, 154},                          // kPartMode
    {184, 154, 183},                                                                       // kPrevIntraMode
    {63, 152, 152},                                                                        // kChromaMode
    {0, 79, 79},                                                                           // kRootCbf
    {0, 110, 154},                                                                         // kMergeFlag
    {0, 122, 137},                                                                         // kMergeIndex
    {0, 95, 95}, {0, 79, 79}, {0, 63, 63}, {0, 31, 31}, {0, 31, 31},                       // kInterDirection
    {0, 153, 153}, {0, 153, 153},                                                          // kRefIndex
    {0, 168, 168},                                                                         // kMvpFlag
    {0, 140, 169},                                                                         // kMvdAbove0
    {0, 198, 198},                                                                         // kMvdAbove1
    {153, 124, 224}, {138, 138, 167}, {138, 94, 122},                                      // kSplitTransform
    {111, 153, 153}, {141, 111, 111},                                                      // kCbfLuma
    {94, 149, 149}, {138, 107, 92}, {182, 167, 167}, {154, 154, 154},                      // kCbfChroma
    {154, 154, 154}, {154, 154, 154},                                                      // kQpDelta
    {110, 125, 125}, {125, 110, 110}, {125, 125, 125}, {111, 110, 125}, {108, 108, 108},   // kLastX
    {110, 125, 125}, {125, 110, 110}, {125, 125, 125}, {111, 110, 125}, {108, 108, 108},   // kLastY
    {92, 196, 196}, {179, 194, 208},                                                       // kLevelAbove1
    {138, 107, 107}, {152, 107, 107},                                                      // kLevelAbove2
};
// clang-format on

constexpr int kLastState = 62;

// The row is the context's state and the column is the quarter of 256 to 511 that the range lies
// in.
constexpr uint8_t kUnlikelyRange[kLastState + 1][4] = {
    {128, 176, 208, 240}, {128, 167, 197, 227}, {128, 158, 187, 216}, {123, 150, 178, 205},
    {116, 142, 169, 195}, {111, 135, 160, 185}, {105, 128, 152, 175}, {100, 122, 144, 166},
    {95, 116, 137, 158},  {90, 110, 130, 150},  {85, 104, 123, 142},  {81, 99, 117, 135},
    {77, 94, 111, 128},   {73, 89, 105, 122},   {69, 85, 100, 116},   {66, 80, 95, 110},
    {62, 76, 90, 104},    {59, 72, 86, 99},     {56, 69, 81, 94},     {53, 65, 77, 89},
    {51, 62, 73, 85},     {48, 59, 69, 80},     {46, 56, 66, 76},     {43, 53, 63, 72},
    {41, 50, 59, 69},     {39, 48, 56, 65},     {37, 45, 54, 62},     {35, 43, 51, 59},
    {33, 41, 48, 56},     {32, 39, 46, 53},     {30, 37, 43, 50},     {29, 35, 41, 48},
    {27, 33, 39, 45},     {26, 31, 37, 43},     {24, 30, 35, 41},     {23, 28, 33, 39},
    {22, 27, 32, 37},     {21, 26, 30, 35},     {20, 24, 29, 33},     {19, 23, 27, 31},
    {18, 22, 26, 30},     {17, 21, 25, 28},     {16, 20, 23, 27},     {15, 19, 22, 25},
    {14, 18, 21, 24},     {14, 17, 20, 23},     {13, 16, 19, 22},     {12, 15, 18, 21},
    {12, 14, 17, 20},     {11, 14, 16, 19},     {11, 13, 15, 18},     {10, 12, 15, 17},
    {10, 12, 14, 16},     {9, 11, 13, 15},      {9, 11, 12, 14},      {8, 10, 12, 14},
    {8, 9, 11, 13},       {7, 9, 11, 12},       {7, 9, 10, 12},       {7, 8, 10, 11},
    {6, 8, 9, 11},        {6, 7, 9, 10},        {6, 7, 8, 9}};

// State 0 maps to itself, because there the likely bin changes sides instead.
constexpr uint8_t kStateAfterUnlikely[kLastState + 1] = {
    0,  0,  1,  2,  2,  4,  4,  5,  6,  7,  8,  9,  9,  11, 11, 12, 13, 13, 15, 15, 16,
    16, 18, 18, 19, 19, 21, 21, 22, 22, 23, 24, 24, 25, 26, 26, 27, 27, 28, 29, 29, 30,
    30, 30, 31, 32, 32, 33, 33, 33, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 37, 38, 38};

}  // namespace

// For example, 200 at QP 30 has slope 12 * 5 - 45 = 15 and offset 8 * 8 - 16 = 48, so the sum is
// 28 + 48 = 76, which gives state 12 with 1 as the likely bin. An initial value of 154 has slope 0
// and starts at state 0 for any QP.
Contexts initial_contexts(int init_type, int slice_qp) {
  Contexts contexts;
  for (int i = 0; i < kContextCount; ++i) {
    const int value = kInitValues[i][init_type];
    const int slope = value / 16 * 5 - 45;
    const int offset = value % 16 * 8 - 16;
    // The shift rounds down for negative slopes too. Clamping to 1 to 126 leaves states 0 to 62,
    // the rows that the tables have.
    const int state = std::clamp((slope * std::clamp(slice_qp, 0, 51) >> 4) + offset, 1, 126);
    contexts[i] = state > 63 ? ContextState{state - 64, true} : ContextState{63 - state, false};
  }
  return contexts;
}

bool CabacEncoder::bin(int context, bool value) {
  auto& [state, likely_bin] = contexts.at(context);
  // renormalise keeps the range at 256 or more between bins, so these two bits name its quarter:
  // 510 gives column 3.
  const int unlikely_range = kUnlikelyRange[state][range_ >> 6 & 3];
  range_ -= unlikely_range;
  if (value == likely_bin) {
    state = std::min(state + 1, kLastState);
  } else {
    // The unlikely part lies at the top of the interval, so low_ must move up by the reduced range
    // before the range is replaced.
    low_ += std::exchange(range_, unlikely_range);
    // This has to look at the state from before the update, as state 1 also leads to 0.
    if (state == 0) likely_bin = value;
    state = kStateAfterUnlikely[state];
  }
  renormalise();
  return value;
}

// Doubles low_ instead of halving the range, so the limits are twice those in renormalise and the
// range needs no scaling. With low_ 300 and range_ 400, a 1 gives 1000, which is still undecided:
// low_ becomes 488 and one more bit is outstanding.
bool CabacEncoder::bypass(bool value) {
  low_ = 2 * low_ + (value ? range_ : 0);
  if (low_ >= 1024) {
    put(true);
    low_ -= 1024;
  } else if (low_ < 512) {
    put(false);
  } else {
    low_ -= 512;
    ++outstanding_;
  }
  return value;
}

void CabacEncoder::bypass_bits(int count, uint64_t value) {
  while (count-- > 0) bypass(value >> count & 1);
}

// The closing 0 is left out at the maximum: with a maximum of 4, 2 is written as 110 and 4 as
// 1111.
void CabacEncoder::bypass_unary(int64_t value, int64_t maximum) {
  for (int64_t i = 0; i < maximum && i <= value; ++i) bypass(i < value);
}

// Each leading 1 takes 2^order off the value and raises the order. For 5 with order 1, a 1 leaves
// 3 with order 2, then a 0 ends the prefix and 11 follows: 1011.
void CabacEncoder::bypass_exp_golomb(uint64_t value, int order) {
  while (bypass(value >> order != 0)) value -= uint64_t{1} << order++;
  bypass_bits(order, value);
}

bool CabacEncoder::terminate(bool value) {
  range_ -= 2;
  if (!value) {
    renormalise();
    return false;
  }
  // A 1 selects the top 2 of the interval; flush then sets the range to match.
  low_ += range_;
  flush();
  return true;
}

void CabacEncoder::terminate_and_flush(bool value) {
  if (!terminate(value)) flush();
}

// Narrows the interval to its bottom 2, which after a 1 is the whole of it, and writes the bits that pick it.
void CabacEncoder::flush() {
  range_ = 2;
  renormalise();
  // put also releases the outstanding bits, so outstanding_ needs no reset below.
  put(low_ >> 9 & 1);
  bits.u(2, low_ >> 7 | 1);  // the last of these doubles as the stop bit
  bits.align();
  low_ = 0;
  range_ = 510;
  first_bit_ = true;
}

void CabacEncoder::renormalise() {
  for (; range_ < 256; range_ *= 2, low_ *= 2) {
    if (low_ < 256) {
      put(false);
    } else if (low_ >= 512) {
      put(true);
      low_ -= 512;
    } else {
      // The interval lies around the middle, so its next bit is not known yet; it is counted until
      // a later bit settles it.
      low_ -= 256;
      ++outstanding_;
    }
  }
}

void CabacEncoder::put(bool bit) {
  // The first bit of a code word is always 0, as the interval starts below 512, and the decoder
  // does not expect it.
  if (!std::exchange(first_bit_, false)) bits.flag(bit);
  // Outstanding bits are the opposite of the one that settles them: a 1 with two outstanding gives
  // 100.
  for (; outstanding_ > 0; --outstanding_) bits.flag(!bit);
}

}  // namespace zavo::test::h265
