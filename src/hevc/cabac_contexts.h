// The context variables: which belong to which syntax element, and how they start (9.3.2.2).
#pragma once

#include <array>

#include "hevc/cabac.h"

namespace zavo {

struct SliceHeader;

// The first context of each element. The gaps are room for the range extensions, which are not decoded.
inline constexpr int kCtxSaoMerge = 0;
inline constexpr int kCtxSaoType = 1;
inline constexpr int kCtxSplitCu = 2;
inline constexpr int kCtxTransquantBypass = 5;
inline constexpr int kCtxSkip = 6;
inline constexpr int kCtxCuQpDelta = 9;
inline constexpr int kCtxPredMode = 12;
inline constexpr int kCtxPartMode = 13;
inline constexpr int kCtxPrevIntraLumaPred = 17;
inline constexpr int kCtxIntraChromaPredMode = 18;
inline constexpr int kCtxMergeFlag = 20;
inline constexpr int kCtxMergeIdx = 21;
inline constexpr int kCtxInterPredIdc = 22;
inline constexpr int kCtxRefIdx = 27;
inline constexpr int kCtxMvdGreater0 = 31;
inline constexpr int kCtxMvdGreater1 = 34;
inline constexpr int kCtxMvpFlag = 35;
inline constexpr int kCtxRqtRootCbf = 36;
inline constexpr int kCtxSplitTransform = 37;
inline constexpr int kCtxCbfLuma = 40;
inline constexpr int kCtxCbfChroma = 42;
inline constexpr int kCtxTransformSkip = 46;
inline constexpr int kCtxLastXPrefix = 52;
inline constexpr int kCtxLastYPrefix = 70;
inline constexpr int kCtxCodedSubBlock = 88;
inline constexpr int kCtxSigCoeff = 92;
inline constexpr int kCtxGreater1 = 136;
inline constexpr int kCtxGreater2 = 160;
inline constexpr int kCtxCount = 199;

using CabacContexts = std::array<CabacState, kCtxCount>;

void hevc_cabac_init_states(CabacContexts& contexts, const SliceHeader& slice);

}  // namespace zavo
