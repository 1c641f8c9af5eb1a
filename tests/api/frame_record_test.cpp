#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "zavo/zavo.h"

namespace zavo::test {
namespace {

auto new_frame(int width, int height, unsigned format) {
  return std::unique_ptr<ZavoFrame, void (*)(ZavoFrame*)>(ZavoFrame_new(width, height, format),
                                                          ZavoFrame_delete);
}

TEST(FrameRecord, LaysOutItsPlanes) {
  const std::vector<int> strides[] = {
      {6, 3, 3, 0}, {18, 0, 0, 0}, {18, 0, 0, 0}, {24, 0, 0, 0}, {24, 0, 0, 0}};
  for (int format = 0; format <= ZAVO_FORMAT_BGRA; ++format) {
    const auto frame = new_frame(6, 4, format);
    ASSERT_TRUE(frame);
    const bool planar = format == ZAVO_FORMAT_YUV420;
    EXPECT_EQ(std::vector<int>(frame->stride, frame->stride + 4), strides[format]);
    EXPECT_EQ(frame->plane[1], planar ? frame->plane[0] + 24 : nullptr);
    EXPECT_EQ(frame->plane[2], planar ? frame->plane[0] + 30 : nullptr);
    EXPECT_EQ(frame->plane[3], nullptr);
    EXPECT_EQ(std::tie(frame->width, frame->height, frame->format, frame->delay, frame->disposal),
              std::tuple(6, 4, format, 0, 0));
  }
}

TEST(FrameRecord, HasLimits) {
  const struct {
    int width, height;
    unsigned format;
    bool made;
  } cases[] = {{3, 2, 0, false},      {2, 3, 0, false},       {3, 3, 3, true},         {-2, -2, 3, false},
               {2, 2, 5, false},      {2, 2, ~0u, false},     {0, 0, 0, true},         {INT_MAX, 0, 3, true},
               {8192, 8192, 0, true}, {8192, 8193, 3, false}, {65536, 65536, 3, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(new_frame(c.width, c.height, c.format) != nullptr, c.made)
        << c.width << " x " << c.height << " in format " << c.format;
  }
  ZavoFrame_delete(nullptr);
}

}  // namespace
}  // namespace zavo::test
