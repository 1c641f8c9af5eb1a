/*
 * Builds streams that put slice borders, cut CTBs and unfiltered blocks in the way of deblocking
 * and SAO, and expects decodes_exactly to accept them. A test sets the sequence and picture
 * parameters first, then adds pictures with their slices and checks the stream as a whole.
 * filtered_stream lays out five by four CTBs, so slice starts there are addresses from 0 to 19.
 */
#include "hevc/decoding.h"

namespace zavo::test::h265 {
namespace {

StreamWriter filtered_stream(int log2_ctb = 4) {
  StreamWriter stream;
  // Five by four CTBs, the last of each row and column cut to 8 samples.
  stream.sps = {
      .width = (4 << log2_ctb) + 8, .height = (3 << log2_ctb) + 8, .log2_ctb = log2_ctb, .sao = true};
  stream.pps = {.deblocking = {}};
  return stream;
}

// With CTBs of 16, the chroma column right of a CTB is the last to get its horizontal edges.
TEST(LoopFilters, SaoSeesFullyDeblockedSamples) {
  for (const int log2_ctb : {4, 5, 6}) {
    StreamWriter stream = filtered_stream(log2_ctb);
    for (int i = 0; i < 3; ++i) stream.add({}, patchwork, {{.qp = 40}});
    EXPECT_TRUE(decodes_exactly(stream)) << "log2 CTB size " << log2_ctb;
  }
}

TEST(LoopFilters, TheLaterSliceDecidesAtABoundary) {
  for (int flags = 0; flags < 8; ++flags) {
    StreamWriter stream = filtered_stream();
    const auto slice = [&](int start, int bit) {
      return Slice{.start = start, .qp = 38, .filter_across = (flags & bit) != 0};
    };
    // Moves the start of the second slice through the whole second row of CTBs. From 5 the border
    // is one straight line; from 7 it has a step, with CTB 6 of the first slice on the left.
    for (int start = 5; start < 10; ++start) {
      stream.add({}, patchwork, {slice(0, 1), slice(start, 2), slice(13, 4)});
    }
    EXPECT_TRUE(decodes_exactly(stream)) << "flags " << flags;
  }
}

TEST(LoopFilters, EachSliceKeepsItsOwnSettings) {
  StreamWriter stream = filtered_stream(5);
  // These reach only the slices at 0 and 17, which bring no deblocking settings of their own.
  stream.pps.deblocking = {.beta_offset_div2 = -2, .tc_offset_div2 = 3};
  stream.add({}, patchwork,
             {{.qp = 36},
              {.start = 2, .sao_luma = false, .deblocking = Deblocking{true, 6, 6}},
              {.start = 6, .sao_chroma = false, .deblocking = Deblocking{false}},
              {.start = 8, .qp = 45, .deblocking = Deblocking{true, -6, -6}},
              {.start = 12, .sao_luma = false, .sao_chroma = false, .deblocking = Deblocking{false}},
              {.start = 17}});
  EXPECT_TRUE(decodes_exactly(stream));
}

TEST(LoopFilters, LosslessAndProtectedPcmBlocksKeepTheirSamples) {
  for (int flags = 0; flags < 8; ++flags) {
    StreamWriter stream = filtered_stream(5);
    stream.sps.pcm->unfiltered = flags & 1;
    stream.pps.bypass = flags & 2;
    stream.sps.chroma = flags & 4;
    stream.add({}, anything, {{.qp = 38}});
    EXPECT_TRUE(decodes_exactly(stream)) << "flags " << flags;
  }
}

TEST(LoopFilters, ChromaQpMayExceed57) {
  StreamWriter stream;
  // Two blocks of QP 51 give the first chroma plane index 63 and QP 57, hence tc_for(57 + 2 - 12)
  // = 13, where an index held at 57 would end in tc_for(41) = 6. Without the offset of -6 both
  // would reach the end of the table and get 24.
  stream.pps = {.chroma_qp_offset = {12, 8}, .deblocking = {.tc_offset_div2 = -6}};
  stream.add({}, noise(), {{.qp = 51}});
  EXPECT_TRUE(decodes_exactly(stream));
}

// The same index names another picture in each slice, and the same picture has another index.
TEST(LoopFilters, MotionIsComparedByPictureAcrossSlices) {
  StreamWriter stream = filtered_stream();
  stream.add({}, patchwork);
  stream.add(trailing(1, {0}), patchwork);
  stream.add(trailing(2, {0, 1}), [](Dice& dice) { return copy_of(dice.roll(0, 1))(dice); },
             {{.type = kP, .refs = {2, 1}, .qp = 40},
              {.start = 7, .type = kP, .refs = {2, 1}, .list_entries = {{{1, 0}}}, .qp = 40}});
  EXPECT_TRUE(decodes_exactly(stream));
}

}  // namespace
}  // namespace zavo::test::h265
