#include <gtest/gtest.h>

#include "support/corpus.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

constexpr std::string_view kAnimation = "files/alpha-420.zerf";

TEST(Delivery, WithoutACallbackHandsOutTheLastFrame) {
  const CorpusCase animation = corpus_case(kAnimation);
  HostDecoder decoder(ZAVO_FORMAT_RGBA, Delivery::kOutParameter);
  EXPECT_EQ(decoder.feed(animation.read()), ZAVO_OK);
  EXPECT_EQ(decoder.summaries(), std::vector{animation.summaries().back()});

  ZavoFrame stale;
  ZavoFrame* out = &stale;
  EXPECT_EQ(zavo_dec_decode_buffer_4(decoder.handle(), nullptr, 0, 0, &out, nullptr), 0);
  EXPECT_EQ(out, nullptr);
}

TEST(Delivery, SingleImageFileGivesAllItsRecordsInOneCall) {
  ZerfFile file = load_zerf(kAnimation);
  file.single_image = true;
  HostDecoder decoder;
  EXPECT_EQ(decoder.feed(file.build(), ZAVO_FLAG_ONE_FRAME), ZAVO_OK);
  EXPECT_EQ(decoder.summaries(), corpus_case(kAnimation).summaries());
  EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAME_COUNT), 1);
  EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAMES_PARSED), 1);
}

TEST(Delivery, RefusesFormatsThatItCannotFill) {
  for (const char* name : {"files/still-v1.zerf", "files/grid.zerf"}) {
    for (const int format : {1, 2, 5, -1}) {
      SCOPED_TRACE(testing::Message() << name << " in format " << format);
      const bool recorded = format != 1 && format != 2;
      HostDecoder decoder(format);
      EXPECT_EQ(decoder.feed(read_data_file(name), ZAVO_FLAG_PARSE_ONLY), ZAVO_OK);
      EXPECT_EQ(decoder.feed(), recorded ? ZAVO_ERR_NO_MEMORY : ZAVO_ERR_OTHER);
      EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAME_COUNT), recorded ? ZAVO_ERR_NO_MEMORY : 1);
    }
  }
}

TEST(Delivery, RefusesAPictureWithoutPixels) {
  const Bytes picture = load_zerf("files/still-v1.zerf").records[0].video;
  for (const bool tiled : {false, true}) {
    for (const auto& [width, height] : {std::pair{0, 100}, {100, 0}}) {
      ZerfFile file{.width = width, .height = height, .records = {{.video = picture}}};
      if (tiled) file.add_tile_grid(160, 120, 1);
      HostDecoder decoder;
      EXPECT_EQ(decoder.feed(file.build(), ZAVO_FLAG_PARSE_ONLY), ZAVO_OK);
      EXPECT_EQ(decoder.feed(), ZAVO_ERR_INVALID_DATA);
      EXPECT_TRUE(decoder.frames.empty());
    }
  }
}

TEST(Delivery, RewindDropsARefusedFrame) {
  for (const std::string_view name : {kAnimation, std::string_view("files/grid-exact.zerf")}) {
    HostDecoder decoder;
    decoder.on_frame = [&](ZavoFrame&) { return decoder.frames.size() == 2; };
    ASSERT_EQ(decoder.feed(read_data_file(name)), ZAVO_ERR_OTHER);
    decoder.on_frame = nullptr;
    decoder.frames.clear();
    decoder.rewind();
    EXPECT_EQ(decoder.feed(), ZAVO_OK);
    EXPECT_EQ(decoder.summaries(), corpus_case(name).summaries());
  }
}

TEST(Delivery, RewindInsideTheCallbackEndsTheCall) {
  const CorpusCase animation = corpus_case(kAnimation);
  for (const int result : {0, 1}) {
    HostDecoder decoder;
    decoder.on_frame = [&](ZavoFrame&) {
      if (decoder.frames.size() != 3) return 0;
      decoder.rewind();
      return result;
    };
    EXPECT_EQ(decoder.feed(animation.read()), result == 0 ? ZAVO_OK : ZAVO_ERR_OTHER);
    EXPECT_EQ(decoder.frames.size(), 3u);
    decoder.on_frame = nullptr;
    decoder.frames.clear();
    EXPECT_EQ(decoder.feed(), ZAVO_OK);
    EXPECT_EQ(decoder.summaries(), animation.summaries());
  }
}

}  // namespace
}  // namespace zavo::test
