// Reads the converters' output back with libpng and libjpeg.
#pragma once

#include <iosfwd>

#include "support/bytes.h"

namespace zavo::test {

struct Image {
  bool operator==(const Image&) const = default;

  int width = 0;
  int height = 0;
  Bytes pixels = {};  // packed rows
};

// Prints a digest in place of the pixels.
std::ostream& operator<<(std::ostream& out, const Image& image);

enum class Channels { kRgb, kRgba };
Image read_png(ByteView png, Channels channels);

// R, G, B.
Image read_jpeg(ByteView jpeg);

// What becomes of an R, G, B image that libjpeg compresses with its defaults.
Image through_jpeg(const Image& image, int quality);

}  // namespace zavo::test
