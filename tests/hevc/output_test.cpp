#include <utility>

#include "hevc/decoding.h"

namespace zavo::test::h265 {
namespace {

PictureHeader typed(int nal_type, PictureHeader header) {
  header.nal_type = nal_type;
  return header;
}

TEST(Output, PicturesLeaveInOrderUnlessHidden) {
  StreamWriter stream;
  stream.sps.reorder = 2;
  stream.add();
  stream.add(typed(kRadl, trailing(-2, {0})), any_motion, {{.type = kP}});
  stream.add(trailing(4, {0}));
  PictureHeader hidden = trailing(2, {0, 4});
  hidden.output = false;
  stream.add(hidden);
  stream.add(trailing(1, {0, 2, 4}), any_motion, {{.type = kB, .refs = {3, 3}}});
  stream.add(trailing(3, {2, 4}), any_motion, {{.type = kB}});
  EXPECT_TRUE(decodes_to(stream, {-2, 0, 1, 3, 4}));
}

TEST(Output, ANewSequenceFlushesOrDiscardsThePicturesThatWait) {
  for (const bool discard : {false, true}) {
    StreamWriter stream;
    stream.sps.reorder = 2;
    stream.add({.nal_type = kCra, .poc = 5});
    stream.add(trailing(7));
    stream.add(trailing(6));
    stream.add({.discard_prior_pictures = discard});
    stream.add(trailing(1));
    EXPECT_TRUE(decodes_to(stream, discard ? std::vector{5, 0, 1} : std::vector{5, 6, 7, 0, 1})) << discard;
  }
}

TEST(Output, LeadingPicturesAreSkippedOnlyWhereDecodingStarts) {
  StreamWriter stream;
  stream.sps.reorder = 1;
  stream.add();
  stream.add(typed(kCra, trailing(4)));
  stream.add(typed(kRasl, trailing(2, {4})), any_motion, {{.type = kB}});
  stream.add(typed(kRadl, trailing(3, {4})), any_motion, {{.type = kP}});
  stream.add(trailing(5, {4}), any_motion, {{.type = kP}});
  EXPECT_TRUE(decodes_to(stream, {0, 2, 3, 4, 5}));

  // The same stream without its first picture.
  stream.pictures[1].parameter_sets = stream.pictures[0].parameter_sets;
  stream.pictures[0].segments.clear();
  EXPECT_TRUE(decodes_to(stream, {3, 4, 5}));
}

// Before the CRA picture or behind the picture before it, the unit makes the CRA picture a start, so the RASL
// picture that needs POC 2 is skipped.
TEST(Output, AnEndOfSequenceMakesTheNextCraAStart) {
  const std::pair<int, bool> types_and_whether_leading[] = {
      {kEndOfSequence, true}, {kEndOfSequence, false}, {kEndOfBitstream, false}};
  for (const auto& [type, leading] : types_and_whether_leading) {
    StreamWriter stream;
    stream.add();
    stream.add(trailing(2));
    stream.add(typed(kCra, trailing(4)));
    stream.add(typed(kRasl, trailing(3, {2, 4})), any_motion, {{.type = kB}});
    stream.add(trailing(5, {4}), any_motion, {{.type = kP}});
    if (leading) {
      stream.pictures[2].parameter_sets = nal_unit(type);
    } else {
      stream.pictures[1].segments.push_back(nal_unit(type));
    }
    EXPECT_TRUE(decodes_to(stream, {0, 2, 4, 5})) << "type " << type << ", leading " << leading;
  }
}

// POC 2 is chosen for output when POC 4 starts. The failure of POC 4 must not take it along, nor may the next
// picture discard it as one that still waits.
TEST(Output, APictureChosenBeforeAFailureStillLeaves) {
  for (const bool discard : {false, true}) {
    StreamWriter stream;
    stream.sps.reorder = 1;
    stream.add();
    stream.add(trailing(2, {0}), any_motion, {{.type = kP}});
    const CodedPicture& failing =
        stream.add(trailing(4, {2}), any_motion, {{.type = kP}, {.start = 6, .type = kP}});
    const CodedPicture& next = stream.add({.discard_prior_pictures = discard});
    Decoder decoder;
    EXPECT_EQ(decoder.decode(stream.pictures[0]), kStreamNoPicture);
    EXPECT_TRUE(decoder.gives(stream.pictures[1].payload(), stream.pictures[0]));
    EXPECT_EQ(decoder.decode(failing.segments[0], failing), kStreamInvalidData);  // lacks its second slice
    EXPECT_TRUE(decoder.gives(discard ? next.payload() : Bytes{}, stream.pictures[1])) << discard;
  }
}

// A new block is zeroed and a reused one keeps its samples. Addresses would not tell: the heap recycles too.
TEST(Output, ASteadyStreamTakesNoNewPictureBlocks) {
  StreamWriter stream;
  stream.sps.sao = true;
  stream.add();
  for (int poc = 1; poc < 40; ++poc) stream.add(trailing(poc, {poc - 1}), skipped(), {{.type = kP}});

  static int fresh_blocks;
  static decltype(DecoderContext::get_picture_buffer) from_pool;
  Decoder decoder;
  from_pool = std::exchange(decoder.handle->context->get_picture_buffer, [](DecoderContext* context,
                                                                            VideoFrame* picture, int flags) {
    const int result = from_pool(context, picture, flags);
    fresh_blocks += std::all_of(picture->plane[0], picture->plane[0] + picture->width,
                                [](uint8_t sample) { return sample == 0; });
    return result;
  });
  for (int round = 0; round < 3; ++round) {
    for (const CodedPicture& picture : stream.pictures) {
      if (round == 0 && picture.model.poc == 5) {
        EXPECT_GT(std::exchange(fresh_blocks, 0), 0);
      }
      ASSERT_TRUE(decoder.gives(picture));
    }
  }
  EXPECT_EQ(fresh_blocks, 0);
}

}  // namespace
}  // namespace zavo::test::h265
