/*
 * Decodes one transform block, from CABAC bins to samples added to the prediction.
 * hevc_decode_residual picks the decode_block instance for the size, which lets CoeffReader read
 * and scale the levels and then runs the inverse transform. CoeffReader walks the sub-blocks from
 * the one with the last coefficient back to the first, and takes each through significance, levels
 * and store. It owns a copy of the CABAC engine, which has to be handed back afterwards, but
 * adapts the context states of the CTU in place.
 */
#include "hevc/residual.h"

#include <algorithm>
#include <bit>
#include <span>

#include "hevc/qp.h"

namespace zavo {
namespace {

constexpr int kSubBlockCoeffs = 16;
constexpr int kMaxGreater1Flags = 8;
constexpr int kMaxRiceParam = 4;

// ---- sigCtx (9.3.4.2.5) as a table: everything but the position in a sub-block is fixed for 16 flags.

constexpr int kPatternOf4x4Block = 4;  // patterns 0 to 3 are prevCsbf

// Gives the context increment of a significance flag. In `pattern`, bit 0 says that the sub-block
// to the right is coded and bit 1 the one below. Pattern 1 thus favours the top rows: 2 for y = 0,
// 1 for y = 1, else 0. A 4 x 4 block looks the position up directly: (1, 2) is entry 9, which is
// 6.
constexpr int sig_pattern(int pattern, int x, int y) {
  constexpr uint8_t kContextMap4x4[16] = {0, 1, 4, 5, 2, 3, 4, 5, 6, 6, 8, 8, 7, 7, 8, 8};
  switch (pattern) {
    case 0: return x + y == 0 ? 2 : x + y < 3;
    case 1: return std::max(2 - y, 0);
    case 2: return std::max(2 - x, 0);
    case 3: return 2;
    default: return kContextMap4x4[4 * y + x];
  }
}

// By ScanIdx, pattern and scan position.
constexpr auto kSigContexts = [] {
  std::array<std::array<std::array<uint8_t, kSubBlockCoeffs>, 5>, 3> contexts{};
  for (int scan_idx = 0; scan_idx < 3; ++scan_idx) {
    for (int pattern = 0; pattern < 5; ++pattern) {
      for (int n = 0; n < kSubBlockCoeffs; ++n) {
        const auto [x, y] = kScans[2][scan_idx].position[n];
        contexts[scan_idx][pattern][n] = sig_pattern(pattern, x, y);
      }
    }
  }
  return contexts;
}();

// A scan position's distance from the first coefficient of its sub-block, by ScanIdx.
template <int Log2Size>
constexpr auto kCoeffOffsets = [] {
  std::array<std::array<uint8_t, kSubBlockCoeffs>, 3> offsets{};
  for (int scan_idx = 0; scan_idx < 3; ++scan_idx) {
    for (int n = 0; n < kSubBlockCoeffs; ++n) {
      const auto [x, y] = kScans[2][scan_idx].position[n];
      // Position (1, 2) in an 8 x 8 block is at 2 * 8 + 1 = 17. The largest offset, 3 * 32 + 3 =
      // 99 in a 32 x 32 block, still fits a byte.
      offsets[scan_idx][n] = (y << Log2Size) + x;
    }
  }
  return offsets;
}();

// ---- Scaling (8.6.3)

struct Scaling {
  // 64 bits wide, so that the product with a 32-bit level and a matrix entry is formed without
  // overflow.
  int64_t scale;
  const uint8_t* matrix;  // null when the flat factor is part of `scale`
  int dc;
};

// levelScale[qP % 6] << (qP / 6).
constexpr auto kScaleByQp = [] {
  constexpr int kLevelScale[] = {40, 45, 51, 57, 64, 72};
  std::array<uint16_t, kMaxQp + 1> scales{};
  // The largest entry is that of QP 51, 57 << 8 = 14592, which fits 16 bits.
  for (int qp = 0; qp <= kMaxQp; ++qp) scales[qp] = kLevelScale[qp % 6] << qp / 6;
  return scales;
}();

int component_qp(const HevcDecoder& dec, int c_idx) {
  if (c_idx == 0) return dec.ctu.qp_y;
  const int offset = c_idx == 1 ? dec.active_pps->cb_qp_offset + dec.slice.slice_cb_qp_offset
                                : dec.active_pps->cr_qp_offset + dec.slice.slice_cr_qp_offset;
  // The upper bound of 57 maps to 51, the last index of kScaleByQp. A luma QP of 40 with an offset
  // of 2 gives 42, which the table turns into 37.
  return chroma_qp(std::clamp(dec.ctu.qp_y + offset, 0, 57));
}

constexpr int scaling_shift(int log2_size) { return kBitDepth + log2_size - 5; }

[[gnu::always_inline]] inline Scaling choose_scaling(const HevcDecoder& dec, int log2_size, int c_idx) {
  // Lossless levels pass through the same arithmetic with a factor of one.
  if (dec.ctu.cu_transquant_bypass_flag) return {int64_t{1} << scaling_shift(log2_size), nullptr, 0};
  const int64_t scale = kScaleByQp[component_qp(dec, c_idx)];
  if (!dec.active_sps->scaling_list_enabled) return {scale * kFlatScale, nullptr, 0};
  // Lists sent in the PPS take precedence over those of the SPS.
  const ScalingList& lists =
      dec.active_pps->scaling_list_data_present ? dec.active_pps->scaling_list : dec.active_sps->scaling_list;
  const int matrix_id = c_idx + (dec.ctu.pred_mode == kModeIntra ? 0 : kFirstInterMatrix);
  const uint8_t* matrix = lists.lists[log2_size - 2][matrix_id];
  // Only sizes from 16 x 16 up have a DC factor of their own; below that it is the first matrix
  // entry.
  return {scale, matrix, log2_size >= 4 ? lists.dc[log2_size - 4][matrix_id] : matrix[0]};
}

// ---- Parsing

// What the inverse transform need not look at.
struct CoeffExtent {
  bool dc_only;
  // Columns from here on are zero, and likewise rows from row_limit on. Both count whole
  // sub-blocks, so they are multiples of 4.
  int col_limit;
  int row_limit;
};

// Reads the coefficients of one block. It works on a copy of the engine and is inlined whole, so that the
// engine lives in registers from the block's first bin to its last.
template <int Log2Size>
class CoeffReader {
 public:
  // Blocks above 8 x 8 use the diagonal scan whatever the caller passes, and the largest size is
  // taken as luma. Both choices are then fixed at compile time for those sizes.
  CoeffReader(CtuDecoderState& ctu, ScanIdx scan_idx, bool chroma, bool sign_hiding)
      : contexts_(ctu.cabac_state.data()),
        scan_idx_(Log2Size <= 3 ? scan_idx : kScanDiagonal),
        chroma_(Log2Size < kMaxLog2TbSize && chroma),
        sign_hiding_(sign_hiding) {
    cabac_.take_over(ctu.cabac);
  }

