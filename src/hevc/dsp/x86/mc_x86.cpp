/*
 * Switches both kernel sets to AVX2 after one processor check.
 */
#include "hevc/dsp/x86/mc_x86.h"

#include "platform/cpu.h"

namespace zavo {

void hevc_dsp_mc_init_x86(McKernels& luma, McKernels& chroma) {
  if (cpu_has_avx2()) hevc_dsp_mc_init_avx2(luma, chroma);
}

}  // namespace zavo
