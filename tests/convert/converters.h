// The converter exports, as a host uses them.
#pragma once

#include <vector>

#include "support/bytes.h"
#include "zavo/zavo.h"

namespace zavo::test {

struct Conversion {
  int code;
  std::vector<Bytes> images;  // none after a failure
};

ZavoPicOptions pic_options(int type, int mode = 0);

Conversion to_picture(ByteView file, const ZavoPicOptions& options);
Conversion to_png_sequence(ByteView file);
Conversion zolk_to_jpeg(ByteView file, int quality);

}  // namespace zavo::test