  const CabacDecoder& engine() const { return cabac_; }

  // `coeffs` must be zero.
  CoeffExtent read_block(int16_t* coeffs, const Scaling& scaling) {
    const Scan& sub_blocks = kScans[Log2Size - 2][scan_idx_];
    const auto [last_x, last_y] = read_last_position();
    // A last coefficient at (5, 2) of an 8 x 8 block lies in sub-block (1, 0), at position (1, 2)
    // inside it.
    const int last_sub_block = Log2Size == 2 ? 0 : sub_blocks.index[last_y >> 2][last_x >> 2];
    const int last_position = kScans[2][scan_idx_].index[last_y & 3][last_x & 3];

    uint64_t coded = 0;  // coded_sub_block_flag at bit 8y + x
    int max_x = 0, max_y = 0;
    for (int i = last_sub_block; i >= 0; --i) {
      const auto [x, y] = Log2Size == 2 ? ScanPosition{} : sub_blocks.position[i];
      const uint64_t ahead = coded >> (8 * y + x);
      // Bit 1 is the right neighbour, but for x = 7 it would be the first sub-block of the next
      // row. Below the last row the shift brings in zeros, so `below` needs no such test.
      const int right = x < 7 ? ahead >> 1 & 1 : 0;
      const int below = ahead >> 8 & 1;
      // The sub-block with the last coefficient and the first one carry no flag; both count as
      // coded.
      const bool flag_is_read = i < last_sub_block && i > 0;
      if (flag_is_read && !bin(kCtxCodedSubBlock + 2 * chroma_ + (right | below))) continue;
      coded |= uint64_t{1} << (8 * y + x);
      max_x = std::max<int>(max_x, x);
      max_y = std::max<int>(max_y, y);

      // The arrays stay outside the record, so that its other fields can live in registers.
      int positions[kSubBlockCoeffs + 1];
      uint32_t levels[kSubBlockCoeffs];
      SubBlock sub = {0, positions, levels, 0, 0};
      sub.positions[0] = last_position;
      // The last coefficient is known from its position and has no significance flag, so it is
      // entered beforehand. In other sub-blocks the count starts at 0 and the entry is
      // overwritten.
      sub.count = i == last_sub_block;
      const int start = i == last_sub_block ? last_position : kSubBlockCoeffs;
      read_significance(sub, start, right + 2 * below, i == 0, flag_is_read);
      // Happens only in the first sub-block, which counts as coded without a flag to prove it. The
      // greater-than-1 history then stays as it was.
      if (sub.count == 0) continue;
      read_levels(sub, i == 0);
      store(sub, coeffs, (4 * y << Log2Size) + 4 * x, scaling);
    }
    return {(last_x | last_y) == 0, 4 * max_x + 4, 4 * max_y + 4};
  }

