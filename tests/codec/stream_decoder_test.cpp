#include "codec/stream_decoder.h"

#include "hevc/decoding.h"

namespace zavo::test::h265 {
namespace {

const Bytes kTagHeader = {'z', 'o', 'l', 'k', 64, 0, 48, 0};

TEST(StreamDecoder, FindsStartCodes) {
  const struct {
    Bytes data;
    int from, found;
  } cases[] = {
      {{0, 0, 1, 0x40}, 0, 0},
      {{9, 0, 0, 0, 1, 0x40}, 0, 1},
      {{0, 0, 0, 0, 1, 0x40}, 0, 1},
      {{0, 0, 1, 0x40, 0, 0, 0, 1}, 2, 4},
      {{9, 9, 0, 0, 1}, 0, -1},  // it begins in the last three bytes
      {{0, 0, 2, 0, 0, 3, 1, 9, 9}, 0, -1},
      {{0, 0}, 2, -1},
      {{}, 0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stream_decoder_find_start_code(c.data, c.from), c.found) << &c - cases;
  }
}

TEST(StreamDecoder, PassesOverWhatSurroundsTheSlices) {
  StreamWriter stream;
  const CodedPicture& picture = stream.add({}, noise(), {{}, {.start = 5}});
  const Bytes junk = {7, 0, 9};
  const Bytes zeros(5);
  const Bytes other_layer = nal_unit(kIdr, Bytes{0xFF, 0xFF}, 1);
  const Bytes filler = nal_unit(kFiller, Bytes{0xFF, 0x80});
  EXPECT_TRUE(Decoder().gives(join({junk,
                                    nal_unit(kDelimiter, Bytes{0x10}),
                                    zeros,
                                    picture.parameter_sets,
                                    {0},
                                    picture.segments[0],
                                    filler,
                                    other_layer,
                                    zeros,
                                    picture.segments[1],
                                    zeros}),
                              picture));
}

TEST(StreamDecoder, ReportsWhyThereIsNoPictureAndStaysUsable) {
  StreamWriter stream;
  const CodedPicture& picture = stream.add();
  Decoder decoder;
  EXPECT_EQ(decoder.decode({}, picture), kStreamNoPicture);
  EXPECT_EQ(decoder.decode(Bytes(8, 0x55), picture), kStreamInvalidData);
  EXPECT_EQ(decoder.decode(picture.segments[0], picture), kStreamInvalidData);
  EXPECT_EQ(decoder.decode(picture.parameter_sets, picture), kStreamNoPicture);
  int err = 0;
  EXPECT_EQ(stream_decoder_decode_to_buffer(decoder.handle.get(), picture.payload(), nullptr, 64, 48,
                                            Conversion::kPlanar, &err),
            -3);
  EXPECT_EQ(err, kStreamBadOutput);
  EXPECT_TRUE(decoder.gives(picture.segments[0], picture));
}

// Neither picture of such a payload reaches the codec, which would refuse the first when it came again.
TEST(StreamDecoder, RefusesAPayloadThatStartsTwoPictures) {
  StreamWriter stream;
  const CodedPicture& first = stream.add({}, noise(), {{}, {.start = 5}});
  const CodedPicture& second = stream.add(trailing(1, {0}));
  Decoder decoder;
  for (const Bytes& payload :
       {join({first.payload(), second.payload()}), join({first.payload(), first.segments[0]})}) {
    EXPECT_EQ(decoder.decode(payload, first), kStreamInvalidData);
  }
  EXPECT_TRUE(decoder.gives(first));
  EXPECT_TRUE(decoder.gives(second));
}

// The large picture comes out when the context already has the size of the small one.
TEST(StreamDecoder, ComparesTheSizeOfThePictureItself) {
  StreamWriter stream;
  stream.sps = {.width = 128, .reorder = 1};
  const CodedPicture& large = stream.add();
  stream.sps.width = 32;
  const CodedPicture& small = stream.add();

  Decoder expects_small;
  ASSERT_EQ(expects_small.decode(large), kStreamNoPicture);
  EXPECT_EQ(expects_small.decode(small), kStreamBadOutput);
  EXPECT_EQ(expects_small.pixels, Bytes(expects_small.pixels.size()));

  Decoder expects_large;
  ASSERT_EQ(expects_large.decode(large), kStreamNoPicture);
  EXPECT_TRUE(expects_large.gives(small.payload(), large));
  EXPECT_TRUE(expects_large.gives({}, small));
}

TEST(StreamDecoder, ConvertsToEachLayout) {
  StreamWriter stream;
  const CodedPicture& picture = stream.add();
  Decoder decoder;
  ASSERT_EQ(decoder.decode(picture.payload(), picture, Conversion::kLuma), kStreamOk);
  EXPECT_EQ(decoder.pixels, picture.model.planes[0].cells);

  ASSERT_EQ(decoder.decode(picture.payload(), picture, Conversion::kRgba), kStreamOk);
  Bytes bgra(decoder.pixels.size());
  stream_decoder_convert(decoder.handle.get(), bgra.data(), Conversion::kBgra);
  for (size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  EXPECT_EQ(bgra, decoder.pixels);
  picture.model.output_window().for_each([&](int x, int y) {
    const auto& planes = picture.model.planes;
    const double red = 1.164 * (planes[0].at(x, y) - 16) + 1.596 * (planes[2].at(x / 2, y / 2) - 128);
    ASSERT_NEAR(decoder.pixels[4 * (y * stream.sps.width + x)], std::clamp(red, 0.0, 255.0), 3);
  });
}

TEST(StreamDecoder, MonochromeIsGreyWhateverThePoolHeld) {
  StreamWriter stream;
  Decoder decoder;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(decoder.gives(stream.add()));
  stream.sps.chroma = false;
  const CodedPicture& picture = stream.add();
  ASSERT_EQ(decoder.decode(picture.payload(), picture, Conversion::kRgba), kStreamOk);
  for (size_t i = 0; i < decoder.pixels.size(); i += 4) {
    const uint8_t grey = decoder.pixels[i];
    ASSERT_EQ(Bytes(&decoder.pixels[i], &decoder.pixels[i] + 4), (Bytes{grey, grey, grey, 255}));
  }
  EXPECT_TRUE(decoder.gives(picture));
}

TEST(StreamDecoder, FlushForgetsPicturesButNotParameterSets) {
  StreamWriter stream;
  stream.sps.reorder = 1;
  const CodedPicture& key = stream.add();
  const CodedPicture& next = stream.add(trailing(1, {0}), any_motion, {{.type = kP}});
  Decoder decoder;
  ASSERT_EQ(decoder.decode(key), kStreamNoPicture);
  stream_decoder_flush(decoder.handle.get());
  EXPECT_EQ(decoder.decode({}, key), kStreamNoPicture);
  EXPECT_EQ(decoder.decode(next), kStreamInvalidData);
  EXPECT_EQ(decoder.decode(key.segments[0], key), kStreamNoPicture);
  EXPECT_TRUE(decoder.gives(next.payload(), key));
  EXPECT_TRUE(decoder.gives({}, next));
}

TEST(StreamDecoder, QualityFollowsTheQpOfTheLastSlice) {
  StreamWriter stream;
  Decoder decoder;
  const auto option = [&](int number, unsigned size = sizeof(int)) {
    int value = 0;
    return stream_decoder_get_option(decoder.handle.get(), number, &value, size) == 0 ? value : -1;
  };
  for (const auto& [qp, quality] :
       {std::pair{0, 100}, {3, 99}, {19, 87}, {26, 64}, {40, 12}, {48, 6}, {51, 5}}) {
    ASSERT_TRUE(decoder.gives(stream.add({}, noise(), {{.qp = 33}, {.start = 5, .qp = qp}})));
    EXPECT_EQ(option(kStreamOptionSliceQp), qp);
    EXPECT_EQ(option(kStreamOptionQuality), quality);
  }
  EXPECT_EQ(option(kStreamOptionQuality + 1), -1);
  EXPECT_EQ(option(kStreamOptionQuality, 3), -1);
}

TEST(StreamDecoder, ReadsTheTagHeader) {
  const Bytes header = {'h', 'e', 'v', 'c', 0x40, 0x01, 0xF0, 0xFF};
  int width = 0;
  int height = 0;
  EXPECT_FALSE(stream_decoder_parse_tag_header(ByteView(header).first(7), &width, &height));
  EXPECT_FALSE(stream_decoder_parse_tag_header(Bytes(8, 'z'), &width, &height));
  EXPECT_EQ(width, 0);
  EXPECT_TRUE(stream_decoder_parse_tag_header(header, &width, &height));
  EXPECT_EQ(std::pair(width, height), std::pair(320, 0xFFF0));
  EXPECT_TRUE(stream_decoder_has_hevc_tag(header));
  EXPECT_FALSE(stream_decoder_has_hevc_tag(kTagHeader));
}

TEST(StreamDecoder, DecodesATaggedPictureWithoutDraining) {
  const uint8_t* planes[3] = {};
  int strides[3] = {};
  Decoder decoder;
  const auto decode = [&](ByteView data) {
    int err = 1;
    const int result = stream_decoder_decode_single(decoder.handle.get(), data, planes, strides, &err);
    return std::pair(result, static_cast<StreamError>(err));
  };
  StreamWriter stream;
  const CodedPicture& picture = stream.add({}, noise(), {{}, {.start = 5}});
  EXPECT_EQ(decode({}), std::pair(-3, kStreamBadOutput));
  EXPECT_EQ(decode(picture.payload()), std::pair(-2, kStreamInvalidData));
  EXPECT_EQ(decode(kTagHeader), std::pair(-1, kStreamInvalidData));
  ASSERT_EQ(decode(join({kTagHeader, picture.payload()})), std::pair(0, kStreamOk));
  for (int plane = 0; plane < 3; ++plane) {
    picture.model.output_window().in_plane(plane).for_each([&](int x, int y) {
      ASSERT_EQ(planes[plane][y * strides[plane] + x], picture.model.planes[plane].at(x, y));
    });
  }
  stream.sps.reorder = 1;
  EXPECT_EQ(decode(join({kTagHeader, stream.add().payload()})), std::pair(-1, kStreamNoPicture));
}

}  // namespace
}  // namespace zavo::test::h265
