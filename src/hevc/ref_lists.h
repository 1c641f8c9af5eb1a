// From the reference picture set to the lists of a slice (8.3.2, 8.3.4).
#pragma once

#include "hevc/dpb.h"
#include "hevc/slice_header.h"

namespace zavo {

enum RpsList : int { kRpsStCurrBefore, kRpsStCurrAfter, kRpsStFoll, kRpsLtCurr, kRpsLtFoll, kRpsListCount };

// NumPicTotalCurr.
int hevc_count_used_refs(const SliceHeader& slice);

// Marks the pictures that the current one names, and releases those that nothing holds any more. A missing
// picture that the current one uses fails, and leaves every mark as it was. One that it keeps only for
// pictures to come is made up where decoding starts at the current picture, and is ignored elsewhere.
[[nodiscard]] int hevc_dpb_apply_frame_rps(HevcDecoder& dec);

// For each independent P or B slice, before its data.
[[nodiscard]] int hevc_build_slice_ref_lists(HevcDecoder& dec);

}  // namespace zavo
