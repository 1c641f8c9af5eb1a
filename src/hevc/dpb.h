// The decoded picture buffer: which pictures are held, why, and in which order they leave (8.3.1, C.5.2).
#pragma once

#include <array>

#include "codec/progress.h"
#include "hevc/motion.h"
#include "hevc/rps.h"
#include "hevc/vui.h"

namespace zavo {

struct DpbPicture;
struct HevcDecoder;

inline constexpr int kDpbSize = 32;
inline constexpr int kMaxSliceSegmentsPerPicture = 600;  // of the highest level (Table A.8)

// Why a picture is held.
inline constexpr uint8_t kDpbOutput = 1;
inline constexpr uint8_t kDpbShortTerm = 2;
inline constexpr uint8_t kDpbLongTerm = 4;
inline constexpr uint8_t kDpbBumping = 8;  // due for output, so no_output_of_prior_pics spares it
inline constexpr uint8_t kDpbReference = kDpbShortTerm | kDpbLongTerm;
inline constexpr uint8_t kDpbAllFlags = 0xFF;

// A later picture that takes temporal vectors from this one reads only `pocs` and `is_long_term`; by then
// the pictures may be gone.
struct RefPicList {
  DpbPicture* pictures[kMaxRefs];
  int32_t pocs[kMaxRefs];
  bool is_long_term[kMaxRefs];
  int32_t count;
};
using RefPicListPair = std::array<RefPicList, 2>;

struct DpbPicture {
  FrameHandle frame;
  ProgressFrame progress;

  // All three are null in an IRAP picture, which has no motion to keep.
  PuMotion* motion;
  RefPicListPair* slice_lists;       // by slice index
  const RefPicListPair** ctb_lists;  // by raster address; set for the CTBs of P and B slices

  int32_t poc;
  const DpbPicture* collocated;  // of the slice being decoded
  Window window;
  BufferHandle motion_buf;
  BufferHandle ctb_lists_buf;
  BufferHandle lists_buf;
  uint8_t sequence;
  uint8_t flags;
  uint8_t slot;  // its own index

  bool in_use() const { return frame && frame->plane_refs[0]; }
};

// Wider than a POC, which a corrupt stream can drive out of range.
int64_t hevc_derive_poc(const HevcDecoder& dec, int pic_order_cnt_lsb);

// From here on no earlier picture can be a reference, and all of them leave before any later one.
void hevc_start_sequence(HevcDecoder& dec);

// Makes a free entry the current picture.
[[nodiscard]] int hevc_dpb_new_picture(HevcDecoder& dec);

// Clears flags, and gives the entry's memory back when none is left.
void hevc_dpb_release_flags(HevcDecoder& dec, DpbPicture& picture, uint8_t mask);
void hevc_dpb_drop_references(HevcDecoder& dec);

void hevc_dpb_mark_bumping(HevcDecoder& dec);

// Returns 1 with the next picture in `out`, or 0. Without `flush`, waits as long as reordering may require.
[[nodiscard]] int hevc_dpb_output_next(HevcDecoder& dec, VideoFrame& out, bool flush);

// Empties `out`, which hevc_dpb_output_next filled and nobody received: its picture is due again.
void hevc_dpb_return_output(HevcDecoder& dec, VideoFrame& out);

}  // namespace zavo
