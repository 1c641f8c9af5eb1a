/*
 * Turns the reference picture set of a slice header into DPB marks, and then into the two lists
 * that ref_idx selects from. hevc_dpb_apply_frame_rps looks the pictures up, sorts them into
 * dec.rps_lists and updates the marks. hevc_build_slice_ref_lists joins those sets into
 * candidates, so it depends on the sets being filled first. The sets and lists hold pointers into
 * dec.dpb, not copies of the pictures.
 */
#include "hevc/ref_lists.h"

#include <algorithm>

#include "hevc/decoder.h"

namespace zavo {
namespace {

// All bits are set, so masking with it leaves a POC unchanged, a negative one included.
constexpr int kAllPocBits = -1;

// Activating an SPS drops every reference mark, so a picture found here has the current geometry.
DpbPicture* hevc_dpb_find_by_poc(HevcDecoder& dec, int64_t poc, int poc_mask) {
  for (DpbPicture& picture : dec.dpb) {
    const bool candidate = picture.flags & kDpbReference && picture.sequence == dec.sequence_counter &&
                           &picture != dec.current_picture;
    // With a mask of 15, a wanted value of 3 matches a picture at POC 35, as 35 & 15 is 3. The
    // first match in DPB order wins.
    if (candidate && (picture.poc & poc_mask) == poc) return &picture;
  }
  return nullptr;
}

// Fails on a null picture as well as on a full list, so callers can pass on the result of a search
// or an unused slot without a test of their own.
int append(RefPicList& list, DpbPicture* picture, bool long_term) {
  if (!picture || list.count == kMaxRefs) return kErrInvalidData;
  list.pictures[list.count] = picture;
  list.pocs[list.count] = picture->poc;
  list.is_long_term[list.count++] = long_term;
  return 0;
}

bool keeps_for_later(RpsList list) { return list == kRpsStFoll || list == kRpsLtFoll; }

// A picture that is kept only for later ones may be missing for good reasons, such as a temporal sub-layer
// taken out of the stream, or decoding that started at a random access point, whose RASL pictures are
// skipped; it is ignored (8.3.2). One that the current picture uses fails.
int add_to_set(RefPicList& set, DpbPicture* picture, RpsList list, bool long_term) {
  return !picture && keeps_for_later(list) ? 0 : append(set, picture, long_term);
}

int fill_rps_lists(HevcDecoder& dec) {
  for (RefPicList& list : dec.rps_lists) list.count = 0;

  const ShortTermRps& st = dec.slice.st_rps;
  for (int i = 0; i < st.num_delta_pocs; ++i) {
    // Relies on the negative deltas standing first in the set. With two of them and three used
    // entries, entries 0 and 1 go before the current picture and entry 2 after it.
    const RpsList list = !st.used[i]                ? kRpsStFoll
                         : i < st.num_negative_pics ? kRpsStCurrBefore
                                                    : kRpsStCurrAfter;
    // The sum is formed in 64 bits, so an extreme delta finds no picture instead of wrapping onto
    // another POC.
    DpbPicture* picture = hevc_dpb_find_by_poc(dec, int64_t{dec.poc} + st.delta_poc[i], kAllPocBits);
    ZAVO_TRY(add_to_set(dec.rps_lists[list], picture, list, false));
  }

  const LongTermRps& lt = dec.slice.long_term_rps;
  const int lsb_mask = (1 << dec.active_sps->log2_max_poc_lsb) - 1;
  for (int i = 0; i < lt.count; ++i) {
    const RpsList list = lt.used[i] ? kRpsLtCurr : kRpsLtFoll;
    // Without MSBs the entry holds just the low bits of a POC, so only those are compared.
    DpbPicture* picture = hevc_dpb_find_by_poc(dec, lt.poc[i], lt.msb_present[i] ? kAllPocBits : lsb_mask);
    ZAVO_TRY(add_to_set(dec.rps_lists[list], picture, list, true));
  }
  return 0;
}

// The room for this slice's lists, or null.
RefPicListPair* hevc_dpb_init_slice_list_table(HevcDecoder& dec) {
  const DpbPicture& picture = *dec.current_picture;
  const int room = picture.lists_buf->size / static_cast<int>(sizeof(RefPicListPair));
  return dec.slice_index < room ? &picture.slice_lists[dec.slice_index] : nullptr;
}

int build_list(const HevcDecoder& dec, int list_idx, RefPicList& list) {
  constexpr RpsList kCandidateOrder[2][3] = {{kRpsStCurrBefore, kRpsStCurrAfter, kRpsLtCurr},
                                             {kRpsStCurrAfter, kRpsStCurrBefore, kRpsLtCurr}};
  // Zeroed, so that slots beyond `count` are null and append rejects an entry that points there.
  RefPicList candidates{};
  for (const RpsList source : kCandidateOrder[list_idx]) {
    const RefPicList& set = dec.rps_lists[source];
    for (int i = 0; i < set.count; ++i) ZAVO_TRY(append(candidates, set.pictures[i], set.is_long_term[i]));
  }
  // Has to come before the loop, where the count is a divisor.
  if (candidates.count == 0) return kErrInvalidData;

  const SliceHeader& slice = dec.slice;
  for (int i = 0; i < slice.num_ref_idx_active[list_idx]; ++i) {
    // Without a modification the candidates repeat in turn: two candidates and five active entries
    // give 0, 1, 0, 1, 0.
    const int entry =
        slice.ref_pic_list_modification_flag[list_idx] ? slice.list_entry[list_idx][i] : i % candidates.count;
    ZAVO_TRY(append(list, candidates.pictures[entry], candidates.is_long_term[entry]));  // null beyond count
  }
  return 0;
}

}  // namespace

int hevc_count_used_refs(const SliceHeader& slice) {
  const ShortTermRps& st = slice.st_rps;
  const LongTermRps& lt = slice.long_term_rps;
  return static_cast<int>(std::count(st.used, st.used + st.num_delta_pocs, true) +
                          std::count(lt.used, lt.used + lt.count, true));
}

int hevc_dpb_apply_frame_rps(HevcDecoder& dec) {
  ZAVO_TRY(fill_rps_lists(dec));
  uint8_t marks[kDpbSize] = {};
  // The current picture is in none of the sets, so without this mark the loop below would drop its
  // reference flags.
  marks[dec.current_picture->slot] = kDpbShortTerm;
  for (const RefPicList& list : dec.rps_lists) {
    for (int i = 0; i < list.count; ++i) {
      marks[list.pictures[i]->slot] = list.is_long_term[i] ? kDpbLongTerm : kDpbShortTerm;
    }
  }
  for (DpbPicture& picture : dec.dpb) {
    // The new mark is set before the old one goes, so a picture that turns from short-term to
    // long-term is marked throughout.
    picture.flags |= marks[picture.slot];
    hevc_dpb_release_flags(dec, picture, kDpbReference & ~marks[picture.slot]);
  }
  return 0;
}

int hevc_build_slice_ref_lists(HevcDecoder& dec) {
  RefPicListPair* lists = hevc_dpb_init_slice_list_table(dec);
  if (!lists) return kErrInvalidData;
  // Stays true only if no entry of either list has a POC above the current one; an empty list does
  // not change it.
  dec.no_backward_pred = true;
  for (int list_idx = 0; list_idx < 2; ++list_idx) {
    RefPicList& list = (*lists)[list_idx];
    ZAVO_TRY(build_list(dec, list_idx, list));
    dec.no_backward_pred &=
        std::all_of(list.pocs, list.pocs + list.count, [&](int poc) { return poc <= dec.poc; });
  }
  // Published after both lists are complete; an earlier failure leaves the previous pointer in
  // place.
  dec.ref_lists = lists;
  dec.current_picture->collocated =
      (*lists)[dec.slice.collocated_list].pictures[dec.slice.collocated_ref_idx];
  return 0;
}

}  // namespace zavo
