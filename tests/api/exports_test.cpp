#include <gtest/gtest.h>

#include <climits>

#include "support/corpus.h"

namespace zavo::test {
namespace {

TEST(Exports, Version) { EXPECT_EQ(zavo_dec_get_version_4(), 3176824); }

TEST(Exports, RefuseANullDecoder) {
  ZavoFrame untouched;
  ZavoFrame* out = &untouched;
  int code = 0;
  EXPECT_EQ(zavo_dec_decode_buffer_4(nullptr, nullptr, 0, 0, &out, &code), -1);
  EXPECT_EQ(code, ZAVO_ERR_NO_MEMORY);
  EXPECT_EQ(out, &untouched);

  int answer = 0;
  code = 0;
  EXPECT_EQ(zavo_dec_get_option_4(nullptr, ZAVO_OPTION_WIDTH, &answer, sizeof answer, nullptr, 0, &code), -1);
  EXPECT_EQ(code, ZAVO_ERR_NO_MEMORY);
  EXPECT_EQ(zavo_dec_rewind_buffer_4(nullptr), ZAVO_ERR_BAD_ARGUMENT);
  EXPECT_EQ(zavo_dec_uninit_4(nullptr), -1);
}

TEST(Exports, NeverWriteToANullErr) {
  const Bytes file = read_data_file("files/still-v1.zerf");
  ZavoDecoder* dec = zavo_dec_init_4(ZAVO_FORMAT_RGBA, nullptr, nullptr, nullptr);
  EXPECT_EQ(zavo_dec_decode_buffer_4(nullptr, nullptr, 0, 0, nullptr, nullptr), -1);
  EXPECT_EQ(zavo_dec_decode_buffer_4(dec, nullptr, 0, 0, nullptr, nullptr), -1);
  EXPECT_EQ(zavo_dec_decode_buffer_4(dec, file.data(), file.size(), 0, nullptr, nullptr), 0);
  int answer = 0;
  EXPECT_EQ(zavo_dec_get_option_4(dec, ZAVO_OPTION_WIDTH, &answer, sizeof answer, nullptr, 0, nullptr), -1);
  EXPECT_EQ(zavo_dec_uninit_4(dec), 0);
}

TEST(Exports, DoNotReadDataThatCannotBeThere) {
  HostDecoder decoder;
  ASSERT_EQ(decoder.feed(read_data_file("files/still-v1.zerf"), ZAVO_FLAG_PARSE_ONLY), ZAVO_OK);
  const auto code_of = [&](const void* data, int len) {
    int code = 1;
    zavo_dec_decode_buffer_4(decoder.handle(), data, len, 0, nullptr, &code);
    return code;
  };
  EXPECT_EQ(code_of(nullptr, 5), ZAVO_ERR_OTHER);
  EXPECT_TRUE(decoder.frames.empty());
  EXPECT_EQ(code_of(nullptr, -5), ZAVO_OK);
  EXPECT_EQ(decoder.frames.size(), 1u);

  EXPECT_EQ(code_of("", INT_MAX), ZAVO_ERR_NO_MEMORY);
  EXPECT_EQ(decoder.feed(), ZAVO_ERR_NO_MEMORY);
}

// Taken, the rest would start where the lost piece did, so the object takes nothing after it. It still hands
// out the frames that it holds, also in a call that brings a piece, to the callback or through `out`.
TEST(Exports, TakeNoPieceBehindOneThatWasLost) {
  constexpr std::string_view kName = "files/animation.zerf";
  constexpr int kMostBytesHeld = 2'147'483'615;
  const Bytes file = read_data_file(kName);
  const ByteView start = ByteView(file).first(file.size() / 2);
  const ByteView rest = ByteView(file).subspan(start.size());
  const auto sound = corpus_case(kName).summaries();
  for (const Delivery delivery : {Delivery::kCallback, Delivery::kOutParameter}) {
    SCOPED_TRACE(delivery == Delivery::kCallback ? "by callback" : "through out");
    HostDecoder decoder(ZAVO_FORMAT_RGBA, delivery);
    ASSERT_EQ(decoder.feed(start, ZAVO_FLAG_PARSE_ONLY), ZAVO_OK);
    const int held = decoder.option(ZAVO_OPTION_FRAMES_PARSED);
    ASSERT_GT(held, 1);

    // The rest of the file, lost for a length that would pass what an object holds, and which is never read.
    const int too_long = kMostBytesHeld - static_cast<int>(start.size()) + 1;
    int code = ZAVO_OK;
    EXPECT_EQ(zavo_dec_decode_buffer_4(decoder.handle(), rest.data(), too_long, ZAVO_FLAG_PARSE_ONLY, nullptr,
                                       &code),
              -1);
    EXPECT_EQ(code, ZAVO_ERR_NO_MEMORY);
    EXPECT_EQ(decoder.feed(rest, ZAVO_FLAG_ONE_FRAME), ZAVO_ERR_NO_MEMORY) << "the lost piece, given again";
    EXPECT_EQ(decoder.frames.size(), 1u) << "by a call that brings a piece";
    for (int frame = 1; frame < held; ++frame)
      EXPECT_EQ(decoder.feed({}, ZAVO_FLAG_ONE_FRAME), ZAVO_ERR_NO_MEMORY);
    EXPECT_EQ(decoder.feed({}, ZAVO_FLAG_ONE_FRAME), ZAVO_ERR_NO_MEMORY);
    EXPECT_EQ(decoder.summaries(), std::vector(sound.begin(), sound.begin() + held))
        << "nothing after the gap";
  }
}

TEST(Exports, KeepWorkingButFailOnceACodeIsRecorded) {
  HostDecoder decoder;
  ASSERT_EQ(decoder.feed(read_data_file("broken/empty-payload.zerf")), ZAVO_ERR_INVALID_DATA);
  decoder.rewind();
  EXPECT_EQ(decoder.feed({}, ZAVO_FLAG_ONE_FRAME), ZAVO_ERR_INVALID_DATA);
  EXPECT_EQ(decoder.frames.size(), 2u);

  int answer = 0;
  int code = 0;
  EXPECT_EQ(zavo_dec_get_option_4(decoder.handle(), ZAVO_OPTION_NEXT_FRAME, &answer, sizeof answer, nullptr,
                                  0, &code),
            -1);
  EXPECT_EQ(code, ZAVO_ERR_INVALID_DATA);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAME_DELAY, 1000), ZAVO_ERR_INVALID_DATA);

  zavo_dec_decode_buffer_4(decoder.handle(), "", INT_MAX, 0, nullptr, &code);
  EXPECT_EQ(code, ZAVO_ERR_INVALID_DATA) << "the first code stays";
}

}  // namespace
}  // namespace zavo::test
