/*
 * Allocates the maps and buffer pools that a sequence needs, with sizes taken from its SPS.
 * Activation of an SPS calls it after freeing the old set. Map contents start out unset here,
 * whereas the two pools allocate zeroed buffers, for data that outlives the picture.
 */
#include "hevc/picture_maps.h"

#include "hevc/dpb.h"

namespace zavo {

int hevc_alloc_picture_maps(PictureMaps& maps, const SeqParamSet& sps) {
  bool complete = true;
  const auto allocate = [&]<class T>(MemArray<T>& map, int count) {
    map = mem_alloc_array<T>(count);
    // Failures are gathered and tested once at the end, so a failed call can leave some maps
    // allocated.
    complete &= map != nullptr;
  };

  allocate(maps.scan.ctb_addr_rs_to_ts, sps.ctb_count);
  allocate(maps.scan.ctb_addr_ts_to_rs, sps.ctb_count);
  allocate(maps.scan.tile_id, sps.ctb_count);
  allocate(maps.sao_params, sps.ctb_count);
  allocate(maps.deblock_params, sps.ctb_count);
  allocate(maps.filter_across_slices_map, sps.ctb_count);
  allocate(maps.slice_address_map, sps.ctb_count);

  // A coding unit lies wholly inside the picture, so these sizes may round down.
  for (int depth = 0; depth <= sps.log2_diff_max_min_cb_size; ++depth) {
    // With 64 x 64 CTBs, depth 1 gives a shift of 5, and 1920 x 1080 takes 60 * 33 entries.
    const int shift = sps.log2_ctb_size - depth;
    allocate(maps.skip_maps[depth], (sps.width >> shift) * (sps.height >> shift));
  }
  allocate(maps.depth_map, sps.min_cb_width * sps.min_cb_height);
  allocate(maps.qp_y_map, sps.min_cb_width * sps.min_cb_height);

  const int min_pu_count = sps.min_pu_width * sps.min_pu_height;
  allocate(maps.intra_mode_map, min_pu_count);
  allocate(maps.cbf_luma_map, min_pu_count);
  allocate(maps.bypass_map, min_pu_count);
  allocate(maps.bs_horizontal, strength_map_size(sps));
  allocate(maps.bs_vertical, strength_map_size(sps));

  maps.motion_pool.reset(buffer_pool_init(min_pu_count * static_cast<int>(sizeof(PuMotion)), buffer_allocz));
  // One pointer for each CTB, to the reference lists of the slice that covers it.
  maps.ctb_lists_pool.reset(buffer_pool_init(sps.ctb_count * static_cast<int>(sizeof(void*)), buffer_allocz));
  return complete && maps.motion_pool && maps.ctb_lists_pool ? 0 : kErrNoMemory;
}

}  // namespace zavo
