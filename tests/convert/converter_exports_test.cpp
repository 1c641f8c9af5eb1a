#include <gtest/gtest.h>

#include "convert/converters.h"
#include "support/corpus.h"

namespace zavo::test {
namespace {

class ConverterExports : public testing::Test {
 protected:
  int to_jpeg(uint8_t* out, int* io_len) const {
    return zavo_dec_zavo2pic_4(file_.data(), length_, out, io_len, pic_options(ZAVO_PIC_JPEG));
  }

  const Bytes file_ = read_data_file("files/animation.zerf");
  const int length_ = static_cast<int>(file_.size());
};

TEST_F(ConverterExports, CopiesOnlyAnImageThatFitsAndAlwaysTellsItsSize) {
  const Bytes image = to_picture(file_, pic_options(ZAVO_PIC_JPEG)).images.at(0);
  const int size = static_cast<int>(image.size());
  for (int room : {-1, 0, size - 1}) {
    EXPECT_EQ(to_jpeg(nullptr, &room), ZAVO_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(room, size);
  }

  Bytes out(size);
  int room = size - 1;
  EXPECT_EQ(to_jpeg(out.data(), &room), ZAVO_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(out, Bytes(size));
  EXPECT_EQ(to_jpeg(out.data(), &room), ZAVO_OK);
  EXPECT_EQ(room, size);
  EXPECT_EQ(out, image);
}

TEST_F(ConverterExports, JudgesTheHeaderBeforeTheTypeExceptType4) {
  const Bytes junk(256, 'x');
  const Bytes version_3 = read_data_file("files/animation-v3.zerf");
  const struct {
    ByteView file;
    int type;
    int code;
  } cases[] = {
      {junk, 4, ZAVO_ERR_UNSUPPORTED_TYPE},   {ByteView(file_).first(39), 5, ZAVO_ERR_NEED_MORE_DATA},
      {junk, 5, ZAVO_ERR_INVALID_DATA},       {file_, 5, ZAVO_ERR_UNSUPPORTED_TYPE},
      {file_, -1, ZAVO_ERR_UNSUPPORTED_TYPE}, {version_3, ZAVO_PIC_PNG, ZAVO_ERR_INVALID_DATA},
  };
  for (const auto& [file, type, code] : cases) {
    EXPECT_EQ(to_picture(file, pic_options(type)).code, code) << type;
  }

  // The sequence looks at the magic alone.
  EXPECT_EQ(to_png_sequence(version_3).code, ZAVO_OK);
  EXPECT_EQ(to_png_sequence(junk).code, ZAVO_ERR_INVALID_DATA);
  EXPECT_EQ(to_png_sequence(ByteView(file_).first(0)).code, ZAVO_ERR_INVALID_DATA);
}

TEST_F(ConverterExports, RefusesBadArgumentsAndWritesNothing) {
  constexpr int kMark = 1 << 20;
  uint8_t byte = 0;
  int number = kMark;
  uint8_t* block = &byte;
  uint8_t** blocks = &block;
  int* sizes = &number;
  const uint8_t* zerf = file_.data();
  const Bytes zolk = read_data_file("files/still.zolk");
  const int zolk_length = static_cast<int>(zolk.size());

  const int codes[] = {
      to_jpeg(&byte, nullptr),
      to_jpeg(nullptr, &number),
      zavo_dec_zavo2pic_4(nullptr, 40, &byte, &number, pic_options(ZAVO_PIC_GIF)),
      zavo_dec_zavo2picSeq_4(nullptr, length_, &number, &blocks, &sizes, ZAVO_PIC_PNG),
      zavo_dec_zavo2picSeq_4(zerf, -1, &number, &blocks, &sizes, ZAVO_PIC_PNG),
      zavo_dec_zavo2picSeq_4(zerf, length_, nullptr, &blocks, &sizes, ZAVO_PIC_PNG),
      zavo_dec_zavo2picSeq_4(zerf, length_, &number, nullptr, &sizes, ZAVO_PIC_PNG),
      zavo_dec_zavo2picSeq_4(zerf, length_, &number, &blocks, nullptr, ZAVO_PIC_PNG),
      zavo_dec_zolk2jpg_4(nullptr, zolk_length, &block, &number, 80),
      zavo_dec_zolk2jpg_4(zolk.data(), -1, &block, &number, 80),
      zavo_dec_zolk2jpg_4(zolk.data(), zolk_length, nullptr, &number, 80),
      zavo_dec_zolk2jpg_4(zolk.data(), zolk_length, &block, nullptr, 80),
  };
  for (const int& code : codes) EXPECT_EQ(code, ZAVO_ERR_FAILED) << "call " << &code - codes;
  EXPECT_EQ(zavo_dec_zavo2picSeq_4(zerf, length_, &number, &blocks, &sizes, ZAVO_PIC_APNG),
            ZAVO_ERR_UNSUPPORTED_TYPE);
  EXPECT_TRUE(number == kMark && block == &byte && blocks == &block && sizes == &number);
}

TEST_F(ConverterExports, RefusesAFileThatIsCutShort) {
  const ByteView cut = ByteView(file_).first(file_.size() - 1);
  for (const int type : {ZAVO_PIC_JPEG, ZAVO_PIC_PNG, ZAVO_PIC_APNG}) {
    EXPECT_EQ(to_picture(cut, pic_options(type)).code, ZAVO_ERR_FRAME_COUNT);
  }
  EXPECT_EQ(to_png_sequence(cut).code, ZAVO_ERR_FRAME_COUNT);
}

TEST_F(ConverterExports, PassesOnTheDecodersCodeAndPrintsNothing) {
  testing::internal::CaptureStderr();
  for (const CorpusCase& broken : corpus_cases("broken/")) {
    SCOPED_TRACE(broken.file);
    const Bytes file = broken.read();
    const int code = broken.file == "broken/magic.zerf" ? ZAVO_ERR_INVALID_DATA : broken.error;
    EXPECT_EQ(to_picture(file, pic_options(ZAVO_PIC_JPEG)).code, broken.frames_before ? ZAVO_OK : code);
    EXPECT_EQ(to_picture(file, pic_options(ZAVO_PIC_APNG)).code, code);
    EXPECT_EQ(to_png_sequence(file).code, code);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ConverterExports, UsesGifOptionsOnlyWhenFlagSizeAndPointerAllSaySo) {
  const auto gif = [&](int flag, int size, const ZavoGifOptions* options) {
    return to_picture(file_, {ZAVO_PIC_GIF, 0, ZAVO_GIF_PALETTE_PER_FRAME, flag, size, options}).images.at(0);
  };
  const ZavoGifOptions reduced = {32, 24, 5};
  const Bytes plain = gif(0, 0, nullptr);
  EXPECT_FALSE(gif(1, 12, &reduced) == plain);
  EXPECT_TRUE(gif(2, 12, &reduced) == plain);
  EXPECT_TRUE(gif(1, 16, &reduced) == plain);
  EXPECT_TRUE(gif(1, 12, nullptr) == plain);
}

}  // namespace
}  // namespace zavo::test
