/*
 * Codes a picture as parameter sets plus one NAL unit per slice segment, while a model picture
 * collects the samples a decoder should produce. For each entry in the slice list, the segment
 * data is written first, because the segment header needs the sizes of its substreams. One segment
 * writer serves the whole picture, so contexts and QP can carry over into dependent segments. The
 * loop filters run after the last segment, and the finished model joins the history in which later
 * pictures look up their references.
 */
#include "hevc/writer/stream_writer.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "hevc/model/loop_filters.h"
#include "hevc/writer/tree_writer.h"

namespace zavo::test::h265 {
namespace {

// Slice segment data (7.3.8.1), with the rules of 9.3.1 for where contexts come from.
class SegmentWriter {
 public:
  // The tree writer keeps a reference to cabac_, so both work on the same bits and contexts. A
  // copy of this object would still write into the encoder of the original.
  SegmentWriter(Picture& picture, Dice& dice, const Painter& paint)
      : picture_(picture), dice_(dice), tree_(picture, cabac_, dice, paint) {}

  std::vector<Bytes> write_substreams(const std::shared_ptr<const SliceState>& slice, int start, int end) {
    std::vector<Bytes> substreams;
    for (int scan = start; scan < end; ++scan) {
      const Rect area = area_of(scan);
      picture_.ctb(area.x, area.y).slice = slice;
      // slice->start belongs to the independent segment. A dependent segment that begins inside a
      // row therefore goes on with the contexts and QP left by the segment before it.
      if (scan == slice->start || starts_substream(scan)) restart(*slice, area);
      tree_.write_ctu(area, any_sao(dice_));
      // Saved after the second CTB of a row, before the next row can ask for it. In a tile one CTB
      // wide nothing is saved, and restart finds no CTB above and to the right either.
      if (column_in_tile(scan) == 1) wavefront_contexts_ = cabac_.contexts;
      // The last CTB ends the segment with a true flag. Elsewhere the flag is false, and a
      // substream is closed only if the next CTB starts a new one.
      if (!cabac_.terminate(scan + 1 == end)) {
        if (!starts_substream(scan + 1)) continue;
        cabac_.terminate_and_flush(slice->end_of_subset_one_bit);
      }
      substreams.push_back(std::exchange(cabac_.bits, {}).bytes());
    }
    return substreams;
  }

 private:
  Rect area_of(int scan) const {
    const int size = 1 << picture_.sps.log2_ctb;
    const int address = picture_.tile_scan[scan];
    return {address % picture_.ctbs.width * size, address / picture_.ctbs.width * size, size, size};
  }

  int tile_of(int scan) const { return picture_.ctbs.cells[picture_.tile_scan[scan]].tile; }

  int column_in_tile(int scan) const {
    // CTBs of one row within a tile are adjacent in tile scan, so stepping back until the tile or
    // the row changes counts the columns.
    int first = scan;
    while (first > 0 && tile_of(first - 1) == tile_of(scan) && area_of(first - 1).y == area_of(scan).y) {
      --first;
    }
    return scan - first;
  }

  bool starts_substream(int scan) const {
    // Without wavefronts this reads the CTB before, so it must not be asked about scan 0. The
    // caller tests for the start of the slice first.
    return column_in_tile(scan) == 0 && (picture_.pps.wavefronts || tile_of(scan) != tile_of(scan - 1));
  }

  // The CTB above and to the right is out of reach at the start of a slice or tile, too.
  void restart(const Slice& slice, Rect area) {
    const int init_type = slice.type == kI ? 0 : (slice.type == kP) != slice.cabac_init ? 1 : 2;
    const bool inherits = picture_.neighbour(area, area.x + area.width, area.y - 1);
    cabac_.contexts = inherits ? wavefront_contexts_ : initial_contexts(init_type, slice.qp);
    tree_.restart_qp(slice.qp);
  }

