/*
 * Drives the stream decoder one payload at a time and compares its output with the model that the
 * writer kept. Decoder::decode fills `pixels`, holds compares them, and gives joins the two. The
 * free functions each run a whole stream through a single Decoder, because later pictures need the
 * references that earlier ones left in it. They treat the code as a truth value, which relies on
 * kStreamOk being 0.
 */
#include "hevc/decoding.h"

namespace zavo::test::h265 {

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

Decoder::Decoder() {
  int err = 0;
  handle.reset(stream_decoder_create_default(1, 1, &err));
  EXPECT_EQ(err, kStreamOk);
}

int Decoder::decode(ByteView payload, const CodedPicture& like, Conversion conversion) {
  const Rect window = like.model.output_window();
  const size_t luma = window.width * window.height;
  // Blocks of the exact size let the address sanitizer see any overrun.
  const Bytes input(payload.begin(), payload.end());
  // A window of 112 x 80 takes 8960 bytes as luma, 13440 as planar and 35840 in the four-byte
  // formats.
  pixels = Bytes(conversion == Conversion::kLuma     ? luma
                 : conversion == Conversion::kPlanar ? luma * 3 / 2
                                                     : luma * 4);
  // Starts as a failure, so a call that never sets the code does not pass for a success.
  int err = 1;
  const int result = stream_decoder_decode_to_buffer(handle.get(), input, pixels.data(), window.width,
                                                     window.height, conversion, &err);
  EXPECT_EQ(result, err == kStreamOk ? 0 : -1);
  return err;
}

// Walks `pixels` once, through three planes that follow each other without padding. It therefore
// needs a planar decode: a luma buffer would end after the first plane.
AssertionResult Decoder::holds(const CodedPicture& expected) const {
  const Picture& model = expected.model;
  auto pixel = pixels.begin();
  for (int plane = 0; plane < 3; ++plane) {
    const Rect area = model.output_window().in_plane(plane);
    for (int i = 0; i < area.width * area.height; ++i, ++pixel) {
      const int x = area.x + i % area.width;
      const int y = area.y + i / area.width;
      if (const int wanted = model.planes[plane].at(x, y); *pixel != wanted) {
        return AssertionFailure() << "POC " << model.poc << ", plane " << plane << " at (" << x << ", " << y
                                  << "): " << int{*pixel} << " for " << wanted;
      }
    }
  }
  return AssertionSuccess();
}

AssertionResult Decoder::gives(ByteView payload, const CodedPicture& expected) {
  const int err = decode(payload, expected);
  return err == kStreamOk ? holds(expected)
                          : AssertionFailure() << "code " << err << " for POC " << expected.model.poc;
}

AssertionResult decodes_to(const StreamWriter& stream, const std::vector<int>& pocs) {
  Decoder decoder;
  auto input = stream.pictures.begin();
  // Feeds payloads until one yields a picture or an error. Once they run out, an empty payload
  // asks for a picture still held back. `input` lives outside the lambda, so each call goes on
  // where the last one stopped.
  const auto next_output = [&](const CodedPicture& like) {
    while (input != stream.pictures.end()) {
      if (const int err = decoder.decode((input++)->payload(), like); err != kStreamNoPicture) return err;
    }
    return decoder.decode({}, like);
  };
  for (const int poc : pocs) {
    const CodedPicture& expected =
        *std::ranges::find(stream.pictures, poc, [](const CodedPicture& coded) { return coded.model.poc; });
    if (const int err = next_output(expected)) {
      return AssertionFailure() << "code " << err << " for POC " << poc;
    }
    if (AssertionResult result = decoder.holds(expected); !result) return result;
  }
  // Also feeds whatever payloads are left. A further picture gives code 0 here and fails the test
  // just as an error does.
  const int err = next_output(stream.pictures.back());
  return err == kStreamNoPicture ? AssertionSuccess()
                                 : AssertionFailure() << "code " << err << " after the last picture";
}

AssertionResult decodes_exactly(const StreamWriter& stream) {
  Decoder decoder;
  for (const CodedPicture& picture : stream.pictures) {
    // Each payload must give its own picture at once, so this suits only streams without
    // reordering.
    if (AssertionResult result = decoder.gives(picture); !result) return result;
  }
  return AssertionSuccess();
}

int first_failure(const StreamWriter& stream) {
  Decoder decoder;
  for (const CodedPicture& picture : stream.pictures) {
    if (const int err = decoder.decode(picture)) return err;
  }
  return kStreamOk;
}

}  // namespace zavo::test::h265
