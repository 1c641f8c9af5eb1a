/*
 * Runs each corpus file through the decoder in several ways and compares frames and return codes
 * with the recorded ones. Sound files are decoded whole, byte by byte, after rewinds and with
 * refused frames. Broken files must fail with the same code after the same number of frames,
 * whatever the format.
 */
#include "support/corpus.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zavo::test {
namespace {

class SoundFile : public testing::TestWithParam<CorpusCase> {
 protected:
  const Bytes file_ = GetParam().read();
  const std::vector<FrameSummary> expected_ = GetParam().summaries();
};

TEST_P(SoundFile, DecodesInEveryFormat) {
  const std::pair<int, int> formats_and_odd_size_codes[] = {{ZAVO_FORMAT_YUV420, ZAVO_ERR_NO_MEMORY},
                                                            {ZAVO_FORMAT_RGBA, ZAVO_OK},
                                                            {ZAVO_FORMAT_BGRA, ZAVO_ERR_INVALID_DATA}};
  // One odd side is enough: 161 by 120 gets the odd-size code of the format.
  const bool odd_size = GetParam().width % 2 != 0 || GetParam().height % 2 != 0;
  for (const auto& [format, odd_size_code] : formats_and_odd_size_codes) {
    SCOPED_TRACE(format);
    HostDecoder decoder(format);
    EXPECT_EQ(decoder.feed(file_), odd_size ? odd_size_code : ZAVO_OK);
    EXPECT_EQ(decoder.feed(), odd_size ? odd_size_code : ZAVO_OK);
    EXPECT_EQ(decoder.summaries(), GetParam().summaries(format));
  }
}

TEST_P(SoundFile, DecodesByteByByte) {
  // Until this many bytes are in, calls return `ZAVO_ERR_OTHER`. Before version 2 the palette is
  // added to the size in byte 4. A size of 32 and a palette of 768 would make the 800th byte the
  // first to return `ZAVO_OK`.
  const size_t ready = file_[4] + (GetParam().version < 2 ? GetParam().palette.size() : 0);
  HostDecoder decoder;
  for (size_t at = 0; at < file_.size(); ++at) {
    ASSERT_EQ(decoder.feed({&file_[at], 1}), at + 1 < ready ? ZAVO_ERR_OTHER : ZAVO_OK) << "at byte " << at;
  }
  EXPECT_EQ(decoder.summaries(), expected_);
}

TEST_P(SoundFile, DecodesAgainAfterARewind) {
  HostDecoder decoder(ZAVO_FORMAT_RGBA, Delivery::kOutParameter);
  ASSERT_EQ(decoder.feed(file_, ZAVO_FLAG_PARSE_ONLY), ZAVO_OK);
  // Rewinds from the middle, from the end and after a single frame. Five frames give counts of 3,
  // 5 and 1.
  for (const size_t count : {(expected_.size() + 1) / 2, expected_.size(), size_t{1}}) {
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(decoder.feed({}, ZAVO_FLAG_ONE_FRAME), ZAVO_OK);
    EXPECT_EQ(decoder.summaries(), std::vector(expected_.begin(), expected_.begin() + count));
    decoder.frames.clear();
    decoder.rewind();
  }
}

TEST_P(SoundFile, DeliversASpoiledAndRefusedFrameAgain) {
  HostDecoder decoder;
  decoder.on_frame = [&](ZavoFrame& frame) {
    // The pixels go first, since the second call overwrites the pointer and the sizes used here.
    std::memset(frame.plane[0], 0x5A, frame.stride[0] * frame.height);
    std::memset(&frame, 0x5A, sizeof frame);
    // The current frame is already counted, so odd deliveries are refused and even ones accepted.
    // With two frames, the calls deliver 1, then 1 and 2, then 2. Only the last call returns
    // `ZAVO_OK`.
    return decoder.frames.size() % 2;
  };
  ASSERT_EQ(decoder.feed(file_, ZAVO_FLAG_PARSE_ONLY), ZAVO_OK);
  std::vector<FrameSummary> each_twice;
  for (const FrameSummary& frame : expected_) {
    ASSERT_EQ(decoder.feed(), ZAVO_ERR_OTHER);
    each_twice.insert(each_twice.end(), 2, frame);
  }
  EXPECT_EQ(decoder.feed(), ZAVO_OK);
  EXPECT_EQ(decoder.summaries(), each_twice);
}

INSTANTIATE_TEST_SUITE_P(Files, SoundFile, testing::ValuesIn(corpus_cases("files/")),
                         testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Streams, SoundFile, testing::ValuesIn(corpus_cases("streams/")),
                         testing::PrintToStringParamName());

using BrokenFile = testing::TestWithParam<CorpusCase>;

TEST_P(BrokenFile, FailsAtTheSamePlaceEveryTime) {
  const CorpusCase& broken = GetParam();
  for (const int format : {ZAVO_FORMAT_YUV420, ZAVO_FORMAT_RGBA, ZAVO_FORMAT_BGRA}) {
    SCOPED_TRACE(format);
    HostDecoder decoder(format);
    EXPECT_EQ(decoder.feed(broken.read()), broken.error);
    EXPECT_EQ(decoder.feed(), broken.error);
    EXPECT_EQ(std::ssize(decoder.frames), broken.frames_before);
    decoder.rewind();
    EXPECT_EQ(decoder.feed(), broken.error);
    // The host's list was not cleared, so the same frames delivered again after the rewind double
    // the count.
    EXPECT_EQ(std::ssize(decoder.frames), 2 * broken.frames_before);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BrokenFile, testing::ValuesIn(corpus_cases("broken/")),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace zavo::test
