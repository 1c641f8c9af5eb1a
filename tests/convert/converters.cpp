/*
 * Runs the converter exports and hands their output over as owned byte vectors, so callers have
 * nothing to free. Each wrapper also checks what a failed call leaves in its output arguments, so
 * a test that expects an error code covers that as well.
 */
#include "convert/converters.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zavo::test {
namespace {

// The block must come from malloc, as it is freed here once its bytes are copied.
Bytes take(uint8_t* block, int size) {
  Bytes image(block, block + size);
  std::free(block);
  return image;
}

}  // namespace

ZavoPicOptions pic_options(int type, int mode) {
  ZavoPicOptions options = {};
  options.type = type;
  options.mode = mode;
  return options;
}

Conversion to_picture(ByteView file, const ZavoPicOptions& options) {
  constexpr int kRoom = 4 << 20;
  Bytes image(kRoom);
  // Goes in as the room available and comes back as the bytes written. A failure must leave it as
  // it was.
  int size = kRoom;
  const int code =
      zavo_dec_zavo2pic_4(file.data(), static_cast<int>(file.size()), image.data(), &size, options);
  if (code != ZAVO_OK) {
    EXPECT_EQ(size, kRoom);
    return {code, {}};
  }
  image.resize(size);
  return {code, {image}};
}

Conversion to_png_sequence(ByteView file) {
  // Stale pointers, which a failure has to clear.
  int count = 0;
  uint8_t* stale = nullptr;
  uint8_t** buffers = &stale;
  int* sizes = &count;
  const int code = zavo_dec_zavo2picSeq_4(file.data(), static_cast<int>(file.size()), &count, &buffers,
                                          &sizes, ZAVO_PIC_PNG);
  Conversion result = {code, {}};
  if (code != ZAVO_OK) {
    EXPECT_TRUE(!buffers && !sizes);
    return result;
  }
  for (int i = 0; i < count; ++i) result.images.push_back(take(buffers[i], sizes[i]));
  // The two arrays go last, since the loop above still reads pointers and sizes from them.
  std::free(static_cast<void*>(buffers));
  std::free(sizes);
  return result;
}

Conversion zolk_to_jpeg(ByteView file, int quality) {
  uint8_t* jpeg = nullptr;
  int size = 0;
  const int code = zavo_dec_zolk2jpg_4(file.data(), static_cast<int>(file.size()), &jpeg, &size, quality);
  if (code != ZAVO_OK) {
    EXPECT_TRUE(!jpeg && size == 0);
    return {code, {}};
  }
  return {code, {take(jpeg, size)}};
}

}  // namespace zavo::test
