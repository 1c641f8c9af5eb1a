/*
 * Builds the tables for bin decoding at compile time and starts an engine on a range of bytes. A
 * state word carries its own LPS ranges, so the transition tables hold complete successor words,
 * not indices.
 */
#include "hevc/cabac.h"

namespace zavo {
namespace {

// Table 9-46.
constexpr uint8_t kRangeTabLps[64][4] = {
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
    {6, 8, 9, 11},        {6, 7, 9, 10},        {6, 7, 8, 9},         {2, 2, 2, 2}};

// Table 9-47.
constexpr uint8_t kTransIdxLps[64] = {0,  0,  1,  2,  2,  4,  4,  5,  6,  7,  8,  9,  9,  11, 11, 12,
                                      13, 13, 15, 15, 16, 16, 18, 18, 19, 19, 21, 21, 22, 22, 23, 24,
                                      24, 25, 26, 26, 27, 27, 28, 29, 29, 30, 30, 30, 31, 32, 32, 33,
                                      33, 33, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 37, 38, 38, 63};

// State 0 with an MPS of 1 gets index 1 and the ranges 128, 176, 208 and 240. Each range stays
// below 256, which leaves bit 31 free for the last bin.
constexpr CabacState make_state(uint64_t p_state_idx, uint64_t mps, uint64_t last_bin) {
  uint64_t state = (p_state_idx << 1 | mps) << kStateIndexShift | last_bin << kLastBinShift;
  for (int quarter = 0; quarter < 4; ++quarter) {
    state |= uint64_t{kRangeTabLps[p_state_idx][quarter]} << 16 * quarter;
  }
  return CabacState{state};
}

constexpr CabacTables hevc_cabac_init_tables() {
  CabacTables tables{};
  for (int index = 0; index < 128; ++index) {
    const int p_state_idx = index >> 1, mps = index & 1, lps = 1 - mps;
    // An MPS raises pStateIdx by one up to 62, where it stays; 63 maps to itself.
    tables.after_mps[index] = make_state(p_state_idx + (p_state_idx < 62), mps, mps);
    // An LPS at pStateIdx 0 swaps the two symbols: index 1 (MPS 1) goes to index 0 (MPS 0).
    tables.after_lps[index] = make_state(kTransIdxLps[p_state_idx], p_state_idx == 0 ? lps : mps, lps);
    tables.initial[index] = make_state(p_state_idx, mps, 0);
  }
  for (int range = 256; range < 512; ++range) {
    // Adding range - 1 rounds up. Rounded down, range 384 would give 44739242, and a dividend of
    // 384 would then yield 0 bins' worth instead of 1.
    tables.reciprocal[range - 256] =
        static_cast<uint32_t>(((uint64_t{1} << kReciprocalBits) + range - 1) / range);
  }
  return tables;
}

}  // namespace

// constinit rules out initialisation at run time, so other static initialisers can use the tables
// in any order.
constinit const CabacTables kCabacTables = hevc_cabac_init_tables();

void hevc_cabac_init_decoder(CabacDecoder& cabac, const uint8_t* data, const uint8_t* end) {
  // At -9 the refill shifts by 0, which puts the first 9 bits into the offset. With a 64-bit word
  // it takes 8 bytes and leaves 64 - 9 = 55 spare bits.
  cabac = {.low = 0, .cur = data, .range = CabacWord{510} << kCabacScale, .spare_bits = -9, .end = end};
  cabac_refill(cabac);
  // No stream may start with an offset of 510 or 511 (9.3.2.5), and every later step relies on that.
  if (cabac.low >= cabac.range) cabac.low -= cabac.range;
}

}  // namespace zavo