 private:
  // The significant coefficients of a sub-block, in decoding order.
  struct SubBlock {
    int count;
    std::span<int, kSubBlockCoeffs + 1> positions;
    std::span<uint32_t, kSubBlockCoeffs> levels;
    uint32_t level_sum;
    uint32_t signs;  // the first on top
  };

  unsigned bin(int context) { return hevc_cabac_decode_bin(cabac_, contexts_[context]); }

  int read_last_prefix(int first_context) {
    // The luma sizes start at contexts 0, 3, 6 and 10, and chroma at 15. In a 16 x 16 luma block
    // two successive bins share a context, so its seven bins use 6 to 9.
    const int offset = chroma_ ? 15 : 3 * (Log2Size - 2) + ((Log2Size - 1) >> 2);
    const int shift = chroma_ ? Log2Size - 2 : (Log2Size + 1) >> 2;
    int prefix = 0;
    while (prefix < 2 * Log2Size - 1 && bin(first_context + offset + (prefix >> shift))) ++prefix;
    return prefix;
  }

  int read_last_suffix(int prefix) {
    if (Log2Size == 2 || prefix < 4) return prefix;
    // Prefix 7 has a suffix of 2 bits and a base of 3 << 2 = 12, and so covers 12 to 15.
    const int length = (prefix >> 1) - 1;
    return ((2 + (prefix & 1)) << length) + static_cast<int>(hevc_cabac_decode_bypass_bits(cabac_, length));
  }

  std::pair<int, int> read_last_position() {
    const int x_prefix = read_last_prefix(kCtxLastXPrefix);
    // Both prefixes precede both suffixes in the stream, so the two coordinates cannot be read one
    // after the other.
    const int y_prefix = read_last_prefix(kCtxLastYPrefix);
    const int x = read_last_suffix(x_prefix);
    const int y = read_last_suffix(y_prefix);
    // For the vertical scan the coordinates are coded swapped.
    return scan_idx_ == kScanVertical ? std::pair(y, x) : std::pair(x, y);
  }

  // The flags of the scan positions below `start`.
  void read_significance(SubBlock& sub, int start, int prev_csbf, bool first_sub_block, bool must_have_one) {
    // The last coefficient is at position 0, so no flags are left.
    if (start == 0) return;
    const int component_base = kCtxSigCoeff + (chroma_ ? 27 : 0);
    int base = component_base;
    if (Log2Size == 3) base += chroma_ || scan_idx_ == kScanDiagonal ? 9 : 15;
    if (Log2Size > 3) base += chroma_ ? 12 : 21;
    // Luma alone has separate contexts for sub-blocks other than the first.
    if (!chroma_ && !first_sub_block) base += 3;
    const auto& pattern = kSigContexts[scan_idx_][Log2Size == 2 ? kPatternOf4x4Block : prev_csbf];

    CabacState* const contexts = contexts_ + base;
    int* next = &sub.positions[sub.count];
    // Each position is written, but `next` moves on only if the flag is 1, so the following write
    // replaces a rejected one without a branch. Flags 1, 0, 1 for positions 15, 14 and 13 leave 15
    // and 13.
    for (int n = start - 1; n > 0; --n) {
      *next = n;
      next += hevc_cabac_decode_bin(cabac_, contexts[pattern[n]]);
    }
    *next = 0;
    // A sub-block flagged as coded must hold a coefficient. If positions 15 to 1 had none, it is
    // the one at 0, and its flag is not in the stream.
    const bool inferred = must_have_one && next == sub.positions.data();
    next += inferred ? 1 : bin(first_sub_block ? component_base : base + pattern[0]);
    sub.count = static_cast<int>(next - sub.positions.data());
  }

