#include "hevc/slice_data.h"

#include <algorithm>

#include "hevc/coding_tree.h"
#include "hevc/loop_filter.h"
#include "hevc/sao_syntax.h"
#include "hevc/syntax.h"

namespace zavo {
namespace {

static_assert(kNalPadding >= 2 * sizeof(CabacWord));

struct Ctb {
  int rs, column, row;
};

// Whether the CTB so many columns and rows away exists and shares the tile.
bool in_same_tile(const HevcDecoder& dec, const Ctb& ctb, int dx, int dy) {
  const int width = dec.active_sps->ctb_width;
  const MemArray<int32_t>& tile_id = dec.maps.scan.tile_id;
  return in_range(ctb.column + dx, 0, width - 1) && ctb.row + dy >= 0 &&
         tile_id[ctb.rs + dy * width + dx] == tile_id[ctb.rs];
}

void hevc_set_ctb_neighbours(HevcDecoder& dec, const Ctb& ctb) {
  const SeqParamSet& sps = *dec.active_sps;
  CtuDecoderState& ctu = dec.ctu;
  const auto in_same_slice = [&](int dx, int dy) {
    return dec.maps.slice_address_map[ctb.rs + dy * sps.ctb_width + dx] == dec.slice.slice_address;
  };
  const auto available = [&](int dx, int dy) {
    return in_same_tile(dec, ctb, dx, dy) && in_same_slice(dx, dy);
  };
  const auto may_filter_towards = [&](int dx, int dy) {
    return (dec.slice.loop_filter_across_slices || in_same_slice(dx, dy)) &&
           (dec.active_pps->loop_filter_across_tiles || in_same_tile(dec, ctb, dx, dy));
  };

  dec.maps.slice_address_map[ctb.rs] = dec.slice.slice_address;
  ctu.ctb_left_available = available(-1, 0);
  ctu.ctb_up_available = available(0, -1);
  ctu.ctb_up_left_available = available(-1, -1);
  ctu.ctb_up_right_available = available(1, -1);
  ctu.deblock_ctb_left = ctb.column > 0 && may_filter_towards(-1, 0);
  ctu.deblock_ctb_top = ctb.row > 0 && may_filter_towards(0, -1);
  ctu.tile_end_y = std::min(sps.height, (ctb.row + 1) << sps.log2_ctb_size);
}

// The data follows byte_alignment(), which has at least one bit.
int hevc_cabac_start(CtuDecoderState& ctu) {
  const BitReader& bits = ctu.bit_reader;
  if (hevc_bitreader_bits_left(bits) <= 0) return kErrInvalidData;
  hevc_cabac_init_decoder(ctu.cabac, bits.buffer + bits.index / 8 + 1, bits.buffer_end);
  return 0;
}

// The engine's own position says where the next substream starts, so the entry points are not needed.
int hevc_cabac_restart(CtuDecoderState& ctu) {
  if (!hevc_cabac_decode_terminate(ctu.cabac)) return kErrInvalidData;  // end_of_subset_one_bit
  hevc_cabac_init_decoder(ctu.cabac, std::min(hevc_cabac_position(ctu.cabac), ctu.cabac.end), ctu.cabac.end);
  return 0;
}

// QP prediction starts afresh at the same places as the context variables (8.6.1).
int hevc_cabac_init_ctb(HevcDecoder& dec, const Ctb& ctb) {
  CtuDecoderState& ctu = dec.ctu;
  const bool first_in_row = !in_same_tile(dec, ctb, -1, 0);
  const bool starts_tile = first_in_row && !in_same_tile(dec, ctb, 0, -1);
  const bool starts_wavefront_row = first_in_row && dec.active_pps->entropy_coding_sync_enabled;
  const bool starts_substream = starts_tile || starts_wavefront_row;

  if (starts_substream && ctb.rs != dec.slice.segment_address) ZAVO_TRY(hevc_cabac_restart(ctu));
  if (!starts_substream && ctb.rs != dec.slice.slice_address) return 0;
  if (starts_wavefront_row && ctu.ctb_up_right_available) {
    ctu.cabac_state = dec.saved_cabac_states;
  } else {
    hevc_cabac_init_states(ctu.cabac_state, dec.slice);
  }
  ctu.qp_y = dec.slice.slice_qp;
  return 0;
}

void hevc_cabac_save_states(HevcDecoder& dec, const Ctb& ctb) {
  if (!dec.active_pps->entropy_coding_sync_enabled) return;
  const bool second_in_row = in_same_tile(dec, ctb, -1, 0) && !in_same_tile(dec, ctb, -2, 0);
  if (second_in_row) dec.saved_cabac_states = dec.ctu.cabac_state;
}

// What the filters and later pictures need to know of the CTB's slice.
void record_slice(HevcDecoder& dec, const Ctb& ctb) {
  dec.maps.deblock_params[ctb.rs] = dec.slice.deblock;
  dec.maps.filter_across_slices_map[ctb.rs] = dec.slice.loop_filter_across_slices;
  if (dec.slice.slice_type != kSliceI) dec.current_picture->ctb_lists[ctb.rs] = dec.ref_lists;
}

// The picture's last CTB ends its segment, and only cabac_zero_words follow (7.3.8.1, 7.3.2.11). Data left
// behind means that the segment was cut or put together wrongly, and that what it seemed to hold is not
// the picture.
bool segment_ends_cleanly(const CabacDecoder& cabac, bool end_of_slice_segment) {
  const uint8_t* trailing = hevc_cabac_position(cabac);
  return end_of_slice_segment &&
         std::all_of(trailing, std::max(trailing, cabac.end), [](uint8_t byte) { return byte == 0; });
}

int hevc_slice_job_sequential(DecoderContext* context, void* /*argument*/) {
  HevcDecoder& dec = hevc_decoder_of(context);
  const SeqParamSet& sps = *dec.active_sps;
  if (dec.maps.scan.ctb_addr_rs_to_ts[dec.slice.segment_address] != dec.decoded_ctb_count) {
    return kErrInvalidData;
  }
  ZAVO_TRY(hevc_cabac_start(dec.ctu));

  bool end_of_slice_segment = false;
  while (!end_of_slice_segment && !dec.picture_complete()) {
    const int rs = dec.maps.scan.ctb_addr_ts_to_rs[dec.decoded_ctb_count];
    const Ctb ctb = {rs, rs % sps.ctb_width, rs / sps.ctb_width};
    const int x0 = ctb.column << sps.log2_ctb_size;
    const int y0 = ctb.row << sps.log2_ctb_size;
    hevc_set_ctb_neighbours(dec, ctb);
    ZAVO_TRY(hevc_cabac_init_ctb(dec, ctb));
    record_slice(dec, ctb);

    hevc_parse_sao(dec, ctb.column, ctb.row);
    ZAVO_TRY(hevc_parse_coding_tree(dec, x0, y0, sps.log2_ctb_size, 0));
    // A CTB that needed more bits than there are was made up from the padding.
    if (hevc_cabac_position(dec.ctu.cabac) > dec.ctu.cabac.end) return kErrInvalidData;
    end_of_slice_segment = hevc_decode_terminate_bit(dec);

    ++dec.decoded_ctb_count;
    hevc_cabac_save_states(dec, ctb);
    hevc_loop_filter_ready_ctbs(dec, x0, y0);
  }
  return segment_ends_cleanly(dec.ctu.cabac, end_of_slice_segment) ? dec.decoded_ctb_count : kErrInvalidData;
}

}  // namespace

int hevc_decode_slice_data(HevcDecoder& dec) {
  ZAVO_TRY(thread_row_progress_alloc(dec.context, dec.slice.num_entry_point_offsets + 1));
  thread_row_progress_reset(dec.context);
  int argument = 0, result = 0;
  dec.context->run_jobs(dec.context, hevc_slice_job_sequential, &argument, &result, 1, sizeof argument);
  return result;
}

}  // namespace zavo
