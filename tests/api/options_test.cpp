#include <gtest/gtest.h>

#include "support/corpus.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

int query(HostDecoder& decoder, int option, void* out, unsigned out_size, const int* in = nullptr,
          unsigned in_size = 0) {
  int code = 1;
  zavo_dec_get_option_4(decoder.handle(), option, out, out_size, in, in_size, &code);
  return code;
}

TEST(Options, DescribeEveryFile) {
  for (const CorpusCase& c : corpus_cases("files/")) {
    SCOPED_TRACE(c.file);
    HostDecoder decoder;
    ASSERT_EQ(decoder.feed(c.read(), ZAVO_FLAG_ONE_FRAME), ZAVO_OK);
    const int count = static_cast<int>(c.frames.size());
    const std::pair<int, int> answers[] = {
        {ZAVO_OPTION_LOOP_COUNT, c.single_image ? 0 : c.loop_count},
        {ZAVO_OPTION_ALPHA_KIND, c.alpha_kind.value_or(-1)},
        {ZAVO_OPTION_FRAME_COUNT, count},
        {ZAVO_OPTION_WIDTH, c.width},
        {ZAVO_OPTION_HEIGHT, c.height},
        {ZAVO_OPTION_PALETTE_SIZE, static_cast<int>(c.palette.size() / 3)},
        {ZAVO_OPTION_NEXT_FRAME, c.single_image ? 0 : 1},
        {ZAVO_OPTION_FRAMES_PARSED, count},
    };
    for (const auto& [option, answer] : answers) EXPECT_EQ(decoder.option(option), answer) << option;
    for (int i = 0; i < count; ++i) EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAME_DELAY, i), c.frames[i].delay);

    const uint8_t* palette = nullptr;
    ASSERT_EQ(query(decoder, ZAVO_OPTION_PALETTE, &palette, sizeof palette), ZAVO_OK);
    ASSERT_EQ(palette == nullptr, c.palette.empty());
    EXPECT_EQ(Bytes(palette, palette + c.palette.size()), c.palette);
  }
}

TEST(Options, RefuseBadQueries) {
  HostDecoder decoder;
  EXPECT_EQ(decoder.option(10), ZAVO_ERR_NEED_MORE_DATA);
  ASSERT_EQ(decoder.feed(read_data_file("files/palette.zerf"), ZAVO_FLAG_PARSE_ONLY), ZAVO_OK);

  for (const int option : {-1, 10, 12}) EXPECT_EQ(decoder.option(option), ZAVO_ERR_INVALID_DATA);
  EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAME_DELAY), ZAVO_ERR_INVALID_DATA);
  EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAME_DELAY, -1), ZAVO_ERR_INVALID_DATA);
  EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAME_DELAY, 5), ZAVO_ERR_NEED_MORE_DATA);
  EXPECT_EQ(decoder.option(ZAVO_OPTION_JPEG_QUALITY), ZAVO_ERR_INVALID_DATA);

  void* room = nullptr;
  const int index = 0;
  EXPECT_EQ(query(decoder, ZAVO_OPTION_WIDTH, nullptr, 4), ZAVO_ERR_INVALID_DATA);
  EXPECT_EQ(query(decoder, ZAVO_OPTION_WIDTH, &room, 3), ZAVO_ERR_INVALID_DATA);
  EXPECT_EQ(query(decoder, ZAVO_OPTION_PALETTE, &room, sizeof room - 1), ZAVO_ERR_INVALID_DATA);
  EXPECT_EQ(query(decoder, ZAVO_OPTION_FRAME_DELAY, &room, 4, &index, 3), ZAVO_ERR_INVALID_DATA);
  EXPECT_EQ(room, nullptr);
  EXPECT_EQ(decoder.feed(), ZAVO_OK) << "a refusal is not recorded";
}

TEST(Options, JpegQualityWeighsTheStreamAgainstTheHint) {
  constexpr int kStream = 38;
  const struct {
    uint8_t hint;
    std::optional<int> mode;
    int quality;
  } cases[] = {{90, {}, kStream}, {90, 1, kStream}, {90, 0, 90},  {20, 0, kStream}, {40, 50, 40},
               {40, 30, 30},      {0, 150, 150},    {40, 29, 80}, {40, 2, 80},      {40, -1, 80}};
  ZerfFile file = load_zerf("files/still-hint.zerf");
  for (const auto& c : cases) {
    file.extensions = {{ZerfExtension::kQualityHint, {0, c.hint}}};
    HostDecoder decoder;
    ASSERT_EQ(decoder.feed(file.build()), ZAVO_OK);
    EXPECT_EQ(decoder.option(ZAVO_OPTION_JPEG_QUALITY, c.mode), c.quality) << "hint " << +c.hint;

    int quality = 0;
    const int wide_mode[2] = {50, 0};
    EXPECT_EQ(query(decoder, ZAVO_OPTION_JPEG_QUALITY, &quality, 4, wide_mode, sizeof wide_mode), ZAVO_OK);
    EXPECT_EQ(quality, kStream) << "only a mode of four bytes counts";
  }
}

}  // namespace
}  // namespace zavo::test
