// The decoder exports, as a host uses them.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "zavo/zavo.h"

namespace zavo::test {

// A copy of a delivered frame.
struct Picture {
  explicit Picture(const ZavoFrame& frame);

  // In the formats with four bytes a pixel.
  const uint8_t* pixel(int x, int y) const { return &pixels[4 * (y * width + x)]; }

  int width;
  int height;
  int delay;
  int disposal;
  Bytes pixels;  // plane after plane, with packed rows
};

// A frame as cases.json pins it. Compare these rather than pixels: a failure prints one line.
struct FrameSummary {
  std::string digest;
  int delay;
  int disposal;

  bool operator==(const FrameSummary&) const = default;
};
std::ostream& operator<<(std::ostream& out, const FrameSummary& summary);

// The first 16 digits of the MD5.
std::string frame_digest(ByteView pixels);
std::vector<FrameSummary> summarize(const std::vector<Picture>& pictures);

enum class Delivery { kCallback, kOutParameter };

// Owns a decoder object, and keeps a copy of every frame that it hands out.
class HostDecoder {
 public:
  explicit HostDecoder(int format = ZAVO_FORMAT_RGBA, Delivery delivery = Delivery::kCallback);
  HostDecoder(const HostDecoder&) = delete;
  HostDecoder& operator=(const HostDecoder&) = delete;
  ~HostDecoder() { zavo_dec_uninit_4(handle_); }

  // Returns the code, having checked that the call's result agrees with it.
  int feed(ByteView data = {}, int flags = 0);

  // The answer, or the code when the call fails.
  int option(int number, std::optional<int> argument = {});

  void rewind();
  ZavoDecoder* handle() const { return handle_; }
  std::vector<FrameSummary> summaries() const { return summarize(frames); }

  std::vector<Picture> frames;
  std::function<int(ZavoFrame&)> on_frame;  // runs once the copy is taken, and gives the callback's result

 private:
  static int receive(void* user, ZavoFrame* frame);

  ZavoDecoder* handle_;
};

// The frames of a file that is expected to decode.
std::vector<Picture> decode_all(ByteView file, int format = ZAVO_FORMAT_RGBA);

}  // namespace zavo::test