  // Gives each coefficient its base level. Returns those that go on beyond it, the first at bit 0.
  uint32_t read_base_levels(SubBlock& sub, bool first_sub_block) {
    const int context_set = (chroma_ || first_sub_block ? 0 : 2) + had_greater1_;
    CabacState* const contexts = contexts_ + kCtxGreater1 + 16 * chroma_ + 4 * context_set;
    const int flags = std::min(sub.count, kMaxGreater1Flags);
    // Coefficients past the eighth have no greater-than-1 flag, so they stay open at a base of 1.
    // With ten coefficients, bits 8 and 9 are set.
    uint32_t open_ended = ((1u << sub.count) - 1) & -(1u << kMaxGreater1Flags);
    std::ranges::fill(sub.levels, 1);
    sub.level_sum = sub.count;

    // While the flags are 0 the context climbs through 1, 2 and 3, and stays at 3. The loop stops
    // at the first flag that is 1.
    int first = 0;
    while (first < flags && !hevc_cabac_decode_bin(cabac_, contexts[std::min(first + 1, 3)])) ++first;
    had_greater1_ = first < flags;
    if (!had_greater1_) return open_ended;

    // After the first level above 1, all flags share a context.
    CabacState context = contexts[0];
    for (int k = first + 1; k < flags; ++k) {
      const unsigned greater1 = hevc_cabac_decode_bin(cabac_, context);
      sub.levels[k] = 1 + greater1;
      sub.level_sum += greater1;
      open_ended |= greater1 << k;
    }
    // The loop adapted a local copy, which would be lost without this store.
    contexts[0] = context;

    // Just the first level above 1 has this flag. It is open from 3 on, while later ones are open
    // from 2 on.
    const unsigned greater2 = bin(kCtxGreater2 + 4 * chroma_ + context_set);
    sub.levels[first] = 2 + greater2;
    sub.level_sum += 1 + greater2;
    return open_ended | greater2 << first;
  }

  // coeff_abs_level_remaining (9.3.3.11): a Rice code of up to four ones, which then turns into Exp-Golomb.
  uint32_t read_remaining_level(int rice) {
    // Peeks so that prefix and suffix can be taken in one step. With a rice of 1, the bits 1101
    // have a prefix of 2 and a suffix of 1, which gives (2 << 1) + 1 = 5. Each one beyond the
    // third adds a suffix bit: prefix 5 with a rice of 0 has a base of 6 and 2 suffix bits.
    const uint32_t peeked = cabac_peek_bypass(cabac_);
    const int prefix = cabac_leading_ones(peeked);
    const int escape = std::max(prefix - 3, 0);
    const int length = prefix + 1 + escape + rice;
    if (length > kBypassRun) [[unlikely]] {
      // The code is too long for one run. After four ones, worth 4 << rice, the rest is an
      // Exp-Golomb code of order rice + 1, so the value is the same as by the short path.
      cabac_take_bypass(cabac_, peeked, 4);
      return (4 << rice) + cabac_decode_exp_golomb(cabac_, rice + 1, 27);
    }
    const uint32_t suffix = cabac_take_bypass(cabac_, peeked, length) & ((1u << (escape + rice)) - 1);
    return (((1u << escape) - 1 + prefix - escape) << rice) + suffix;
  }

  void read_levels(SubBlock& sub, bool first_sub_block) {
    uint32_t open_ended = read_base_levels(sub, first_sub_block);

    // A sign is hidden only if the first and last coefficients are at least 4 scan positions
    // apart. It belongs to the last one in decoding order, and one bit fewer is read.
    const uint32_t hidden = sign_hiding_ & (sub.positions[0] - sub.positions[sub.count - 1] >= 4);
    // The signs precede the remaining levels in the stream, but the hidden one needs the full sum,
    // so they are put together after the loop.
    const uint32_t signs = hevc_cabac_decode_bypass_bits(cabac_, sub.count - static_cast<int>(hidden));

    for (int rice = 0; open_ended; open_ended &= open_ended - 1) {
      uint32_t& level = sub.levels[std::countr_zero(open_ended)];
      const uint32_t remaining = read_remaining_level(rice);
      level += remaining;
      sub.level_sum += remaining;
      // The parameter adapts to the complete level, not to the remainder. From 0, a level of 4
      // raises it to 1; the next step then takes a level of at least 7. It stops at 4.
      rice += (level > 3u << rice) & (rice < kMaxRiceParam);
    }

    // The hidden sign is the parity of the sum.
    sub.signs = (signs << hidden | (sub.level_sum & hidden)) << (32 - sub.count);
  }

