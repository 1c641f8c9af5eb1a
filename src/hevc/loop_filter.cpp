#include "hevc/loop_filter.h"

#include "hevc/deblock_filter.h"
#include "hevc/sao_filter.h"

namespace zavo {
namespace {

// Deblocking a row changes the last lines of the row above, which is only then ready for SAO.
void hevc_loop_filter_ctb(HevcDecoder& dec, int x0, int y0) {
  const SeqParamSet& sps = *dec.active_sps;
  hevc_deblock_ctb(dec, x0, y0);
  if (!sps.sao_enabled || x0 + sps.ctb_size() < sps.width) return;
  if (y0 > 0) hevc_sao_filter_row(dec, y0 - sps.ctb_size());
  if (y0 + sps.ctb_size() >= sps.height) hevc_sao_filter_row(dec, y0);
}

void filter_row(HevcDecoder& dec, int y0) {
  const SeqParamSet& sps = *dec.active_sps;
  for (int x0 = 0; x0 < sps.width; x0 += sps.ctb_size()) hevc_loop_filter_ctb(dec, x0, y0);
  thread_report_progress(&dec.current_picture->progress, y0, 0);
}

}  // namespace

void hevc_loop_filter_ready_ctbs(HevcDecoder& dec, int x0, int y0) {
  const SeqParamSet& sps = *dec.active_sps;
  // Tiles are decoded from left to right, so the last column completes a row in any scan.
  if (x0 + sps.ctb_size() < sps.width) return;
  // Intra prediction reads the row above unfiltered, so a row waits for the one below it.
  if (y0 > 0) filter_row(dec, y0 - sps.ctb_size());
  if (y0 + sps.ctb_size() >= sps.height) filter_row(dec, y0);
}

}  // namespace zavo
