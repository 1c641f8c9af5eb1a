/*
 * Holds decoded pictures while a reference or pending output needs them, and hands them out in POC
 * order within a sequence. Flags record why an entry is held, and hevc_dpb_release_flags frees it
 * once none is left. New pictures are stamped with sequence_counter, while output works on
 * output_sequence_counter and moves on when that sequence is drained. The POC, slice header and
 * active SPS must be set before a picture is started.
 */
#include "hevc/dpb.h"

#include <algorithm>

#include "hevc/decoder.h"

namespace zavo {
namespace {

// On failure some buffers may already be attached; the caller gives them back through
// hevc_dpb_release_flags.
int attach_motion(HevcDecoder& dec, DpbPicture& picture) {
  // Each slice is a unit of the packet, and no level allows more.
  const int slices = std::min(dec.nals.count, kMaxSliceSegmentsPerPicture);
  picture.lists_buf.reset(buffer_allocz(slices * static_cast<int>(sizeof(RefPicListPair))));
  picture.motion_buf.reset(buffer_pool_get(dec.maps.motion_pool.get()));
  picture.ctb_lists_buf.reset(buffer_pool_get(dec.maps.ctb_lists_pool.get()));
  picture.slice_lists = buffer_data<RefPicListPair>(picture.lists_buf);
  picture.motion = buffer_data<PuMotion>(picture.motion_buf);
  picture.ctb_lists = buffer_data<const RefPicListPair*>(picture.ctb_lists_buf);
  return picture.slice_lists && picture.motion && picture.ctb_lists ? 0 : kErrNoMemory;
}

// Gives the entry its planes.
int take_free_entry(HevcDecoder& dec, DpbPicture*& picture) {
  picture = std::ranges::find_if_not(dec.dpb, &DpbPicture::in_use);
  if (picture == std::end(dec.dpb)) return kErrNoMemory;
  return thread_get_buffer(dec.context, &picture->progress, kGetBufferReference) < 0 ? kErrNoMemory : 0;
}

bool waits_for_output(const HevcDecoder& dec, const DpbPicture& picture) {
  return picture.flags & kDpbOutput && picture.sequence == dec.output_sequence_counter;
}

void discard_prior_pictures(HevcDecoder& dec) {
  for (DpbPicture& picture : dec.dpb) {
    if (waits_for_output(dec, picture) && !(picture.flags & kDpbBumping) && picture.poc != dec.poc) {
      picture.flags &= ~kDpbOutput;
    }
  }
}

// A picture whose planes could not be referenced stays due, so that the next call hands it out.
int output(DpbPicture& picture, VideoFrame& out) {
  ZAVO_TRY(frame_ref(&out, picture.frame.get()));
  picture.flags &= ~(kDpbOutput | kDpbBumping);
  for (int c_idx = 0; c_idx < 3; ++c_idx) {
    const int shift = chroma_shift(c_idx);
    // Cropping moves the pointers of `out` alone. With a shift of 1, a window at top 4 and left 8
    // skips two rows and four samples.
    out.plane[c_idx] += (picture.window.top >> shift) * out.stride[c_idx] + (picture.window.left >> shift);
  }
  return 1;
}

}  // namespace

int64_t hevc_derive_poc(const HevcDecoder& dec, int pic_order_cnt_lsb) {
  if (is_bla(dec.nal_unit_type)) return pic_order_cnt_lsb;
  const int max_lsb = 1 << dec.active_sps->log2_max_poc_lsb;
  // With max_lsb 256, a previous POC of 250 and lsb 3 give -247, which wraps to 9 and so POC 259.
  // From 259, lsb 250 gives 247, which wraps to -9 and POC 250. A distance of exactly half counts
  // as forward.
  int step = pic_order_cnt_lsb - (dec.previous_tid0_poc & (max_lsb - 1));
  if (step > max_lsb / 2) step -= max_lsb;
  if (step <= -max_lsb / 2) step += max_lsb;
  return int64_t{dec.previous_tid0_poc} + step;
}

void hevc_start_sequence(HevcDecoder& dec) {
  ++dec.sequence_counter;
  dec.random_access_bound = kAwaitingRandomAccess;
}

int hevc_dpb_new_picture(HevcDecoder& dec) {
  const auto has_same_poc = [&](const DpbPicture& picture) {
    return picture.in_use() && picture.sequence == dec.sequence_counter && picture.poc == dec.poc;
  };
  // References are found by POC within a sequence, so a second picture with the same one would be
  // ambiguous.
  if (std::ranges::any_of(dec.dpb, has_same_poc)) return kErrInvalidData;

  DpbPicture* picture;
  ZAVO_TRY(take_free_entry(dec, picture));
  if (!is_irap(dec.nal_unit_type) && attach_motion(dec, *picture) < 0) {
    hevc_dpb_release_flags(dec, *picture, kDpbAllFlags);
    return kErrNoMemory;
  }
  picture->frame->key_picture = is_irap(dec.nal_unit_type);
  picture->poc = dec.poc;
  picture->flags = kDpbShortTerm | (dec.slice.pic_output_flag ? kDpbOutput : 0);
  picture->sequence = dec.sequence_counter;
  picture->window = dec.active_sps->output_window;
  dec.current_picture = picture;
  dec.frame = picture->frame.get();
  return 0;
}

void hevc_dpb_release_flags(HevcDecoder& dec, DpbPicture& picture, uint8_t mask) {
  picture.flags &= ~mask;
  // Output and discarding clear flags without freeing anything, so an entry may arrive with none
  // set and is released here all the same.
  if (picture.flags || !picture.in_use()) return;
  thread_release_buffer(dec.context, &picture.progress);
  picture.motion_buf.reset();
  picture.ctb_lists_buf.reset();
  picture.lists_buf.reset();
  picture.motion = nullptr;
  picture.slice_lists = nullptr;
  picture.ctb_lists = nullptr;
  picture.collocated = nullptr;
}

void hevc_dpb_drop_references(HevcDecoder& dec) {
  for (DpbPicture& picture : dec.dpb) hevc_dpb_release_flags(dec, picture, kDpbReference);
}

void hevc_dpb_mark_bumping(HevcDecoder& dec) {
  int fullness = 0;
  int32_t first_poc = INT32_MAX;  // among pictures that are held for output alone
  for (const DpbPicture& picture : dec.dpb) {
    if (!picture.flags || picture.sequence != dec.output_sequence_counter || picture.poc == dec.poc) continue;
    ++fullness;
    if (picture.flags == kDpbOutput) first_poc = std::min(first_poc, picture.poc);
  }
  if (fullness < dec.active_sps->highest_sub_layer().max_dec_pic_buffering) return;
  for (DpbPicture& picture : dec.dpb) {
    // Output goes by POC, so pictures below first_poc must leave before that one can, even if they
    // still serve as references. If none is held for output alone, first_poc stays INT32_MAX and
    // every waiting picture is marked.
    if (waits_for_output(dec, picture) && picture.poc <= first_poc) picture.flags |= kDpbBumping;
  }
}

int hevc_dpb_output_next(HevcDecoder& dec, VideoFrame& out, bool flush) {
  for (;; ++dec.output_sequence_counter) {
    if (dec.slice.no_output_of_prior_pics) discard_prior_pictures(dec);

    int waiting = 0;
    DpbPicture* first = nullptr;
    for (DpbPicture& picture : dec.dpb) {
      if (!waits_for_output(dec, picture)) continue;
      ++waiting;
      if (!first || picture.poc < first->poc) first = &picture;
    }

    const bool current_sequence = dec.output_sequence_counter == dec.sequence_counter;
    // Only the newest sequence waits for reordering: with num_reorder_pics at 2, a third waiting
    // picture lets the lowest POC out. Older sequences are emptied first, one picture for each
    // call.
    if (!flush && current_sequence && waiting <= dec.active_sps->highest_sub_layer().num_reorder_pics) {
      return 0;
    }
    if (first) return output(*first, out);
    // Stopping here keeps the output counter from running past sequence_counter.
    if (current_sequence) return 0;
  }
}

// The picture was bumped before the failure, so no_output_of_prior_pics must spare it (C.5.2.2).
void hevc_dpb_return_output(HevcDecoder& dec, VideoFrame& out) {
  const BufferRef* planes = out.plane_refs[0];
  for (DpbPicture& picture : dec.dpb) {
    // The plane pointers of `out` were moved by cropping, so the picture is recognised by its
    // buffer. An empty `out` matches nothing.
    if (planes && picture.in_use() && picture.frame->plane_refs[0]->data == planes->data) {
      picture.flags |= kDpbOutput | kDpbBumping;
    }
  }
  frame_unref(&out);
}

}  // namespace zavo
