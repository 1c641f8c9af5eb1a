/*
 * Parses the header of a slice segment into dec.slice and prepares the decoder state that hangs on
 * it. The first segment of a picture may start a new sequence, activate a PPS and set the
 * picture's POC; later ones must fit what it set up. An independent segment has its parameters
 * cleared and read anew, while a dependent one keeps those of the segment before it. The fields
 * are read strictly in coded order, and many are present only if the SPS, the PPS or an earlier
 * field says so. An error ends parsing at once and may leave dec.slice partly filled.
 */
#include "hevc/slice_header.h"

#include "hevc/checked_read.h"
#include "hevc/decoder.h"
#include "hevc/picture.h"
#include "hevc/qp.h"
#include "hevc/ref_lists.h"

namespace zavo {
namespace {

constexpr int kMaxHeaderExtensionBytes = 256;

int parse_parameter_set_id(HevcDecoder& dec) {
  ZAVO_TRY(read_ue_up_to(dec.ctu.bit_reader, kMaxPpsCount - 1, dec.slice.pps_id));
  const BufferHandle& pps = dec.pps_list[dec.slice.pps_id];
  if (!pps) return kErrInvalidData;
  // The comparison is by data, not by id, so another PPS stored under the same id counts as a
  // change.
  if (buffer_data<PicParamSet>(pps) == dec.active_pps) return 0;
  // A new SPS drops its PPSs, so this also keeps the SPS from changing inside a picture.
  return dec.slice.first_slice_in_pic ? hevc_activate_pps(dec, pps) : kErrInvalidData;
}

int parse_segment_address(HevcDecoder& dec) {
  BitReader& bits = dec.ctu.bit_reader;
  SliceHeader& slice = dec.slice;
  // Both fields are set before the early return, as the first segment codes neither: it is
  // independent and starts at CTB 0.
  slice.dependent_slice_segment = false;
  slice.segment_address = 0;
  if (slice.first_slice_in_pic) return 0;
  slice.dependent_slice_segment =
      dec.active_pps->dependent_slice_segments_enabled && hevc_bitreader_read_bit(bits);
  ZAVO_TRY(read_index_below(bits, dec.active_sps->ctb_count, slice.segment_address));
  // A dependent segment borrows its parameters, so the header before it must have been parsed to
  // the end.
  const bool nothing_to_continue = !dec.slice_header_complete || slice.segment_address == 0;
  return slice.dependent_slice_segment && nothing_to_continue ? kErrInvalidData : 0;
}

// prevTid0Pic of 8.3.1.
bool anchors_later_pocs(const HevcDecoder& dec) {
  // Only pictures of the lowest temporal layer qualify, and among them neither leading pictures
  // nor the non-reference types listed here.
  const int type = dec.nal_unit_type;
  const bool sub_layer_non_reference = type == kNalTrailN || type == kNalTsaN || type == kNalStsaN;
  return dec.temporal_id == 0 && !sub_layer_non_reference && !is_leading(type);
}

int parse_poc_and_reference_sets(HevcDecoder& dec) {
  BitReader& bits = dec.ctu.bit_reader;
  const SeqParamSet& sps = *dec.active_sps;
  SliceHeader& slice = dec.slice;

  slice.pic_order_cnt_lsb = hevc_bitreader_read_bits(bits, sps.log2_max_poc_lsb);
  // The low bits are coded in each independent segment, but the full POC is derived once per
  // picture; later slices keep dec.poc.
  if (slice.first_slice_in_pic) {
    const int64_t poc = hevc_derive_poc(dec, slice.pic_order_cnt_lsb);
    if (!in_range(poc, INT32_MIN, INT32_MAX)) return kErrInvalidData;
    dec.poc = static_cast<int32_t>(poc);
  }

  if (hevc_bitreader_read_bit(bits)) {  // short_term_ref_pic_set_sps_flag
    int index;
    ZAVO_TRY(read_index_below(bits, sps.num_short_term_ref_pic_sets, index));
    slice.st_rps = sps.st_rps[index];
  } else {
    ZAVO_TRY(hevc_parse_st_rps(bits, slice.st_rps, sps, sps.num_short_term_ref_pic_sets));
  }
  // The POC must be settled by now, because this call takes it as an argument.
  ZAVO_TRY(hevc_parse_long_term_refs(bits, slice.long_term_rps, sps, dec.poc));
  slice.slice_temporal_mvp_enabled = sps.temporal_mvp_enabled && hevc_bitreader_read_bit(bits);
  return 0;
}

int parse_reference_lists(BitReader& bits, SliceHeader& slice, const PicParamSet& pps) {
  const int lists = slice.slice_type == kSliceB ? 2 : 1;
  const bool override_counts = hevc_bitreader_read_bit(bits);
  for (int list = 0; list < lists; ++list) {
    // Kept as count minus one to match the coded form: an override of 3 makes 4 entries active,
    // and the limit of kMaxRefs - 1 allows at most 16.
    int count_minus1 = pps.num_ref_idx_default_active[list] - 1;
    if (override_counts) ZAVO_TRY(read_ue_up_to(bits, kMaxRefs - 1, count_minus1));
    slice.num_ref_idx_active[list] = count_minus1 + 1;
  }

  // The count rests on the reference sets in the slice, so those must be parsed earlier. Zero is
  // refused because a P or B slice needs something to predict from.
  const int used_refs = hevc_count_used_refs(slice);
  if (!in_range(used_refs, 1, kMaxRefs)) return kErrInvalidData;
  // With a single picture there is nothing to reorder, and the flags are not coded.
  if (!pps.lists_modification_present || used_refs == 1) return 0;
  for (int list = 0; list < lists; ++list) {
    slice.ref_pic_list_modification_flag[list] = hevc_bitreader_read_bit(bits);
    if (!slice.ref_pic_list_modification_flag[list]) continue;
    for (int i = 0; i < slice.num_ref_idx_active[list]; ++i) {
      ZAVO_TRY(read_index_below(bits, used_refs, slice.list_entry[list][i]));
    }
  }
  return 0;
}

int parse_inter_params(BitReader& bits, SliceHeader& slice, const SeqParamSet& sps, const PicParamSet& pps) {
  const bool b_slice = slice.slice_type == kSliceB;
  ZAVO_TRY(parse_reference_lists(bits, slice, pps));
  slice.mvd_l1_zero = b_slice && hevc_bitreader_read_bit(bits);
  slice.cabac_init = pps.cabac_init_present && hevc_bitreader_read_bit(bits);
  if (slice.slice_temporal_mvp_enabled) {
    // The coded bit means "from list 0", hence the negation. A P slice has no such bit and uses
    // list 0.
    slice.collocated_list = b_slice && !hevc_bitreader_read_bit(bits);
    const int count = slice.num_ref_idx_active[slice.collocated_list];
    // With one active entry the index is not coded and stays at the 0 it was cleared to.
    if (count > 1) ZAVO_TRY(read_ue_up_to(bits, count - 1, slice.collocated_ref_idx));
  }
  if (b_slice ? pps.weighted_bipred : pps.weighted_pred) {
    ZAVO_TRY(hevc_parse_pred_weights(bits, slice.pred_weights, slice.num_ref_idx_active, sps.has_chroma()));
  }
  int five_minus_max_num_merge_cand;
  // The limit leaves at least one merge candidate.
  ZAVO_TRY(read_ue_up_to(bits, kMaxMergeCandidates - 1, five_minus_max_num_merge_cand));
  slice.max_num_merge_cand = kMaxMergeCandidates - five_minus_max_num_merge_cand;
  return 0;
}

int parse_quantisation(BitReader& bits, SliceHeader& slice, const PicParamSet& pps) {
  const int init_qp = 26 + pps.init_qp_minus26;
  int slice_qp_delta;
  // The bounds keep slice_qp within 0 to kMaxQp. With init_qp_minus26 at 4, init_qp is 30 and the
  // delta may go from -30 to kMaxQp - 30.
  ZAVO_TRY(read_se_within(bits, -init_qp, kMaxQp - init_qp, slice_qp_delta));
  slice.slice_qp = init_qp + slice_qp_delta;
  if (!pps.slice_chroma_qp_offsets_present) return 0;
  ZAVO_TRY(read_se_within(bits, -kMaxChromaQpOffset, kMaxChromaQpOffset, slice.slice_cb_qp_offset));
  return read_se_within(bits, -kMaxChromaQpOffset, kMaxChromaQpOffset, slice.slice_cr_qp_offset);
}

int parse_loop_filters(BitReader& bits, SliceHeader& slice, const PicParamSet& pps) {
  // The PPS values stand unless the slice overrides them, and offsets are read only if the
  // override leaves deblocking on.
  slice.deblocking_filter_disabled = pps.deblocking_filter_disabled;
  slice.deblock = pps.deblock;
  if (pps.deblocking_filter_override_enabled && hevc_bitreader_read_bit(bits)) {
    slice.deblocking_filter_disabled = hevc_bitreader_read_bit(bits);
    if (!slice.deblocking_filter_disabled) ZAVO_TRY(hevc_parse_deblock_offsets(bits, slice.deblock));
  }
  // The flag is coded only if some filter runs in this slice, which is why the SAO flags must be
  // read before. Otherwise the value of the PPS is taken over.
  const bool any_filter = slice.sao_luma || slice.sao_chroma || !slice.deblocking_filter_disabled;
  slice.loop_filter_across_slices =
      pps.loop_filter_across_slices && (!any_filter || hevc_bitreader_read_bit(bits));
  return 0;
}

int parse_slice_params(HevcDecoder& dec) {
  BitReader& bits = dec.ctu.bit_reader;
  const SeqParamSet& sps = *dec.active_sps;
  const PicParamSet& pps = *dec.active_pps;
  SliceHeader& slice = dec.slice;

  // Whatever is not coded is 0, never what an earlier slice left.
  static_cast<SliceParams&>(slice) = {};
  // Dependent segments skip this function, so slice_address goes on naming the first CTB of their
  // slice, while segment_address moves on.
  slice.slice_address = slice.segment_address;
  // Counts independent slices from 0 and stops at the cap. The SAO filter looks for slice borders
  // only when this is above 0, or when filtering across tiles is off.
  dec.slice_index = slice.first_slice_in_pic ? 0 : std::min(dec.slice_index + 1, kMaxSliceSegmentsPerPicture);

  hevc_bitreader_skip(bits, pps.num_extra_slice_header_bits);
  ZAVO_TRY(read_ue_up_to(bits, kSliceI, slice.slice_type));
  if (is_irap(dec.nal_unit_type) && slice.slice_type != kSliceI) return kErrInvalidData;
  slice.pic_output_flag = !pps.output_flag_present || hevc_bitreader_read_bit(bits);

  // An IDR picture codes no POC and no reference sets; its POC is 0.
  if (!is_idr(dec.nal_unit_type)) {
    ZAVO_TRY(parse_poc_and_reference_sets(dec));
  } else if (slice.first_slice_in_pic) {
    dec.poc = 0;
  }
  // Done after this picture's own POC is known, since that one is derived from the previous
  // anchor.
  if (anchors_later_pocs(dec)) dec.previous_tid0_poc = dec.poc;

  if (sps.sao_enabled) {
    slice.sao_luma = hevc_bitreader_read_bit(bits);
    slice.sao_chroma = sps.has_chroma() && hevc_bitreader_read_bit(bits);
  }
  if (slice.slice_type != kSliceI) ZAVO_TRY(parse_inter_params(bits, slice, sps, pps));
  ZAVO_TRY(parse_quantisation(bits, slice, pps));
  return parse_loop_filters(bits, slice, pps);
}

// Substreams are decoded one after the other, each starting where the last one ended, so the offsets
// themselves are not needed.
int skip_entry_points(BitReader& bits, SliceHeader& slice, const SeqParamSet& sps, const PicParamSet& pps) {
  // Dependent segments come here too without having their parameters cleared, so the count is
  // reset by hand.
  slice.num_entry_point_offsets = 0;
  if (!pps.tiles_enabled && !pps.entropy_coding_sync_enabled) return 0;
  // With wavefronts, each CTB row of a tile column can start a substream: 2 columns and 10 rows
  // give a limit of 20. With tiles alone, there cannot be more than one per CTB.
  const int limit = pps.entropy_coding_sync_enabled ? pps.num_tile_columns * sps.ctb_height : sps.ctb_count;
  ZAVO_TRY(read_ue_up_to(bits, limit, slice.num_entry_point_offsets));
  if (slice.num_entry_point_offsets == 0) return 0;
  uint64_t offset_len_minus1;
  ZAVO_TRY(read_ue_up_to(bits, 31, offset_len_minus1));
  // The length is held in 64 bits, so the product is not computed as an int. Four offsets with a
  // coded length of 15 skip 64 bits.
  hevc_bitreader_skip(bits, (offset_len_minus1 + 1) * slice.num_entry_point_offsets);
  return 0;
}

}  // namespace

int hevc_parse_slice_header(HevcDecoder& dec) {
  BitReader& bits = dec.ctu.bit_reader;
  SliceHeader& slice = dec.slice;
  const int type = dec.nal_unit_type;

  slice.first_slice_in_pic = hevc_bitreader_read_bit(bits);
  // This comes before the PPS is looked up and the POC derived, so both see the state of the new
  // sequence.
  if (slice.first_slice_in_pic && (is_idr(type) || is_bla(type))) {
    hevc_start_sequence(dec);
    if (is_idr(type)) hevc_dpb_drop_references(dec);
  }
  slice.no_output_of_prior_pics = is_irap(type) && hevc_bitreader_read_bit(bits);
  // The bit is still read above to keep the position right, but after the end of a sequence a CRA
  // picture overrides it.
  if (type == kNalCra && dec.sequence_ended_before) slice.no_output_of_prior_pics = true;

  ZAVO_TRY(parse_parameter_set_id(dec));
  ZAVO_TRY(parse_segment_address(dec));
  if (!slice.dependent_slice_segment) {
    // Lowered only after parse_segment_address has consulted it, and raised again at the very end.
    // If the parameters fail halfway, a dependent segment that follows is refused instead of using
    // them.
    dec.slice_header_complete = false;
    ZAVO_TRY(parse_slice_params(dec));
  }
  ZAVO_TRY(skip_entry_points(bits, slice, *dec.active_sps, *dec.active_pps));
  if (dec.active_pps->slice_header_extension_present) {
    uint64_t extension_bytes;
    ZAVO_TRY(read_ue_up_to(bits, kMaxHeaderExtensionBytes, extension_bytes));
    hevc_bitreader_skip(bits, 8 * extension_bytes);
  }
  dec.slice_header_complete = true;
  return 0;
}

}  // namespace zavo