  static int matrix_factor(const Scaling& scaling, int index) {
    constexpr int kShift = std::max(Log2Size - 3, 0);  // larger blocks repeat the entries of an 8 x 8 matrix
    // In a 16 x 16 block, index 35 is (3, 2), which halves to (1, 1) and so uses entry 9.
    const int x = (index & ((1 << Log2Size) - 1)) >> kShift;
    const int y = index >> (Log2Size + kShift);
    return index == 0 ? scaling.dc : scaling.matrix[(y << (Log2Size - kShift)) + x];
  }

  void store(const SubBlock& sub, int16_t* coeffs, int origin, const Scaling& scaling) const {
    constexpr int kShift = scaling_shift(Log2Size);
    uint32_t signs = sub.signs;
    for (int k = 0; k < sub.count; ++k, signs <<= 1) {
      const int index = origin + kCoeffOffsets<Log2Size>[scan_idx_][sub.positions[k]];
      // Either 0 or -1, which negates without a branch: for level 5, (5 ^ -1) - -1 = -6 + 1 = -5.
      const int64_t sign = static_cast<int32_t>(signs) >> 31;
      int64_t value = ((sub.levels[k] ^ sign) - sign) * scaling.scale;
      if (scaling.matrix) value *= matrix_factor(scaling, index);
      // Rounds to nearest: with a shift of 5, a product of 50 becomes (50 + 16) >> 5 = 2. In a
      // lossless block the scale is 1 << kShift, so this returns the level itself.
      value = (value + (1 << (kShift - 1))) >> kShift;
      if (value != static_cast<int16_t>(value)) [[unlikely]] {
        value = value < 0 ? INT16_MIN : INT16_MAX;
      }
      coeffs[index] = static_cast<int16_t>(value);
    }
  }

  CabacDecoder cabac_;
  CabacState* const contexts_;
  const ScanIdx scan_idx_;
  const bool chroma_;
  const bool sign_hiding_;
  bool had_greater1_ = false;  // in the last sub-block that had coefficients
};

template <int Log2Size>
[[gnu::flatten, gnu::noinline]] void decode_block(HevcDecoder& dec, uint8_t* dst, ScanIdx scan_idx,
                                                  int c_idx) {
  CtuDecoderState& ctu = dec.ctu;
  const HevcDspTable& dsp = dec.dsp;
  const bool lossless = ctu.cu_transquant_bypass_flag;
  // This flag is read from the engine in `ctu`, so it has to come before the reader copies that
  // engine.
  const bool transform_skip =
      Log2Size == 2 && !lossless && dec.active_pps->transform_skip_enabled &&
      hevc_cabac_decode_bin(ctu.cabac, ctu.cabac_state[kCtxTransformSkip + (c_idx > 0)]);

  // Cleared because the reader writes only the significant coefficients.
  alignas(16) int16_t coeffs[1 << 2 * Log2Size] = {};
  CoeffReader<Log2Size> reader(ctu, scan_idx, c_idx > 0, dec.active_pps->sign_data_hiding && !lossless);
  const CoeffExtent extent = reader.read_block(coeffs, choose_scaling(dec, Log2Size, c_idx));
  // Without this, the next syntax element would be decoded from the bins of this block again.
  ctu.cabac.take_over(reader.engine());

  if (lossless) {
    // The levels are the residual.
  } else if (transform_skip) {
    dsp.transform_skip(coeffs, Log2Size);
  } else if (Log2Size == 2 && c_idx == 0 && ctu.pred_mode == kModeIntra) {
    // Tested before the DC shortcut: the sine transform does not turn a lone DC coefficient into a
    // flat block.
    dsp.idst_4x4(coeffs);
  } else if (extent.dc_only) {
    dsp.idct_dc[Log2Size - 2](coeffs);
  } else {
    dsp.idct[Log2Size - 2](coeffs, extent.col_limit, extent.row_limit);
  }
  dsp.add_residual[Log2Size - 2](dst, coeffs, dec.frame->stride[c_idx]);
}

}  // namespace

void hevc_decode_residual(HevcDecoder& dec, int x0, int y0, int log2_size, ScanIdx scan_idx, int c_idx) {
  uint8_t* dst = dec.sample_at(c_idx, x0 >> chroma_shift(c_idx), y0 >> chroma_shift(c_idx));
  switch (log2_size) {
    case 2: return decode_block<2>(dec, dst, scan_idx, c_idx);
    case 3: return decode_block<3>(dec, dst, scan_idx, c_idx);
    case 4: return decode_block<4>(dec, dst, scan_idx, c_idx);
    // Any other size is taken as 32 x 32, so log2_size must be 2 to 5.
    default: return decode_block<5>(dec, dst, scan_idx, c_idx);
  }
}

}  // namespace zavo
