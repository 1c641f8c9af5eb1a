/*
 * Writes parameter sets and slice segment headers from the plain records, field by field in the
 * order of the HEVC syntax. The static helpers each write one group of fields, and the public
 * functions put them together in a BitWriter; the parameter sets are also wrapped as NAL units,
 * while segment_header returns bare bytes for the slice data to follow. Many fields depend on
 * earlier ones, in the same header or in the SPS and PPS passed along, so these must be the
 * records that the decoder will have active. w.flag returns the bit it wrote, so a condition can
 * write a flag and branch on it at once.
 */
#include "hevc/writer/headers.h"

#include <algorithm>
#include <cstdlib>

namespace zavo::test::h265 {
namespace {

void write_profile_tier_level(BitWriter& w) {
  w.u(8, 1);            // Main
  w.u(32, 0x60000000);  // compatible with Main and Main 10
  w.u(4, 0b1001);       // progressive frames
  w.u(44, 0);
  w.u(8, 186);  // level 6.2
}

// A reorder of 15 is the largest that agrees with the 15 written before it.
void write_ordering(BitWriter& w, int reorder) {
  w.flag(true);  // sub_layer_ordering_info_present_flag
  w.ue(15);      // max_dec_pic_buffering_minus1
  w.ue(reorder);
  w.ue(0);  // max_latency_increase_plus1
}

// Each distance is coded from its neighbour, less one, and starts again from the current picture
// for the later ones. Deltas -1, -3, 2 give the counts 2 and 1, then the distances 0, 1 and 1.
void write_explicit_set(BitWriter& w, const ShortTermSet& set) {
  const size_t earlier = std::ranges::count_if(set.refs, [](ShortTermRef ref) { return ref.delta < 0; });
  w.ue(earlier);
  w.ue(set.refs.size() - earlier);
  for (size_t i = 0; i < set.refs.size(); ++i) {
    const int previous = i == 0 || i == earlier ? 0 : set.refs[i - 1].delta;
    w.ue(std::abs(set.refs[i].delta - previous) - 1);
    w.flag(set.refs[i].used);
  }
}

// Offers each picture of the source set, moved by predicted_by, and flags those that belong to the
// set. A picture that no candidate reaches cannot be expressed. From {-1, -2} with predicted_by -1
// the candidates are -2, -3 and -1.
void write_predicted_set(BitWriter& w, const ShortTermSet& set, ShortTermSet source) {
  w.flag(set.predicted_by < 0);
  w.ue(std::abs(set.predicted_by) - 1);
  // The picture that the source set belongs to is a candidate as well, and comes last. The source
  // is taken by value so that this does not change the SPS.
  source.refs.push_back({0});
  for (const ShortTermRef candidate : source.refs) {
    const int delta = candidate.delta + set.predicted_by;
    const auto ref = std::ranges::find(set.refs, delta, &ShortTermRef::delta);
    const bool kept = ref != set.refs.end();
    // The current picture is flagged as used on purpose: 7.4.8 drops it whatever its flags say.
    if (!w.flag(delta == 0 || (kept && ref->used))) w.flag(kept);
  }
}

// `index` is the number of the SPS's sets for the set of a slice header.
void write_short_term_set(BitWriter& w, const Sps& sps, const ShortTermSet& set, int index) {
  // The first set has nothing before it to be predicted from, so it gets no flag either.
  if (index == 0 || !w.flag(set.predicted_by != 0)) return write_explicit_set(w, set);
  // Only a slice header codes the distance. Inside the SPS the set just before is implied, so
  // predicted_from must stay 1 there.
  if (index == std::ssize(sps.short_term_sets)) w.ue(set.predicted_from - 1);
  // The limit keeps the lookup inside the list when a test writes a distance that is too large.
  write_predicted_set(w, set, sps.short_term_sets[std::max(index - set.predicted_from, 0)]);
}

void write_pcm_format(BitWriter& w, const PcmFormat& pcm) {
  w.u(4, pcm.luma_depth - 1);
  w.u(4, pcm.chroma_depth - 1);
  w.ue(pcm.log2_min_size - 3);
  w.ue(pcm.log2_max_size - pcm.log2_min_size);
  w.flag(pcm.unfiltered);
}

void write_tiles(BitWriter& w, const Tiles& tiles) {
  w.ue(tiles.columns - 1);
  w.ue(tiles.rows - 1);
  // Once either list is filled, both are expected: 3 columns and 2 rows need two widths and one
  // height.
  w.flag(tiles.widths.empty() && tiles.heights.empty());
  for (const int width : tiles.widths) w.ue(width - 1);
  for (const int height : tiles.heights) w.ue(height - 1);
  w.flag(tiles.filter_across);
}

void write_deblocking(BitWriter& w, const Deblocking& deblocking) {
  if (w.flag(!deblocking.enabled)) return;
  w.se(deblocking.beta_offset_div2);
  w.se(deblocking.tc_offset_div2);
}

// Entries that name an SPS candidate must come first, since only their number is written, not a
// mark on each.
void write_long_term_refs(BitWriter& w, const Sps& sps, const PictureHeader& picture) {
  const auto& refs = picture.long_term;
  const size_t from_sps = std::ranges::count_if(refs, [](const LongTermRef& ref) { return !!ref.sps_index; });
  if (!sps.long_term_candidates.empty()) w.ue(from_sps);
  w.ue(refs.size() - from_sps);
  int previous_cycles = 0;
  for (size_t i = 0; i < refs.size(); ++i) {
    const LongTermRef& ref = refs[i];
    // The MSB cycles are coded as differences within each of the two groups, so the sum starts
    // again here.
    if (i == from_sps) previous_cycles = 0;
    if (ref.sps_index) {
      w.index(*ref.sps_index, sps.long_term_candidates.size());
    } else {
      w.u(sps.log2_max_poc_lsb, ref.poc);
      w.flag(ref.used);
    }
    if (w.flag(ref.with_msb)) {
      // With 4 LSBs, picture 40 and reference 5 are 2 - 0 = 2 cycles apart. The cycles must not
      // fall within a group, because ue has no negative codes.
      const int cycles = (picture.poc >> sps.log2_max_poc_lsb) - (ref.poc >> sps.log2_max_poc_lsb);
      w.ue(cycles - previous_cycles);
      previous_cycles = cycles;
    }
  }
}

void write_reference_sets(BitWriter& w, const Sps& sps, const PictureHeader& picture) {
  w.u(sps.log2_max_poc_lsb, picture.poc);
  w.flag(picture.short_term_index.has_value());
  if (picture.short_term_index) {
    w.index(*picture.short_term_index, sps.short_term_sets.size());
  } else {
    // An index equal to the number of sets tells write_short_term_set that this one is in a slice
    // header.
    write_short_term_set(w, sps, picture.short_term, std::ssize(sps.short_term_sets));
  }
  if (sps.long_term) write_long_term_refs(w, sps, picture);
  if (sps.temporal_mvp) w.flag(true);
}

void write_weights(BitWriter& w, const Sps& sps, const Slice& slice) {
  const auto [luma_denominator, chroma_denominator] = slice.weights.log2_denominator;
  w.ue(luma_denominator);
  if (sps.chroma) w.se(chroma_denominator - luma_denominator);
  for (int list = 0; list < slice.lists(); ++list) {
    const auto& weights = slice.weights.lists[list];
    // All luma flags come first, then all chroma flags, and the values after both. With three
    // references and one weight, the flags are 100 100, followed by one entry of three planes.
    for (int pass = 0; pass < 1 + sps.chroma; ++pass) {
      for (int i = 0; i < slice.refs[list]; ++i) w.flag(i < std::ssize(weights));
    }
    for (const auto& planes : weights) {
      for (int plane = 0; plane < sps.planes(); ++plane) {
        w.se(planes[plane].delta);
        w.se(planes[plane].offset);
      }
    }
  }
}

void write_inter_settings(BitWriter& w, const Sps& sps, const Pps& pps, const PictureHeader& picture,
                          const Slice& slice) {
  // Both counts are compared even for a P slice, which at worst writes an override that repeats
  // the default.
  if (w.flag(slice.refs != std::array{pps.default_refs, pps.default_refs})) {
    for (int list = 0; list < slice.lists(); ++list) w.ue(slice.refs[list] - 1);
  }
  // The count sets the width of the list entries. It reads short_term even when short_term_index
  // is given, so that record must be filled in either way.
  const auto used = std::ranges::count(picture.short_term.refs, true, &ShortTermRef::used) +
                    std::ranges::count(picture.long_term, true, &LongTermRef::used);
  for (int list = 0; used > 1 && list < slice.lists(); ++list) {
    w.flag(!slice.list_entries[list].empty());
    for (const int entry : slice.list_entries[list]) w.index(entry, used);
  }
  if (slice.type == kB) w.flag(slice.mvd_l1_zero);
  w.flag(slice.cabac_init);
  if (sps.temporal_mvp) {
    // The flag says that the picture comes from list 0. A P slice has no such flag, so
    // collocated_list must stay 0 there.
    if (slice.type == kB) w.flag(slice.collocated_list == 0);
    if (slice.refs[slice.collocated_list] > 1) w.ue(slice.collocated_index);
  }
  if (pps.weighted) write_weights(w, sps, slice);
  w.ue(5 - slice.merge_candidates);
}

void write_slice_settings(BitWriter& w, const Sps& sps, const Pps& pps, const PictureHeader& picture,
                          const Slice& slice) {
  w.ue(slice.type);
  w.flag(picture.output);
  if (picture.nal_type != kIdr) write_reference_sets(w, sps, picture);
  // Without an override the PPS decides whether deblocking is on. The flags below use |= and not
  // ||, which would skip writing them once filtered is true.
  bool filtered = slice.deblocking.value_or(pps.deblocking).enabled;
  if (sps.sao) filtered |= w.flag(slice.sao_luma);
  if (sps.sao && sps.chroma) filtered |= w.flag(slice.sao_chroma);
  if (slice.type != kI) write_inter_settings(w, sps, pps, picture, slice);
  w.se(slice.qp - pps.init_qp);
  for (const int offset : slice.chroma_qp_offset) w.se(offset);
  w.flag(slice.deblocking.has_value());
  if (slice.deblocking) write_deblocking(w, *slice.deblocking);
  // The syntax has this flag only if some in-loop filter can act on the slice.
  if (filtered) w.flag(slice.filter_across);
}

}  // namespace

Bytes vps_unit() {
  BitWriter w;
  w.u(4, 0);     // id
  w.u(2, 3);     // the base layer is here
  w.u(9, 0);     // one layer, one sub-layer
  w.flag(true);  // temporal nesting
  w.u(16, 0xFFFF);
  write_profile_tier_level(w);
  // The largest reorder value, so that no SPS can ask for more than the VPS states.
  write_ordering(w, 15);
  w.u(6, 0);  // vps_max_layer_id
  w.ue(0);    // vps_num_layer_sets_minus1
  w.u(2, 0);  // no timing, no extension
  return nal_unit(kVps, w.finish());
}

Bytes sps_unit(const Sps& sps) {
  const bool base_layer = sps.layer == 0;
  BitWriter w;
  w.u(4, 0);  // the VPS
  // Other layers leave out the profile, the picture format and the bit depths.
  if (base_layer) {
    w.u(4, 1);  // one sub-layer, nested
    write_profile_tier_level(w);
  }
  w.ue(sps.id);
  if (base_layer) {
    // A bool serves as chroma_format_idc: 0 is monochrome and 1 is 4:2:0.
    w.ue(sps.chroma);
    w.ue(sps.width);
    w.ue(sps.height);
  } else {
    w.flag(false);  // update_rep_format_flag
  }
  if (w.flag(sps.window != std::array<uint32_t, 4>{})) {
    for (const uint32_t offset : sps.window) w.ue(offset);
  }
  if (base_layer) {
    w.ue(0);  // 8-bit luma
    w.ue(0);  // 8-bit chroma
  }
  w.ue(sps.log2_max_poc_lsb - 4);
  write_ordering(w, sps.reorder);
  w.ue(sps.log2_min_cb - 3);
  // Block sizes are coded as differences from the smaller size, so the defaults of 8 and 16 write
  // 0 and 1.
  w.ue(sps.log2_ctb - sps.log2_min_cb);
  w.ue(sps.log2_min_tb - 2);
  w.ue(sps.log2_max_tb - sps.log2_min_tb);
  w.ue(sps.transform_depth_inter);
  w.ue(sps.transform_depth_intra);
  w.flag(false);  // scaling_list_enabled_flag
  w.flag(sps.amp);
  w.flag(sps.sao);
  w.flag(sps.pcm.has_value());
  if (sps.pcm) write_pcm_format(w, *sps.pcm);
  w.ue(sps.short_term_sets.size());
  // The index lets a set be predicted from the one before it, so the order of the sets matters.
  for (int i = 0; i < std::ssize(sps.short_term_sets); ++i) {
    write_short_term_set(w, sps, sps.short_term_sets[i], i);
  }
  if (w.flag(sps.long_term)) {
    w.ue(sps.long_term_candidates.size());
    for (const LongTermRef& candidate : sps.long_term_candidates) {
      w.u(sps.log2_max_poc_lsb, candidate.poc);
      w.flag(candidate.used);
    }
  }
  w.flag(sps.temporal_mvp);
  w.flag(sps.strong_intra_smoothing);
  w.u(2, 0);  // no VUI, no extension
  return nal_unit(kSps, w.finish(), sps.layer);
}

// The flags fixed to true here make segment_header write the matching fields without asking, such
// as the output flag, cabac_init and the deblocking override. Changing one means changing both
// places.
Bytes pps_unit(const Pps& pps, int sps_id) {
  BitWriter w;
  w.ue(pps.id);
  w.ue(sps_id);
  w.flag(true);   // dependent_slice_segments_enabled_flag
  w.flag(true);   // output_flag_present_flag
  w.u(3, 0);      // num_extra_slice_header_bits
  w.flag(false);  // sign_data_hiding_enabled_flag
  w.flag(true);   // cabac_init_present_flag
  w.ue(pps.default_refs - 1);
  w.ue(pps.default_refs - 1);
  w.se(pps.init_qp - 26);
  w.flag(pps.constrained_intra);
  w.flag(false);  // transform_skip_enabled_flag
  w.flag(pps.qp_delta_depth.has_value());
  if (pps.qp_delta_depth) w.ue(*pps.qp_delta_depth);
  for (const int offset : pps.chroma_qp_offset) w.se(offset);
  w.flag(true);  // pps_slice_chroma_qp_offsets_present_flag
  w.flag(pps.weighted);
  w.flag(pps.weighted);
  w.flag(pps.bypass);
  w.flag(pps.tiles.has_value());
  w.flag(pps.wavefronts);
  // The tile sizes come after both flags, not right behind the one for tiles.
  if (pps.tiles) write_tiles(w, *pps.tiles);
  w.flag(true);  // pps_loop_filter_across_slices_enabled_flag
  w.flag(true);  // deblocking_filter_control_present_flag
  w.flag(true);  // deblocking_filter_override_enabled_flag
  write_deblocking(w, pps.deblocking);
  w.flag(false);  // pps_scaling_list_data_present_flag
  w.flag(true);   // lists_modification_present_flag
  w.ue(pps.log2_merge_level - 2);
  w.u(2, 0);  // no header extension, no PPS extension
  return nal_unit(kPps, w.finish());
}

// The first segment has neither a dependent flag nor an address, as both are implied. For the
// others the address width follows from the CTB count, so 28 CTBs take 5 bits.
Bytes segment_header(const Sps& sps, const Pps& pps, const PictureHeader& picture, const Slice& slice,
                     const SegmentPlace& place) {
  BitWriter w;
  const bool first = w.flag(place.raster_address == 0);
  if (picture.nal_type >= kBla) w.flag(picture.discard_prior_pictures);
  w.ue(pps.id);
  if (!first) {
    w.flag(place.dependent);
    w.index(place.raster_address, sps.ctb_count());
  }
  if (!place.dependent) write_slice_settings(w, sps, pps, picture, slice);
  // Dependent segments have entry points too, since these describe the segment's own data. Each
  // size must fit entry_point_bits after 1 is taken off, or its upper bits are lost.
  if (pps.tiles || pps.wavefronts) {
    w.ue(place.entry_points.size());
    if (!place.entry_points.empty()) w.ue(slice.entry_point_bits - 1);
    for (const size_t size : place.entry_points) w.u(slice.entry_point_bits, size - 1);
  }
  // The stop bit and the zeros after it double as the header's byte alignment, so slice data can
  // be appended directly.
  return w.finish();
}

}  // namespace zavo::test::h265
