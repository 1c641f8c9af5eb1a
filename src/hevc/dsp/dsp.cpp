/*
 * Fills the decoder's table of sample kernels. Portable functions are assigned first, and the
 * architecture hook runs last, so that its faster motion compensation kernels are not overwritten.
 * On targets other than x86 the hook does nothing and the portable set stays.
 */
#include "hevc/dsp/dsp.h"

#include <algorithm>

#include "hevc/dsp/borders.h"
#include "hevc/dsp/residual.h"
#include "hevc/dsp/transform.h"
#include "platform/cpu.h"

#if ZAVO_ARCH_X86
#include "hevc/dsp/x86/mc_x86.h"
#endif

namespace zavo {

void hevc_dsp_init(HevcDspTable& dsp, int /*bit_depth*/) {
  dsp.extend_borders_32 = hevc_dsp_extend_borders_32;
  dsp.extend_borders_16 = hevc_dsp_extend_borders_16;
  dsp.put_pcm = hevc_dsp_put_pcm;
  // Position in the list is log2_size - 2, so an 8x8 block finds its kernel at entry 1.
  std::ranges::copy(std::array{hevc_dsp_add_residual_4x4, hevc_dsp_add_residual_8x8,
                               hevc_dsp_add_residual_16x16, hevc_dsp_add_residual_32x32},
                    dsp.add_residual);
  dsp.transform_skip = hevc_dsp_transform_skip;
  dsp.residual_dpcm = hevc_dsp_residual_dpcm;
  dsp.idst_4x4 = hevc_dsp_idst_4x4;
  std::ranges::copy(
      std::array{hevc_dsp_idct_4x4, hevc_dsp_idct_8x8, hevc_dsp_idct_16x16, hevc_dsp_idct_32x32}, dsp.idct);
  std::ranges::copy(
      std::array{hevc_dsp_idct_dc_4x4, hevc_dsp_idct_dc_8x8, hevc_dsp_idct_dc_16x16, hevc_dsp_idct_dc_32x32},
      dsp.idct_dc);
  dsp.sao_band = hevc_dsp_sao_band;
  dsp.sao_edge = hevc_dsp_sao_edge;
  dsp.sao_edge_restore = hevc_dsp_sao_edge_restore;
  hevc_dsp_mc_init(dsp.mc_luma, dsp.mc_chroma);
  dsp.deblock = {hevc_dsp_deblock_luma_h, hevc_dsp_deblock_luma_v, hevc_dsp_deblock_chroma_h,
                 hevc_dsp_deblock_chroma_v};
  // Copied after `deblock` is filled. The same kernels serve both sets, since they heed no_p and
  // no_q in every call.
  dsp.deblock_protected = dsp.deblock;
  hevc_dsp_arch_hook(&dsp);
}

void hevc_dsp_arch_hook([[maybe_unused]] HevcDspTable* dsp) {
#if ZAVO_ARCH_X86
  if (dsp) hevc_dsp_mc_init_x86(dsp->mc_luma, dsp->mc_chroma);
#endif
}

}  // namespace zavo
