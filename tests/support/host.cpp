/*
 * Wraps the decoder's C calls for the tests and copies out the frames they deliver. Frames arrive
 * either through the callback, in receive, or through the out parameter, in feed, and both routes
 * append to `frames`. Each wrapper also checks that a call's result agrees with the code it
 * reports. Pictures are then reduced to digests for comparison.
 */
#include "support/host.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/md5.h"

namespace zavo::test {
namespace {

// Preset in the output variables, so that a call which forgets to write its code does not pass for
// a success.
constexpr int kUnwritten = 12345;

}  // namespace

Picture::Picture(const ZavoFrame& frame)
    : width(frame.width), height(frame.height), delay(frame.delay), disposal(frame.disposal) {
  const auto append_plane = [&](int plane, int row_size, int rows) {
    for (int y = 0; y < rows; ++y) {
      // The stride may be larger than the row, so rows are copied one by one and the padding never
      // reaches the digest.
      const uint8_t* row = frame.plane[plane] + y * frame.stride[plane];
      pixels.insert(pixels.end(), row, row + row_size);
    }
  };
  if (frame.format == ZAVO_FORMAT_YUV420) {
    append_plane(0, width, height);
    // Each chroma plane has half the width and height: a 4x2 picture takes 8 + 2 + 2 = 12 bytes.
    append_plane(1, width / 2, height / 2);
    append_plane(2, width / 2, height / 2);
  } else {
    append_plane(0, 4 * width, height);
  }
}

std::ostream& operator<<(std::ostream& out, const FrameSummary& summary) {
  return out << summary.digest << ' ' << summary.delay << "ms disposal " << summary.disposal;
}

std::string frame_digest(ByteView pixels) { return md5_hex(pixels).substr(0, 16); }

std::vector<FrameSummary> summarize(const std::vector<Picture>& pictures) {
  std::vector<FrameSummary> summaries;
  summaries.reserve(pictures.size());
  for (const Picture& picture : pictures) {
    summaries.push_back({frame_digest(picture.pixels), picture.delay, picture.disposal});
  }
  return summaries;
}

HostDecoder::HostDecoder(int format, Delivery delivery) {
  int code = kUnwritten;
  // The decoder gets `this` as the user pointer for its callbacks, so the object must stay at its
  // address; the deleted copy operations ensure that.
  handle_ = zavo_dec_init_4(format, delivery == Delivery::kCallback ? receive : nullptr, this, &code);
  EXPECT_EQ(code, ZAVO_OK);
}

int HostDecoder::receive(void* user, ZavoFrame* frame) {
  HostDecoder& self = *static_cast<HostDecoder*>(user);
  self.frames.emplace_back(*frame);
  return self.on_frame ? self.on_frame(*frame) : 0;
}

int HostDecoder::feed(ByteView data, int flags) {
  int code = kUnwritten;
  ZavoFrame* frame = nullptr;
  const int result =
      zavo_dec_decode_buffer_4(handle_, data.data(), static_cast<int>(data.size()), flags, &frame, &code);
  EXPECT_EQ(result, code == ZAVO_OK ? 0 : -1) << "beside code " << code;
  // Stays null when the call hands out no frame this way.
  if (frame) frames.emplace_back(*frame);
  return code;
}

int HostDecoder::option(int number, std::optional<int> argument) {
  int code = kUnwritten;
  int answer = kUnwritten;
  const int result =
      zavo_dec_get_option_4(handle_, number, &answer, sizeof answer, argument ? &*argument : nullptr,
                            argument ? sizeof(int) : 0, &code);
  EXPECT_EQ(result, code == ZAVO_OK ? 0 : -1) << "beside code " << code;
  return code == ZAVO_OK ? answer : code;
}

void HostDecoder::rewind() { EXPECT_EQ(zavo_dec_rewind_buffer_4(handle_), ZAVO_OK); }

std::vector<Picture> decode_all(ByteView file, int format) {
  HostDecoder decoder(format);
  EXPECT_EQ(decoder.feed(file), ZAVO_OK);
  // `frames` is a member, so without the move the return would copy each picture.
  return std::move(decoder.frames);
}

}  // namespace zavo::test