  Picture& picture_;
  Dice& dice_;
  CabacEncoder cabac_;
  Contexts wavefront_contexts_{};
  TreeWriter tree_;
};

// No substream ends in a zero byte, so each can be measured as if it were escaped alone.
std::vector<size_t> entry_points(const std::vector<Bytes>& substreams) {
  std::vector<size_t> sizes;
  // The last substream runs to the end of the segment and needs no entry: three substreams give
  // two sizes, a single one gives none.
  for (size_t i = 0; i + 1 < substreams.size(); ++i) sizes.push_back(escape(substreams[i]).size());
  return sizes;
}

}  // namespace

CodedPicture& StreamWriter::add(const PictureHeader& header, const Painter& paint,
                                const std::vector<Slice>& slices) {
  CodedPicture coded{changed_parameter_sets(), {}, Picture(sps, pps, header.poc)};
  SegmentWriter writer(coded.model, dice_, paint);
  std::shared_ptr<SliceState> state;
  for (size_t i = 0; i < slices.size(); ++i) {
    const Slice& slice = slices[i];
    // A dependent segment reuses the state of the last independent one, so the first entry must be
    // independent. Each independent slice gets a new object because the CTBs already written still
    // point to theirs.
    if (!slice.dependent) {
      state = std::make_shared<SliceState>(SliceState{slice, static_cast<int>(i)});
      for (int list = 0; list < slice.lists(); ++list) {
        state->references[list] = reference_list(header, slice, list);
      }
    }
    // Starts count in tile scan and must ascend, since each segment ends where the next begins.
    const int end = i + 1 < slices.size() ? slices[i + 1].start : sps.ctb_count();
    const std::vector<Bytes> substreams = writer.write_substreams(state, slice.start, end);
    const SegmentPlace place{coded.model.tile_scan[slice.start], slice.dependent, entry_points(substreams)};
    coded.segments.push_back(
        nal_unit(header.nal_type, join({segment_header(sps, pps, header, *state, place), join(substreams)})));
  }
  // This has to wait for the last segment: intra prediction works on unfiltered samples, whereas
  // later pictures refer to filtered ones.
  apply_loop_filters(coded.model);
  // A deque does not move its elements when it grows at the end, so references to earlier models
  // and the returned reference stay valid.
  return pictures.emplace_back(std::move(coded));
}

Bytes StreamWriter::changed_parameter_sets() {
  // The exchange stores the new unit and yields the one sent before, which is empty at the first
  // picture. A new SPS also takes the VPS and PPS along, even if the PPS is unchanged.
  const bool new_sps = std::exchange(sent_sps_, sps_unit(sps)) != sps_unit(sps);
  const bool new_pps = std::exchange(sent_pps_, pps_unit(pps, sps.id)) != pps_unit(pps, sps.id);
  if (new_sps) return join({vps_unit(), sent_sps_, sent_pps_});
  return new_pps ? sent_pps_ : Bytes{};
}

// 8.3.4
std::vector<Reference> StreamWriter::reference_list(const PictureHeader& header, const Slice& slice,
                                                    int list) const {
  const auto latest_with = [&](int poc) {
    // POCs can repeat within a stream, so the search runs from the newest picture back.
    for (auto coded = pictures.rbegin(); coded != pictures.rend(); ++coded) {
      if (coded->model.poc == poc) return &coded->model;
    }
    throw std::logic_error("the stream has no picture with this POC");
  };
  std::vector<Reference> candidates;
  // List 0 takes earlier pictures first, list 1 later ones. Within each group the order of the
  // header is kept.
  for (const bool later : {list == 1, list == 0}) {
    for (const ShortTermRef ref : header.short_term.refs) {
      if (ref.used && (ref.delta > 0) == later) {
        candidates.push_back({latest_with(header.poc + ref.delta), false});
      }
    }
  }
  for (const LongTermRef& ref : header.long_term) {
    if (ref.used) candidates.push_back({latest_with(ref.poc), true});
  }
  std::vector<Reference> references;
  const std::vector<int>& entries = slice.list_entries[list];
  for (int i = 0; i < slice.refs[list]; ++i) {
    // Entries wrap around: two candidates and three references give 0, 1, 0. A list with
    // references needs at least one used picture in the header.
    references.push_back(candidates[(entries.empty() ? i : entries[i]) % candidates.size()]);
  }
  return references;
}

PictureHeader trailing(int poc, std::vector<int> references) {
  // Earlier pictures come first, then the nearer ones: for POC 8, the references 4, 12, 6, 10
  // become 6, 4, 10, 12, with deltas -2, -4, 2, 4.
  std::ranges::sort(references, {}, [&](int other) { return std::pair(other > poc, std::abs(other - poc)); });
  PictureHeader header{.nal_type = kTrail, .poc = poc};
  for (const int other : references) header.short_term.refs.push_back({other - poc});
  return header;
}

}  // namespace zavo::test::h265
