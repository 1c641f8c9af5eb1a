/*
 * Gives all context variables their starting states for a slice. The initial values are laid out
 * at compile time, one row per init type, indexed by context. hevc_cabac_init_states picks a row
 * from the slice type and cabac_init, combines each value with the slice QP, and copies the
 * matching ready-made word out of kCabacTables.initial.
 */
#include "hevc/cabac_contexts.h"

#include <algorithm>
#include <initializer_list>

#include "hevc/slice_header.h"

namespace zavo {
namespace {

// initValue by initType and context (Tables 9-5 to 9-37).
constexpr auto cabac_init_values = [] {
  // Gaps between elements, and elements with an empty or shorter row, keep the value 0. It still
  // leads to a valid state: at QP 26 it gives -74 - 16 = -90, which the clamp below raises to 1.
  std::array<std::array<uint8_t, kCtxCount>, 3> values{};
  using Row = std::initializer_list<uint8_t>;
  const auto set = [&](int first, Row type0, Row type1, Row type2) {
    std::ranges::copy(type0, &values[0][first]);
    std::ranges::copy(type1, &values[1][first]);
    std::ranges::copy(type2, &values[2][first]);
  };
  set(kCtxSaoMerge, {153}, {153}, {153});
  set(kCtxSaoType, {200}, {185}, {160});
  set(kCtxSplitCu, {139, 141, 157}, {107, 139, 126}, {107, 139, 126});
  set(kCtxTransquantBypass, {154}, {154}, {154});
  set(kCtxSkip, {}, {197, 185, 201}, {197, 185, 201});
  set(kCtxCuQpDelta, {154, 154}, {154, 154}, {154, 154});
  set(kCtxPredMode, {}, {149}, {134});
  set(kCtxPartMode, {184}, {154, 139, 154, 154}, {154, 139, 154, 154});
  set(kCtxPrevIntraLumaPred, {184}, {154}, {183});
  set(kCtxIntraChromaPredMode, {63}, {152}, {152});
  set(kCtxMergeFlag, {}, {110}, {154});
  set(kCtxMergeIdx, {}, {122}, {137});
  set(kCtxInterPredIdc, {}, {95, 79, 63, 31, 31}, {95, 79, 63, 31, 31});
  set(kCtxRefIdx, {}, {153, 153}, {153, 153});
  set(kCtxMvdGreater0, {}, {140}, {169});
  set(kCtxMvdGreater1, {}, {198}, {198});
  set(kCtxMvpFlag, {}, {168}, {168});
  set(kCtxRqtRootCbf, {}, {79}, {79});
  set(kCtxSplitTransform, {153, 138, 138}, {124, 138, 94}, {224, 167, 122});
  set(kCtxCbfLuma, {111, 141}, {153, 111}, {153, 111});
  set(kCtxCbfChroma, {94, 138, 182, 154}, {149, 107, 167, 154}, {149, 92, 167, 154});
  set(kCtxTransformSkip, {139, 139}, {139, 139}, {139, 139});
  // X and Y start from the same values but have contexts of their own, so they adapt separately.
  for (const int first : {kCtxLastXPrefix, kCtxLastYPrefix}) {
    set(first, {110, 110, 124, 125, 140, 153, 125, 127, 140, 109, 111, 143, 127, 111, 79, 108, 123, 63},
        {125, 110, 94, 110, 95, 79, 125, 111, 110, 78, 110, 111, 111, 95, 94, 108, 123, 108},
        {125, 110, 124, 110, 95, 94, 125, 111, 111, 79, 125, 126, 111, 111, 79, 108, 123, 93});
  }
  set(kCtxCodedSubBlock, {91, 171, 134, 141}, {121, 140, 61, 154}, {121, 140, 61, 154});
  set(kCtxSigCoeff, {111, 111, 125, 110, 110, 94,  124, 108, 124, 107, 125, 141, 179, 153,
                     125, 107, 125, 141, 179, 153, 125, 107, 125, 141, 179, 153, 125, 140,
                     139, 182, 182, 152, 136, 152, 136, 153, 136, 139, 111, 136, 139, 111},
      {155, 154, 139, 153, 139, 123, 123, 63,  153, 166, 183, 140, 136, 153,
       154, 166, 183, 140, 136, 153, 154, 166, 183, 140, 136, 153, 154, 170,
       153, 123, 123, 107, 121, 107, 121, 167, 151, 183, 140, 151, 183, 140},
      {170, 154, 139, 153, 139, 123, 123, 63,  124, 166, 183, 140, 136, 153,
       154, 166, 183, 140, 136, 153, 154, 166, 183, 140, 136, 153, 154, 170,
       153, 138, 138, 122, 121, 122, 121, 167, 151, 183, 140, 151, 183, 140});
  set(kCtxGreater1, {140, 92,  137, 138, 140, 152, 138, 139, 153, 74,  149, 92,
                     139, 107, 122, 152, 140, 179, 166, 182, 140, 227, 122, 197},
      {154, 196, 196, 167, 154, 152, 167, 182, 182, 134, 149, 136,
       153, 121, 136, 137, 169, 194, 166, 167, 154, 167, 137, 182},
      {154, 196, 167, 167, 154, 152, 167, 182, 182, 134, 149, 136,
       153, 121, 136, 122, 169, 208, 166, 167, 154, 152, 167, 182});
  set(kCtxGreater2, {138, 153, 136, 167, 152, 152}, {107, 167, 91, 122, 107, 167},
      {107, 167, 91, 107, 107, 167});
  return values;
}();

int init_type(const SliceHeader& slice) {
  if (slice.slice_type == kSliceI) return 0;
  // cabac_init swaps the rows of the two inter slice types: B normally takes 2 and P takes 1, and
  // with the flag set B takes 1 and P takes 2.
  return (slice.slice_type == kSliceB) != slice.cabac_init ? 2 : 1;
}

}  // namespace

// Needs slice_type, cabac_init and slice_qp, so the slice header must be filled in first.
void hevc_cabac_init_states(CabacContexts& contexts, const SliceHeader& slice) {
  std::ranges::transform(
      cabac_init_values[init_type(slice)], contexts.begin(), [qp = slice.slice_qp](int value) {
        // The high four bits give the slope and the low four the offset. For 154 these are 9 * 5 -
        // 45 = 0 and 10 * 8 - 16 = 64, so that context starts at index 1 whatever the QP.
        const int slope = (value >> 4) * 5 - 45;
        const int offset = (value & 15) * 8 - 16;
        // The shift rounds towards minus infinity, which a division would not. Value 139 at QP 26
        // gives -130 >> 4 = -9, then -9 + 72 = 63; dividing would give 64 and the opposite MPS.
        // The clamp keeps pStateIdx at 62 or less.
        const int pre_state = std::clamp((slope * qp >> 4) + offset, 1, 126);
        // Below 64 the MPS is 0, from 64 on it is 1, and the distance from the middle is
        // pStateIdx: 63 gives index 0, and 64 gives index 1.
        return kCabacTables.initial[pre_state < 64 ? 2 * (63 - pre_state) : 2 * (pre_state - 64) + 1];
      });
}

}  // namespace zavo
