/*
 * Reads a sequence parameter set from `dec.ctu.bit_reader` into a fresh zeroed record and files it
 * in `dec.sps_list` under its id. parse_record() takes the fields in stream order, and later steps
 * lean on earlier ones: the POC width sizes the long-term table, and the block sizes bound the PCM
 * sizes. Output size and block grids are derived once everything is read. An error leaves before
 * the list is touched, so the set already filed there stays. Filing a set also drops the PPSs that
 * name its id.
 */
#include "hevc/sps.h"

#include <algorithm>

#include "codec/image.h"
#include "hevc/checked_read.h"
#include "hevc/decoder.h"
#include "hevc/param_set_store.h"

namespace zavo {
namespace {

// Keeps the planes of a cropped picture aligned.
constexpr int kLeftCropStep = 32;

void parse_conformance_window(BitReader& bits, SeqParamSet& sps) {
  if (hevc_bitreader_read_bit(bits)) {
    // The second argument is the unit of the offsets: 4:2:0 counts in steps of two luma samples,
    // so that whole chroma samples are cut. Without the flag the window keeps the zeros of the new
    // record.
    sps.conformance_window = hevc_parse_window(bits, sps.has_chroma() ? 2 : 1);
  }
}

int parse_picture_format(BitReader& bits, SeqParamSet& sps) {
  sps.rep_format_flag = true;
  // Values 2 and 3 are valid formats that are not handled here, hence kErrUnsupported instead of
  // the error of the read.
  if (read_ue_up_to(bits, 1, sps.chroma_format_idc) < 0) return kErrUnsupported;
  sps.pixel_format = sps.has_chroma() ? kPixFmtYuv420p : kPixFmtYuv400p;

  const uint32_t width = hevc_bitreader_read_ue_long(bits);
  const uint32_t height = hevc_bitreader_read_ue_long(bits);
  // The check sees the unsigned values, before they are narrowed to int32_t and before any size is
  // computed from them.
  ZAVO_TRY(image_check_size(width, height));
  sps.width = static_cast<int32_t>(width);
  sps.height = static_cast<int32_t>(height);
  parse_conformance_window(bits, sps);

  const uint32_t bit_depth_luma_minus8 = hevc_bitreader_read_ue_long(bits);
  const uint32_t bit_depth_chroma_minus8 = hevc_bitreader_read_ue_long(bits);
  if (bit_depth_luma_minus8 != 0 || bit_depth_chroma_minus8 != 0) return kErrInvalidData;
  sps.bit_depth = kBitDepth;
  return 0;
}

// The SPS of another layer leaves its size and depth to the VPS extension.
void parse_layer_format(BitReader& bits, SeqParamSet& sps) {
  sps.rep_format_flag = hevc_bitreader_read_bit(bits);
  sps.chroma_format_idc = !sps.rep_format_flag;
  if (sps.rep_format_flag) sps.rep_format_idx = hevc_bitreader_read_bits(bits, 8);
  parse_conformance_window(bits, sps);
}

int parse_sub_layers(BitReader& bits, SeqParamSet& sps) {
  // With the flag clear only the highest sub-layer is coded. For three sub-layers `first` is then
  // 2, and entry 2 is copied to entries 0 and 1 below; with the flag set `first` is 0 and nothing
  // is copied.
  const int first = hevc_bitreader_read_bit(bits) ? 0 : sps.max_sub_layers - 1;
  for (int i = first; i < sps.max_sub_layers; ++i) {
    SubLayerOrdering& layer = sps.temporal_layer[i];
    ZAVO_TRY(hevc_parse_sub_layer_ordering(bits, layer));
    // Reordering n pictures takes a buffer of at least n + 1, so a smaller one is raised: 2
    // buffers with 3 reordered pictures become 4. The VPS parser rejects the same mismatch.
    layer.max_dec_pic_buffering = std::max(layer.max_dec_pic_buffering, layer.num_reorder_pics + 1);
  }
  std::fill_n(sps.temporal_layer, first, sps.temporal_layer[first]);
  return 0;
}

// A log2 size coded as its distance from `base`.
int read_log2_size(BitReader& bits, int base, int max, int32_t& log2_size) {
  // Callers pass a `max` no smaller than `base`, so the limit does not go below 0.
  ZAVO_TRY(read_ue_up_to(bits, max - base, log2_size));
  log2_size += base;
  return 0;
}

int parse_block_sizes(BitReader& bits, SeqParamSet& sps) {
  ZAVO_TRY(read_log2_size(bits, 3, kMaxLog2CtbSize, sps.log2_min_cb_size));
  ZAVO_TRY(read_log2_size(bits, sps.log2_min_cb_size, kMaxLog2CtbSize, sps.log2_ctb_size));
  // The smallest coding block may be 8 x 8 but a CTB may not, so a minimum of 3 with a distance of
  // 0 ends here.
  if (sps.log2_ctb_size < kMinLog2CtbSize) return kErrInvalidData;
  sps.log2_diff_max_min_cb_size = sps.log2_ctb_size - sps.log2_min_cb_size;
  // The low bits of the OR are clear only if both sizes are multiples of the smallest coding
  // block. 1920 x 1080 passes with blocks of 8 and fails with 16, as 1080 leaves 8. The sizes of
  // another layer's SPS are 0 and pass.
  if ((sps.width | sps.height) % (1 << sps.log2_min_cb_size) != 0) return kErrInvalidData;

  // Strictly smaller than the smallest coding block, so that each coding block can be split into
  // transform blocks at least once.
  ZAVO_TRY(read_log2_size(bits, 2, sps.log2_min_cb_size - 1, sps.log2_min_tb_size));
  ZAVO_TRY(read_log2_size(bits, sps.log2_min_tb_size, std::min(sps.log2_ctb_size, kMaxLog2TbSize),
                          sps.log2_max_tb_size));
  // The number of halvings from a CTB to the smallest transform block: 64 down to 4 gives 6 - 2 =
  // 4.
  const int max_depth = sps.log2_ctb_size - sps.log2_min_tb_size;
  ZAVO_TRY(read_ue_up_to(bits, max_depth, sps.max_transform_hierarchy_depth_inter));
  return read_ue_up_to(bits, max_depth, sps.max_transform_hierarchy_depth_intra);
}

int parse_scaling(BitReader& bits, SeqParamSet& sps, bool base_layer) {
  // The base layer has no such flag; the short circuit keeps its bit from being consumed.
  sps.infer_scaling_list = !base_layer && hevc_bitreader_read_bit(bits);
  if (sps.infer_scaling_list) {
    sps.scaling_list_ref_layer_id = hevc_bitreader_read_ue_long(bits);
    sps.scaling_list_enabled = false;
    return 0;
  }
  // The defaults go in first because they are the lists in force when no data follows.
  hevc_default_scaling_list(sps.scaling_list);
  sps.scaling_list_data_present = hevc_bitreader_read_bit(bits);
  return sps.scaling_list_data_present ? hevc_parse_scaling_list(bits, sps.scaling_list) : 0;
}

int parse_pcm(BitReader& bits, SeqParamSet& sps) {
  sps.pcm_bit_depth_luma = hevc_bitreader_read_bits(bits, 4) + 1;
  sps.pcm_bit_depth_chroma = hevc_bitreader_read_bits(bits, 4) + 1;
  // Four bits plus 1 give depths of 1 to 16, but a PCM sample may not be deeper than the picture.
  if (std::max(sps.pcm_bit_depth_luma, sps.pcm_bit_depth_chroma) > sps.bit_depth) return kErrInvalidData;
  const int largest = std::min(sps.log2_ctb_size, kMaxLog2TbSize);
  ZAVO_TRY(read_log2_size(bits, 3, largest, sps.log2_min_pcm_cb_size));
  ZAVO_TRY(read_log2_size(bits, sps.log2_min_pcm_cb_size, largest, sps.log2_max_pcm_cb_size));
  sps.pcm_loop_filter_disabled = hevc_bitreader_read_bit(bits);
  return 0;
}

int parse_reference_sets(BitReader& bits, SeqParamSet& sps) {
  ZAVO_TRY(read_ue_up_to(bits, kMaxShortTermSets, sps.num_short_term_ref_pic_sets));
  for (int i = 0; i < sps.num_short_term_ref_pic_sets; ++i) {
    // A set can be coded as a difference from an earlier one, so the sets are read in order, each
    // with its index.
    ZAVO_TRY(hevc_parse_st_rps(bits, sps.st_rps[i], sps, i));
  }

  sps.long_term_ref_pics_present = hevc_bitreader_read_bit(bits);
  if (sps.long_term_ref_pics_present) {
    ZAVO_TRY(read_ue_up_to(bits, kMaxRpsEntries, sps.num_long_term_ref_pics_sps));
  }
  // The count is still 0 if the flag was clear, so the loop needs no test of its own. An LSB has
  // at most 16 bits, which is what the table's entries hold.
  for (int i = 0; i < sps.num_long_term_ref_pics_sps; ++i) {
    sps.lt_ref_pic_poc_lsb_sps[i] = hevc_bitreader_read_bits(bits, sps.log2_max_poc_lsb);
    sps.used_by_curr_pic_lt_sps[i] = hevc_bitreader_read_bit(bits);
  }
  return 0;
}

int parse_coding_tools(BitReader& bits, SeqParamSet& sps, bool base_layer) {
  sps.scaling_list_enabled = hevc_bitreader_read_bit(bits);
  if (sps.scaling_list_enabled) ZAVO_TRY(parse_scaling(bits, sps, base_layer));
  sps.amp_enabled = hevc_bitreader_read_bit(bits);
  sps.sao_enabled = hevc_bitreader_read_bit(bits);
  sps.pcm_enabled = hevc_bitreader_read_bit(bits);
  if (sps.pcm_enabled) ZAVO_TRY(parse_pcm(bits, sps));
  ZAVO_TRY(parse_reference_sets(bits, sps));
  sps.temporal_mvp_enabled = hevc_bitreader_read_bit(bits);
  sps.strong_intra_smoothing = hevc_bitreader_read_bit(bits);
  return 0;
}

void derive_output_size(SeqParamSet& sps) {
  Window& window = sps.output_window;
  window = sps.conformance_window;
  // Rounding down keeps up to 31 more columns on the left: an offset of 40 becomes 32 and the
  // output grows by 8. `conformance_window` keeps the coded value.
  window.left -= window.left % kLeftCropStep;
  // A window that leaves nothing of the picture is ignored.
  if (window.left + window.right >= sps.width || window.top + window.bottom >= sps.height) {
    window = sps.conformance_window = {};
  }
  sps.output_width = sps.width - window.left - window.right;
  sps.output_height = sps.height - window.top - window.bottom;
}

void derive_grids(SeqParamSet& sps) {
  // CTBs may overhang the picture, so their counts round up: 1920 x 1080 with CTBs of 64 gives 30
  // x 17. The smaller grids divide exactly, since both sizes are multiples of the smallest coding
  // block.
  sps.ctb_width = align_up(sps.width, sps.ctb_size()) >> sps.log2_ctb_size;
  sps.ctb_height = align_up(sps.height, sps.ctb_size()) >> sps.log2_ctb_size;
  sps.ctb_count = sps.ctb_width * sps.ctb_height;
  sps.min_cb_width = sps.width >> sps.log2_min_cb_size;
  sps.min_cb_height = sps.height >> sps.log2_min_cb_size;
  sps.min_pu_width = sps.width >> kLog2MinPuSize;
  sps.min_pu_height = sps.height >> kLog2MinPuSize;
}

// Returns sps_seq_parameter_set_id.
int parse_record(HevcDecoder& dec, SeqParamSet& sps) {
  BitReader& bits = dec.ctu.bit_reader;
  const bool base_layer = dec.nuh_layer_id == 0;

  sps.vps_id = hevc_bitreader_read_bits(bits, 4);
  const auto* vps = buffer_data<VideoParamSet>(dec.vps_list[sps.vps_id]);
  // The VPS must have arrived first: other layers take their sub-layer count and nesting flag from
  // it.
  if (!vps) return kErrInvalidData;
  sps.max_sub_layers = base_layer ? hevc_bitreader_read_bits(bits, 3) + 1 : vps->max_sub_layers;
  // Must precede the profile and ordering reads, which go by this count; three bits can say up to
  // 8.
  if (sps.max_sub_layers > kMaxSubLayers) return kErrInvalidData;
  sps.temporal_id_nesting = base_layer ? hevc_bitreader_read_bit(bits) : vps->temporal_id_nesting;
  if (base_layer) hevc_parse_ptl(bits, sps.ptl, sps.max_sub_layers);

  int id;
  ZAVO_TRY(read_ue_up_to(bits, kMaxSpsCount - 1, id));
  if (base_layer) {
    ZAVO_TRY(parse_picture_format(bits, sps));
  } else {
    parse_layer_format(bits, sps);
  }
  ZAVO_TRY(read_log2_size(bits, 4, 16, sps.log2_max_poc_lsb));
  ZAVO_TRY(parse_sub_layers(bits, sps));
  ZAVO_TRY(parse_block_sizes(bits, sps));
  ZAVO_TRY(parse_coding_tools(bits, sps, base_layer));

  // The aspect ratio that stands if no VUI follows.
  sps.vui.sar = {0, 1};
  if (hevc_bitreader_read_bit(bits)) hevc_parse_vui(bits, sps.vui, sps.max_sub_layers);
  if (hevc_bitreader_read_bit(bits)) return kErrInvalidData;  // sps_extension_present_flag

  derive_output_size(sps);
  derive_grids(sps);
  return id;
}

}  // namespace

int hevc_parse_sps(HevcDecoder& dec) {
  BufferHandle record(buffer_allocz(sizeof(SeqParamSet)));
  if (!record) return kErrNoMemory;
  const int id = parse_record(dec, *buffer_data<SeqParamSet>(record));
  ZAVO_TRY(id);
  // If nothing new was stored, the PPSs that refer to this id remain valid and are kept.
  if (!store_unless_repeated(dec.sps_list[id], std::move(record))) return 0;

  // A PPS was checked against the geometry of the SPS that it met, so it goes with that SPS.
  for (BufferHandle& pps : dec.pps_list) {
    if (pps && buffer_data<PicParamSet>(pps)->sps_id == id) pps.reset();
  }
  return 0;
}

}  // namespace zavo
