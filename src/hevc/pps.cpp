/*
 * Parses a picture parameter set into a new record and stores it under its id only when all of it
 * has been accepted, so a failure leaves the slot as it was. The fields are read strictly in
 * bitstream order, split over helpers that each continue where the last one stopped. The SPS that
 * the set names must already be stored, because its dimensions bound several of the values. Fields
 * that the stream leaves out keep what the record was created with.
 */
#include "hevc/pps.h"

#include "hevc/checked_read.h"
#include "hevc/decoder.h"

namespace zavo {
namespace {

// Deleting it as a PicParamSet runs the destructor, which frees the tile arrays; freeing the bytes
// alone would leak them.
void hevc_pps_release(void* /*opaque*/, uint8_t* record) {
  MemDelete()(reinterpret_cast<PicParamSet*>(record));
}

// The last tile takes what remains, which must be at least one CTB.
int parse_tile_sizes(BitReader& bits, MemArray<int32_t>& sizes, int count, int ctbs) {
  // Each size takes at least one bit, so a count beyond the bits left cannot be genuine.
  if (count - 1 > hevc_bitreader_bits_left(bits)) return kErrInvalidData;  // before memory is taken for them
  sizes = mem_alloc_array<int32_t>(count);
  if (!sizes) return kErrNoMemory;
  for (int i = 0; i < count - 1; ++i) {
    int size_minus1;
    // The limit leaves a CTB for the last tile. Of 10 CTBs, a coded 3 takes 4 and leaves 6, so the
    // next coded value may be 4 at most, which is 5 CTBs.
    ZAVO_TRY(read_ue_up_to(bits, ctbs - 2, size_minus1));
    sizes[i] = size_minus1 + 1;
    ctbs -= sizes[i];
  }
  sizes[count - 1] = ctbs;
  return 0;
}

int parse_tiles(BitReader& bits, PicParamSet& pps, const SeqParamSet& sps) {
  int columns_minus1, rows_minus1;
  // Each tile is at least one CTB wide and high, which limits the counts.
  ZAVO_TRY(read_ue_up_to(bits, sps.ctb_width - 1, columns_minus1));
  ZAVO_TRY(read_ue_up_to(bits, sps.ctb_height - 1, rows_minus1));
  pps.num_tile_columns = columns_minus1 + 1;
  pps.num_tile_rows = rows_minus1 + 1;
  pps.uniform_spacing = hevc_bitreader_read_bit(bits);
  if (!pps.uniform_spacing) {
    ZAVO_TRY(parse_tile_sizes(bits, pps.column_width, pps.num_tile_columns, sps.ctb_width));
    ZAVO_TRY(parse_tile_sizes(bits, pps.row_height, pps.num_tile_rows, sps.ctb_height));
  }
  pps.loop_filter_across_tiles = hevc_bitreader_read_bit(bits);
  return 0;
}

int parse_slice_defaults(BitReader& bits, PicParamSet& pps) {
  pps.dependent_slice_segments_enabled = hevc_bitreader_read_bit(bits);
  pps.output_flag_present = hevc_bitreader_read_bit(bits);
  pps.num_extra_slice_header_bits = hevc_bitreader_read_bits(bits, 3);
  pps.sign_data_hiding = hevc_bitreader_read_bit(bits);
  pps.cabac_init_present = hevc_bitreader_read_bit(bits);
  for (int32_t& count : pps.num_ref_idx_default_active) {
    ZAVO_TRY(read_ue_up_to(bits, kMaxRefs - 1, count));
    // Coded minus one, so a coded 0 means one active reference.
    ++count;
  }
  return read_se_within(bits, -26, 25, pps.init_qp_minus26);
}

int parse_coding_tools(BitReader& bits, PicParamSet& pps, const SeqParamSet& sps) {
  pps.constrained_intra_pred = hevc_bitreader_read_bit(bits);
  pps.transform_skip_enabled = hevc_bitreader_read_bit(bits);
  pps.cu_qp_delta_enabled = hevc_bitreader_read_bit(bits);
  if (pps.cu_qp_delta_enabled) {
    // The depth counts halvings of the CTB, and may not go below the smallest coding block.
    ZAVO_TRY(read_ue_up_to(bits, sps.log2_diff_max_min_cb_size, pps.diff_cu_qp_delta_depth));
  }
  ZAVO_TRY(read_se_within(bits, -kMaxChromaQpOffset, kMaxChromaQpOffset, pps.cb_qp_offset));
  ZAVO_TRY(read_se_within(bits, -kMaxChromaQpOffset, kMaxChromaQpOffset, pps.cr_qp_offset));
  pps.slice_chroma_qp_offsets_present = hevc_bitreader_read_bit(bits);
  pps.weighted_pred = hevc_bitreader_read_bit(bits);
  pps.weighted_bipred = hevc_bitreader_read_bit(bits);
  pps.transquant_bypass_enabled = hevc_bitreader_read_bit(bits);
  pps.tiles_enabled = hevc_bitreader_read_bit(bits);
  pps.entropy_coding_sync_enabled = hevc_bitreader_read_bit(bits);
  // Without tiles, the record's defaults already describe a single tile that covers the picture.
  return pps.tiles_enabled ? parse_tiles(bits, pps, sps) : 0;
}

int parse_loop_filters(BitReader& bits, PicParamSet& pps) {
  pps.loop_filter_across_slices = hevc_bitreader_read_bit(bits);
  pps.deblocking_filter_control_present = hevc_bitreader_read_bit(bits);
  if (!pps.deblocking_filter_control_present) return 0;
  pps.deblocking_filter_override_enabled = hevc_bitreader_read_bit(bits);
  pps.deblocking_filter_disabled = hevc_bitreader_read_bit(bits);
  // The offsets are coded only if the filter is left on.
  return pps.deblocking_filter_disabled ? 0 : hevc_parse_deblock_offsets(bits, pps.deblock);
}

// Returns pps_pic_parameter_set_id.
int parse_record(HevcDecoder& dec, PicParamSet& pps) {
  BitReader& bits = dec.ctu.bit_reader;
  int id;
  // The id is returned rather than stored, and shares the result with the error codes, which are
  // negative.
  ZAVO_TRY(read_ue_up_to(bits, kMaxPpsCount - 1, id));
  ZAVO_TRY(read_ue_up_to(bits, kMaxSpsCount - 1, pps.sps_id));
  const auto* sps = buffer_data<SeqParamSet>(dec.sps_list[pps.sps_id]);
  // An empty slot, or a record without a width, offers no dimensions to check the rest against.
  if (!sps || sps->width == 0) return kErrInvalidData;

  ZAVO_TRY(parse_slice_defaults(bits, pps));
  ZAVO_TRY(parse_coding_tools(bits, pps, *sps));
  ZAVO_TRY(parse_loop_filters(bits, pps));
  pps.scaling_list_data_present = hevc_bitreader_read_bit(bits);
  if (pps.scaling_list_data_present) {
    // Starts from the default lists, so that the record is filled before the coded data changes
    // it.
    hevc_default_scaling_list(pps.scaling_list);
    ZAVO_TRY(hevc_parse_scaling_list(bits, pps.scaling_list));
  }
  pps.lists_modification_present = hevc_bitreader_read_bit(bits);
  // Coded minus two and limited by the CTB: with 64 x 64 CTBs the log2 size is 6, the coded value
  // at most 4 and the level at most 6.
  ZAVO_TRY(read_ue_up_to(bits, sps->log2_ctb_size - 2, pps.log2_parallel_merge_level));
  pps.log2_parallel_merge_level += 2;
  pps.slice_header_extension_present = hevc_bitreader_read_bit(bits);

  // Other profiles must ignore extension data.
  const bool extension_present = hevc_bitreader_read_bit(bits);
  const bool range_extension = extension_present && hevc_bitreader_read_bit(bits);
  // Only the range extensions profile makes the extension an error. For the others the set is kept
  // and the rest of its data stays unread.
  return range_extension && sps->ptl.general.profile_idc == kProfileRangeExtensions ? kErrInvalidData : id;
}

}  // namespace

int hevc_parse_deblock_offsets(BitReader& bits, DeblockCtbParams& offsets) {
  int beta_offset_div2, tc_offset_div2;
  ZAVO_TRY(read_se_within(bits, -6, 6, beta_offset_div2));
  ZAVO_TRY(read_se_within(bits, -6, 6, tc_offset_div2));
  // Written only after both values have passed, so a failure leaves the offsets untouched. The
  // doubled range of -12 to 12 fits in int8_t.
  offsets = {static_cast<int8_t>(2 * beta_offset_div2), static_cast<int8_t>(2 * tc_offset_div2)};
  return 0;
}

int hevc_parse_pps(HevcDecoder& dec) {
  auto pps = mem_new<PicParamSet>();
  if (!pps) return kErrNoMemory;
  const int id = parse_record(dec, *pps);
  ZAVO_TRY(id);
  BufferHandle record(buffer_create(reinterpret_cast<uint8_t*>(pps.get()), sizeof(PicParamSet),
                                    hevc_pps_release, nullptr, 0));
  if (!record) return kErrNoMemory;
  // Ownership moves to the buffer only once that exists; until then, an early return still frees
  // the record through pps.
  std::ignore = pps.release();
  // Replaces an older set even if it is identical. A picture that uses the old one is not
  // disturbed, because active_pps_ref holds its own reference.
  dec.pps_list[id] = std::move(record);
  return 0;
}

}  // namespace zavo
