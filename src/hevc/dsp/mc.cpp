// The portable kernels: plain loops along a row, which compilers vectorise.
#include "hevc/dsp/mc.h"

#include <algorithm>
#include <cstring>

#include "hevc/dsp/mc_kernel.h"

namespace zavo {
namespace {

// A filter's coefficients, held where no store can alias them. With 8-bit input a sum fits in 16 bits.
template <int Taps, class Sum>
class Filter {
 public:
  // Widens the 8-bit table entries to 16 bits once, before the loops start.
  explicit Filter(int fraction) { std::copy_n(mc_filter<Taps>(fraction), Taps, taps_); }

  // `at` is the sample at or just before the fractional position, so eight taps read offsets -3 to
  // 4 and four taps read -1 to 2, in units of `step`. The half-sample luma filter sets the
  // extremes: its positive taps add up to 88 and its negative ones to -24, which gives 22,440 and
  // -6,120 for 8-bit input.
  template <class Sample>
  Sum operator()(const Sample* at, ptrdiff_t step) const {
    Sum sum = 0;
    for (int k = 0; k < Taps; ++k) sum += taps_[k] * at[(k + 1 - Taps / 2) * step];
    return sum;
  }

 private:
  int16_t taps_[Taps];
};

// Subtracting the bias is what lets the prediction fit: 33,150 is beyond int16_t, but is stored as
// 24,958, and -16,830 as -25,022.
template <class Prediction>
void put_row(const McToIntermediate& out, int y, int width, Prediction prediction) {
  int16_t* __restrict dst = out.dst + y * out.stride;
  for (int x = 0; x < width; ++x) dst[x] = prediction(x) - kMcIntermediateBias;
}

// `out` comes by value because a uint8_t store may alias any object; through a reference, the
// weights might have to be read again after each sample.
template <bool Bi, bool Weighted, class Prediction>
void put_row(const McToSamples<Bi, Weighted> out, int y, int width, Prediction prediction) {
  uint8_t* __restrict dst = out.dst + y * out.stride;
  for (int x = 0; x < width; ++x) {
    int sum = prediction(x) * out.weight + out.rounding;
    // `first` was stored less the bias, and `rounding` gives it back. With both predictions at
    // 6400, the sum is 6400 + 8256 - 1792 = 12,864, and >> 7 makes that 100.
    if constexpr (Bi) sum += out.first[y * out.first_stride + x] * out.first_weight;
    // Without weights the shifted sum stays within about +-520, so it can be clamped in 16 bits. A
    // weight of 128 with a shift of 6 turns 33,150 into 66,300, which needs int.
    dst[x] = std::clamp<std::conditional_t<Weighted, int, int16_t>>(sum >> out.shift, 0, UINT8_MAX);
  }
}

// The type of `out` selects the put_row overload, so the same prediction serves every kind of
// output.
template <class Prediction, class Output>
void put_rows(const McBlock& block, const Output& out, Prediction prediction) {
  for (int y = 0; y < block.height; ++y) {
    put_row(out, y, block.width, [&](int x) { return prediction(x, y); });
  }
}

// Each path yields predictions scaled by 64, except the plain copy, which needs no scaling. The
// flags are fixed at compile time and must agree with which of mx and my are nonzero. Copies use
// no filter, hence their 0 taps.
template <int Taps, bool Horizontal, bool Vertical>
struct Interpolator {
  template <class Output>
  [[gnu::flatten]] static void run(const McBlock block, const Output& out) {
    const auto at = [&](int x, int y) { return block.src + y * block.stride + x; };
    if constexpr (Horizontal && Vertical) {
      // Rows needed above the block: 3 for eight taps, 1 for four.
      constexpr int kAbove = Taps / 2 - 1;
      const Filter<Taps, int16_t> across(block.mx);
      // The second pass needs 32 bits: 22,440 from the first pass times a tap of 58 is already
      // 1,301,520.
      const Filter<Taps, int32_t> down(block.my);
      // Sized for the largest block plus the filter's extra rows, so neither width nor height may
      // exceed kMaxPbSize.
      int16_t rows[(kMaxPbSize + Taps - 1) * kMaxPbSize];
      // Row 0 of the buffer is source row -kAbove. A luma block 8 high takes 15 rows, from -3 to
      // 11.
      for (int y = 0; y < block.height + Taps - 1; ++y) {
        for (int x = 0; x < block.width; ++x) rows[y * kMaxPbSize + x] = across(at(x, y - kAbove), 1);
      }
      // Two passes scale by 64 twice, and the shift takes one factor back. In a flat area of 100
      // the passes give 6400 and 409,600, and the result is 6400 again.
      put_rows(block, out, [&](int x, int y) {
        return down(&rows[(y + kAbove) * kMaxPbSize + x], kMaxPbSize) >> kMcPrecision;
      });
    } else if constexpr (Horizontal || Vertical) {
      const Filter<Taps, int16_t> filter(Horizontal ? block.mx : block.my);
      put_rows(block, out, [&](int x, int y) { return filter(at(x, y), Horizontal ? 1 : block.stride); });
    } else if constexpr (std::is_same_v<Output, McToSamples<false, false>>) {
      // Scaling by 64 and then rounding by 32 >> 6 would return the same sample, so the bytes are
      // copied directly.
      for (int y = 0; y < block.height; ++y) std::memcpy(out.dst + y * out.stride, at(0, y), block.width);
    } else {
      // The largest value, 255 << 6 = 16,320, fits, so the cast loses nothing.
      put_rows(block, out, [&](int x, int y) { return static_cast<int16_t>(*at(x, y) << kMcPrecision); });
    }
  }
};

using Copy = McEntryPoints<Interpolator<0, false, false>>;
using LumaH = McEntryPoints<Interpolator<kLumaTaps, true, false>>;
using LumaV = McEntryPoints<Interpolator<kLumaTaps, false, true>>;
using LumaHv = McEntryPoints<Interpolator<kLumaTaps, true, true>>;
using ChromaH = McEntryPoints<Interpolator<kChromaTaps, true, false>>;
using ChromaV = McEntryPoints<Interpolator<kChromaTaps, false, true>>;
using ChromaHv = McEntryPoints<Interpolator<kChromaTaps, true, true>>;

// Copies involve no filter, so luma and chroma share them.
constexpr auto hevc_dsp_mc_copy_to_intermediate = Copy::to_intermediate;
constexpr auto hevc_dsp_mc_luma_h_to_intermediate = LumaH::to_intermediate;
constexpr auto hevc_dsp_mc_luma_v_to_intermediate = LumaV::to_intermediate;
constexpr auto hevc_dsp_mc_luma_hv_to_intermediate = LumaHv::to_intermediate;
constexpr auto hevc_dsp_mc_chroma_h_to_intermediate = ChromaH::to_intermediate;
constexpr auto hevc_dsp_mc_chroma_v_to_intermediate = ChromaV::to_intermediate;
constexpr auto hevc_dsp_mc_chroma_hv_to_intermediate = ChromaHv::to_intermediate;

constexpr auto hevc_dsp_mc_copy_uni = Copy::uni;
constexpr auto hevc_dsp_mc_luma_h_uni = LumaH::uni;
constexpr auto hevc_dsp_mc_luma_v_uni = LumaV::uni;
constexpr auto hevc_dsp_mc_luma_hv_uni = LumaHv::uni;
constexpr auto hevc_dsp_mc_chroma_h_uni = ChromaH::uni;
constexpr auto hevc_dsp_mc_chroma_v_uni = ChromaV::uni;
constexpr auto hevc_dsp_mc_chroma_hv_uni = ChromaHv::uni;

// The offset travels inside `rounding`: with ox = 3 and denom = 0 it is 7 << 5 = 224, which is 3 *
// 64 + 32.
constexpr auto hevc_dsp_mc_copy_uni_weighted = Copy::uni_weighted;
constexpr auto hevc_dsp_mc_luma_h_uni_weighted = LumaH::uni_weighted;
constexpr auto hevc_dsp_mc_luma_v_uni_weighted = LumaV::uni_weighted;
constexpr auto hevc_dsp_mc_luma_hv_uni_weighted = LumaHv::uni_weighted;
constexpr auto hevc_dsp_mc_chroma_h_uni_weighted = ChromaH::uni_weighted;
constexpr auto hevc_dsp_mc_chroma_v_uni_weighted = ChromaV::uni_weighted;
constexpr auto hevc_dsp_mc_chroma_hv_uni_weighted = ChromaHv::uni_weighted;

// These expect src2 as the to_intermediate kernels write it, bias included.
constexpr auto hevc_dsp_mc_copy_bi = Copy::bi;
constexpr auto hevc_dsp_mc_luma_h_bi = LumaH::bi;
constexpr auto hevc_dsp_mc_luma_v_bi = LumaV::bi;
constexpr auto hevc_dsp_mc_luma_hv_bi = LumaHv::bi;
constexpr auto hevc_dsp_mc_chroma_h_bi = ChromaH::bi;
constexpr auto hevc_dsp_mc_chroma_v_bi = ChromaV::bi;
constexpr auto hevc_dsp_mc_chroma_hv_bi = ChromaHv::bi;

constexpr auto hevc_dsp_mc_copy_bi_weighted = Copy::bi_weighted;
constexpr auto hevc_dsp_mc_luma_h_bi_weighted = LumaH::bi_weighted;
constexpr auto hevc_dsp_mc_luma_v_bi_weighted = LumaV::bi_weighted;
constexpr auto hevc_dsp_mc_luma_hv_bi_weighted = LumaHv::bi_weighted;
constexpr auto hevc_dsp_mc_chroma_h_bi_weighted = ChromaH::bi_weighted;
constexpr auto hevc_dsp_mc_chroma_v_bi_weighted = ChromaV::bi_weighted;
constexpr auto hevc_dsp_mc_chroma_hv_bi_weighted = ChromaHv::bi_weighted;

// The kernels take the width as an argument, so one set fills every width class. Fn ties all four
// to the same signature, but h and v swapped would still compile: h belongs where mx alone is
// nonzero.
template <class Fn>
void fill(Fn (&slots)[kMcWidthClasses][2][2], Fn copy, Fn h, Fn v, Fn hv) {
  for (auto& variants : slots) {
    variants[0][0] = copy;
    variants[0][1] = h;
    variants[1][0] = v;
    variants[1][1] = hv;
  }
}

}  // namespace

// Overwrites every slot in both tables, so any replacement kernels have to be installed
// afterwards.
void hevc_dsp_mc_init(McKernels& luma, McKernels& chroma) {
  fill(luma.to_intermediate, hevc_dsp_mc_copy_to_intermediate, hevc_dsp_mc_luma_h_to_intermediate,
       hevc_dsp_mc_luma_v_to_intermediate, hevc_dsp_mc_luma_hv_to_intermediate);
  fill(luma.uni, hevc_dsp_mc_copy_uni, hevc_dsp_mc_luma_h_uni, hevc_dsp_mc_luma_v_uni,
       hevc_dsp_mc_luma_hv_uni);
  fill(luma.uni_weighted, hevc_dsp_mc_copy_uni_weighted, hevc_dsp_mc_luma_h_uni_weighted,
       hevc_dsp_mc_luma_v_uni_weighted, hevc_dsp_mc_luma_hv_uni_weighted);
  fill(luma.bi, hevc_dsp_mc_copy_bi, hevc_dsp_mc_luma_h_bi, hevc_dsp_mc_luma_v_bi, hevc_dsp_mc_luma_hv_bi);
  fill(luma.bi_weighted, hevc_dsp_mc_copy_bi_weighted, hevc_dsp_mc_luma_h_bi_weighted,
       hevc_dsp_mc_luma_v_bi_weighted, hevc_dsp_mc_luma_hv_bi_weighted);
  fill(chroma.to_intermediate, hevc_dsp_mc_copy_to_intermediate, hevc_dsp_mc_chroma_h_to_intermediate,
       hevc_dsp_mc_chroma_v_to_intermediate, hevc_dsp_mc_chroma_hv_to_intermediate);
  fill(chroma.uni, hevc_dsp_mc_copy_uni, hevc_dsp_mc_chroma_h_uni, hevc_dsp_mc_chroma_v_uni,
       hevc_dsp_mc_chroma_hv_uni);
  fill(chroma.uni_weighted, hevc_dsp_mc_copy_uni_weighted, hevc_dsp_mc_chroma_h_uni_weighted,
       hevc_dsp_mc_chroma_v_uni_weighted, hevc_dsp_mc_chroma_hv_uni_weighted);
  fill(chroma.bi, hevc_dsp_mc_copy_bi, hevc_dsp_mc_chroma_h_bi, hevc_dsp_mc_chroma_v_bi,
       hevc_dsp_mc_chroma_hv_bi);
  fill(chroma.bi_weighted, hevc_dsp_mc_copy_bi_weighted, hevc_dsp_mc_chroma_h_bi_weighted,
       hevc_dsp_mc_chroma_v_bi_weighted, hevc_dsp_mc_chroma_hv_bi_weighted);
}

}  // namespace zavo
