/*
 * Takes written PNG files apart chunk by chunk and compares them with the frames that the decoder
 * gives for the same input. chunks_of splits a file and proves its framing, read_apng checks the
 * animation chunks and turns every frame into a still PNG for read_png, and the fixture compares
 * the outcome with frames_ and delays_. SetUp fills those two from file_, and a test may shorten
 * them before it compares.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "convert/converters.h"
#include "convert/image_readers.h"
#include "support/corpus.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

constexpr size_t kSignatureSize = 8;

struct Chunk {
  std::string type;
  Bytes data;
};

// Reads at most four bytes correctly, as higher ones are shifted out: 0, 0, 1, 2 gives 258.
uint32_t big_endian(ByteView bytes, size_t at, size_t size = 4) {
  uint32_t value = 0;
  for (const uint8_t byte : bytes.subspan(at, size)) value = value << 8 | byte;
  return value;
}

void append_chunk(Bytes& png, const Chunk& chunk) {
  Bytes body(chunk.type.begin(), chunk.type.end());
  append(body, chunk.data);
  // The length counts the data alone, whereas the CRC covers the type as well, hence the joint
  // body.
  append_big_endian(png, chunk.data.size(), 4);
  append(png, body);
  append_big_endian(png, crc32(0, body.data(), body.size()), 4);
}

// Writes each chunk again as soon as it is read, so the size of the rebuilt file doubles as the
// read position: the length stands there, the type 4 bytes on and the data 8 bytes on. A wrong CRC
// does not disturb the walk and shows in the final comparison.
std::vector<Chunk> chunks_of(const Bytes& png) {
  std::vector<Chunk> chunks;
  Bytes rebuilt(png.begin(), png.begin() + kSignatureSize);
  while (rebuilt.size() < png.size()) {
    const uint8_t* type = &png[rebuilt.size() + 4];
    chunks.push_back({{type, type + 4}, {type + 4, type + 4 + big_endian(png, rebuilt.size())}});
    append_chunk(rebuilt, chunks.back());
  }
  EXPECT_TRUE(rebuilt == png) << "a CRC is wrong";
  return chunks;
}

struct Animation {
  int announced_frames = -1;
  int plays = -1;
  std::vector<std::pair<int, int>> delays;  // numerator and denominator
  std::vector<Image> frames;
};

// libpng reads no animation, so each frame's data is handed to it as an image of its own.
Animation read_apng(const Conversion& conversion) {
  EXPECT_EQ(conversion.code, ZAVO_OK);
  const Bytes& png = conversion.images.at(0);
  const std::vector<Chunk> chunks = chunks_of(png);
  const Chunk& header = chunks.at(0);
  EXPECT_EQ(chunks.at(1).type, "acTL");
  EXPECT_EQ(chunks.back().type, "IEND");

  Animation animation;
  animation.announced_frames = big_endian(chunks[1].data, 0);
  animation.plays = big_endian(chunks[1].data, 4);
  std::vector<Bytes> compressed;
  uint32_t sequence_number = 0;
  // Leaves out the header, acTL and IEND, which makes three chunks fewer.
  for (const auto& [type, data] : std::span(chunks).subspan(2, chunks.size() - 3)) {
    ByteView body = data;
    if (type != "IDAT") {
      // fcTL and fdAT share one count without gaps. IDAT carries no number, so its data starts at
      // once.
      EXPECT_EQ(big_endian(body, 0), sequence_number++);
      body = body.subspan(4);
    }
    if (type == "fcTL") {
      // The whole canvas, neither disposed of nor blended.
      Bytes control(header.data.begin(), header.data.begin() + 8);
      // Zeros for the x and y offsets in bytes 8 to 15; the second resize adds zeros for the
      // disposal and blending bytes. The delay between them is copied from the chunk itself, so it
      // is not judged here but through `delays`.
      control.resize(16);
      append(control, body.subspan(16, 4));
      control.resize(22);
      EXPECT_EQ(Bytes(body.begin(), body.end()), control);
      animation.delays.emplace_back(big_endian(body, 16, 2), big_endian(body, 18, 2));
      compressed.emplace_back();
    } else {
      // Each fcTL opens a new entry, so one entry means that the data belongs to the first frame,
      // which must be a plain IDAT.
      EXPECT_EQ(type, compressed.size() == 1 ? "IDAT" : "fdAT");
      // Data before any fcTL makes the index wrap, and at() then throws instead of writing astray.
      append(compressed.at(compressed.size() - 1), body);
    }
  }
  for (const Bytes& data : compressed) {
    Bytes still(png.begin(), png.begin() + kSignatureSize);
    // The file's own header fits each frame, because the control check above requires frames of
    // the full canvas size.
    for (const Chunk& chunk : {header, Chunk{"IDAT", data}, chunks.back()}) append_chunk(still, chunk);
    animation.frames.push_back(read_png(still, Channels::kRgba));
  }
  return animation;
}

class PngConverters : public testing::TestWithParam<CorpusCase> {
 protected:
  void SetUp() override {
    for (const Picture& picture : decode_all(file_)) {
      frames_.push_back({picture.width, picture.height, picture.pixels});
      // The decoder's delays are in thousandths of a second, the unit that the converter is
      // expected to prefer.
      delays_.emplace_back(picture.delay, 1000);
    }
  }

  void expect_animation(int type) const {
    const Animation animation = read_apng(to_picture(file_, pic_options(type)));
    EXPECT_EQ(animation.announced_frames, std::ssize(frames_));
    EXPECT_EQ(animation.plays, GetParam().single_image ? 0 : GetParam().loop_count);
    EXPECT_EQ(animation.delays, delays_);
    EXPECT_EQ(animation.frames, frames_);
  }

  const Bytes file_ = GetParam().read();
  std::vector<Image> frames_;
  std::vector<std::pair<int, int>> delays_;
};

TEST_P(PngConverters, AnimationHoldsEveryFrame) { expect_animation(ZAVO_PIC_APNG); }

TEST_P(PngConverters, PngIsAnAnimationOfTheFirstFrame) {
  // Only the frames and delays shrink. The PNG must still announce the loop count of the whole
  // file.
  frames_.resize(1);
  delays_.resize(1);
  expect_animation(ZAVO_PIC_PNG);
}

TEST_P(PngConverters, SequenceHoldsAPlainPngOfEveryFrame) {
  std::vector<Image> images;
  for (const Bytes& png : to_png_sequence(file_).images) {
    images.push_back(read_png(png, Channels::kRgba));
    for (const Chunk& chunk : chunks_of(png)) EXPECT_NE(chunk.type, "acTL");
  }
  EXPECT_EQ(images, frames_);
}

INSTANTIATE_TEST_SUITE_P(Corpus, PngConverters,
                         testing::Values(corpus_case("files/still.zerf"), corpus_case("files/animation.zerf"),
                                         corpus_case("files/alpha.zerf"),
                                         corpus_case("files/mask-progressive.zerf")),
                         testing::PrintToStringParamName());

TEST(ApngConverter, WritesADelayInHundredthsWhenThousandthsDoNotFit) {
  ZerfFile file = load_zerf("files/animation.zerf");
  file.records.resize(3);
  file.frame_count.reset();
  // Delays are stored in hundredths, and a numerator has 16 bits. 6553 * 10 = 65530 still fits,
  // but 6554 * 10 = 65540 does not, so that frame keeps 6554 over 100.
  file.records[0].delay = 6'553;
  file.records[1].delay = 6'554;
  file.records[2].delay = 65'535;
  EXPECT_EQ(read_apng(to_picture(file.build(), pic_options(ZAVO_PIC_APNG))).delays,
            (std::vector<std::pair<int, int>>{{65'530, 1000}, {6'554, 100}, {65'535, 100}}));
}

TEST(ApngConverter, FailsWithTheLibrarysMessageOnAnEmptyPicture) {
  ZerfFile file = load_zerf("files/still.zerf");
  file.width = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(to_picture(file.build(), pic_options(ZAVO_PIC_APNG)).code, ZAVO_ERR_FAILED);
  // Here a message is wanted on stderr, unlike in the JPEG tests, which demand silence.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("libpng error: "), std::string::npos);
}

}  // namespace
}  // namespace zavo::test
