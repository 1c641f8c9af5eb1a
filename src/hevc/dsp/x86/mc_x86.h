// Vector kernels for motion compensation.
#pragma once

#include "hevc/dsp/mc.h"

namespace zavo {

// Replaces the portable kernels where the processor and the operating system offer AVX2.
void hevc_dsp_mc_init_x86(McKernels& luma, McKernels& chroma);

// The same without the check. It is itself compiled for AVX2.
void hevc_dsp_mc_init_avx2(McKernels& luma, McKernels& chroma);

}  // namespace zavo
