/*
 * Checks the two routes to a JPEG, from a zerf picture and from a zolk file. The expected pixels
 * come from a separate decode, laid on white where there is alpha and sent through through_jpeg at
 * the quality under test, while jpeg_of supplies the actual ones. The failure tests pin the return
 * code, and some also the silence on stderr or the out parameters.
 */
#include <gtest/gtest.h>

#include "convert/converters.h"
#include "convert/image_readers.h"
#include "support/corpus.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

Image jpeg_of(const Conversion& conversion) {
  EXPECT_EQ(conversion.code, ZAVO_OK);
  return read_jpeg(conversion.images.at(0));
}

Image on_white(const Picture& picture) {
  Image image = {picture.width, picture.height};
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const int sample = picture.pixels[i];
    // Setting the two low bits finds the alpha of the same pixel: samples 4 to 6 all look at 7.
    const int alpha = picture.pixels[i | 3];
    // 65408 is 255 * 256 + 128, white plus half a step, so alpha 128 turns black into (128 * -255
    // + 65408) >> 8 = 128. Opaque samples bypass the formula, which would lift black to 1.
    if (i % 4 != 3) image.pixels.push_back(alpha == 255 ? sample : (alpha * (sample - 255) + 65408) >> 8);
  }
  return image;
}

Bytes still_zolk_with_header(uint16_t width, uint16_t height) {
  Bytes file = read_data_file("files/still.zolk");
  // Both sizes are stored low byte first, so a width of 321 becomes 65, 1.
  file[4] = width & 0xFF;
  file[5] = width >> 8;
  file[6] = height & 0xFF;
  file[7] = height >> 8;
  return file;
}

TEST(JpegConverter, WritesTheFirstFrameOnWhiteAtTheModesQuality) {
  const struct {
    const char* file;
    int mode;
    int quality;
  } cases[] = {
      {"files/still-odd.zerf", ZAVO_QUALITY_STREAM, 82},
      {"files/still-hint.zerf", ZAVO_QUALITY_STREAM, 38},
      {"files/still-hint.zerf", ZAVO_QUALITY_HIGHER, 90},
      {"files/mask.zerf", 20, 80},
      {"files/alpha.zerf", 100, 100},
  };
  for (const auto& [name, mode, quality] : cases) {
    const Bytes file = read_data_file(name);
    EXPECT_EQ(jpeg_of(to_picture(file, pic_options(ZAVO_PIC_JPEG, mode))),
              through_jpeg(on_white(decode_all(file).at(0)), quality))
        << name << ", mode " << mode;
  }
}

TEST(JpegConverter, FailsSilentlyBeyondTheWidthThatJpegAllows) {
  constexpr int kWidth = 65'501;
  const ZerfFile tile = load_zerf("files/still.zerf");
  // Rounded up so that the tiles cover the width: tiles of 320 would need 204 + 1.
  const int tile_count = kWidth / tile.width + 1;
  ZerfFile wide = {.width = kWidth, .height = 2};
  wide.add_tile_grid(tile.width, tile.height, tile_count);
  wide.records = {{.tiles = std::vector(tile_count, tile.records[0].video)}};
  const Bytes file = wide.build();

  testing::internal::CaptureStderr();
  EXPECT_EQ(to_picture(file, pic_options(ZAVO_PIC_JPEG)).code, ZAVO_ERR_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The same file must still work as a PNG, which ties the failure above to the JPEG output and
  // not to the input.
  EXPECT_EQ(to_picture(file, pic_options(ZAVO_PIC_PNG)).code, ZAVO_OK);
}

TEST(ZolkConverter, WritesThePictureAtTheGivenOrTheStreamsQuality) {
  for (const CorpusCase& sample : corpus_cases("files/", ".zolk")) {
    const Image pixels = read_png(read_data_file(sample.pixels), Channels::kRgb);
    const int derived = sample.quality.value_or(0);
    // 0 is raised to 1, while values outside 0 to 100 fall back on the quality derived from the
    // stream.
    for (const auto& [asked, used] : {std::pair{0, 1}, {100, 100}, {-1, derived}, {101, derived}}) {
      EXPECT_EQ(jpeg_of(zolk_to_jpeg(sample.read(), asked)), through_jpeg(pixels, used))
          << sample.file << ", quality " << asked;
    }
  }
}

TEST(ZolkConverter, RefusesAHeaderThatDoesNotFitItsPicture) {
  testing::internal::CaptureStderr();
  for (const auto& [width, height] : {std::pair{321, 240}, {320, 241}, {0, 240}, {320, 0}}) {
    EXPECT_EQ(zolk_to_jpeg(still_zolk_with_header(width, height), 80).code, ZAVO_ERR_FAILED)
        << width << " x " << height;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ZolkConverter, LeavesTheOutParametersAloneWithoutAPicture) {
  // Seven bytes end in the middle of the height, which takes up bytes 6 and 7.
  const Bytes short_header = {'z', 'o', 'l', 'k', 1, 0, 1};
  for (const Bytes& file :
       {short_header, read_data_file("files/still.zerf"), read_data_file("broken/no-picture.zolk")}) {
    // Recognisable start values, so that any write to the out parameters shows.
    uint8_t mark = 0;
    uint8_t* jpeg = &mark;
    int size = 7;
    EXPECT_EQ(zavo_dec_zolk2jpg_4(file.data(), static_cast<int>(file.size()), &jpeg, &size, 80),
              ZAVO_ERR_FAILED);
    EXPECT_TRUE(jpeg == &mark && size == 7);
  }
}

}  // namespace
}  // namespace zavo::test
