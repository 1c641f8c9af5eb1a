// The order in which a picture's CTBs are coded (6.5.1). The tables are as large as the picture, so they
// exist for the active PPS alone: otherwise 256 tiny parameter sets could claim gigabytes.
#pragma once

#include "hevc/pps.h"
#include "hevc/sps.h"

namespace zavo {

struct TileScan {
  MemArray<int32_t> ctb_addr_rs_to_ts;
  MemArray<int32_t> ctb_addr_ts_to_rs;
  MemArray<int32_t> tile_id;  // by raster address
};

// Each table must have room for the CTBs of `sps`.
void hevc_fill_tile_scan(TileScan& scan, const SeqParamSet& sps, const PicParamSet& pps);

}  // namespace zavo
