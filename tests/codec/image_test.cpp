#include "codec/image.h"

#include <gtest/gtest.h>

#include <array>

#include "codec/error.h"

namespace zavo {
namespace {

using Planes = std::array<int, 4>;

TEST(Image, SizeLimit) {
  EXPECT_EQ(image_check_size(16255, 16255), 0);
  EXPECT_EQ(image_check_size(1, 2080766), 0);
  const int64_t refused[][2] = {{16256, 16256}, {1, 2080767},     {0, 10},
                                {10, -1},       {0xFFFFFF80, 16}, {INT64_MAX, INT64_MAX}};
  for (const auto& [width, height] : refused) {
    EXPECT_EQ(image_check_size(width, height), kErrInvalidArgument) << width << " x " << height;
  }
}

TEST(Image, ChromaOfAnOddSizeRoundsUp) {
  for (const int format : {kPixFmtYuv420p, kPixFmtYuv400p}) {
    Planes strides, offsets;
    ASSERT_EQ(image_fill_strides(strides.data(), format, 33), 0);
    EXPECT_EQ(strides, (Planes{33, 17, 17, 0}));
    EXPECT_EQ(image_fill_planes(offsets.data(), format, 17, strides.data()), 867);
    EXPECT_EQ(offsets, (Planes{0, 561, 714, 0}));
  }
}

TEST(Image, RefusesUnknownFormatsAndOverflow) {
  Planes strides{}, offsets;
  for (const int format : {-1, 2}) {
    int shift_w, shift_h;
    EXPECT_EQ(pixfmt_chroma_shift(format, &shift_w, &shift_h), kErrPixelFormat);
    EXPECT_EQ(image_fill_strides(strides.data(), format, 16), kErrInvalidArgument);
    EXPECT_EQ(image_fill_planes(offsets.data(), format, 16, strides.data()), kErrInvalidArgument);
  }
  ASSERT_EQ(image_fill_strides(strides.data(), kPixFmtYuv420p, 65536), 0);
  for (const int height : {30000, 65536, INT32_MAX}) {  // at 30000 only the sum of the planes is too large
    EXPECT_EQ(image_fill_planes(offsets.data(), kPixFmtYuv420p, height, strides.data()), kErrInvalidArgument);
  }
}

}  // namespace
}  // namespace zavo
