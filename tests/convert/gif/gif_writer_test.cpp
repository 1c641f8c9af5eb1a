/*
 * Writes five images of one pixel with different delays and reads the delays back from the
 * finished GIF.
 */
#include "convert/gif/gif_writer.h"

#include <gtest/gtest.h>

#include "convert/gif/gif_reader.h"

namespace zavo::test {
namespace {

TEST(GifWriter, RoundsDelaysDownToHundredthsAndClampsThem) {
  // Milliseconds and the hundredths expected for them. 125 / 10 gives 12, and 65535 is the most
  // that GIF's 16-bit delay field can hold.
  const std::pair<int, int> delays[] = {
      {9, 0}, {125, 12}, {655350, 65535}, {655360, 65535}, {6553500, 65535}};
  const Palette palette = {.size = 2};
  uint8_t index = 0;
  OutputBuffer out;
  GifWriter writer(out);
  ASSERT_TRUE(writer.open(1, 1, &palette, 0));
  for (const auto& [ms, hundredths] : delays) {
    ASSERT_TRUE(writer.put_image({{0, 0, 1, 1}, &index, nullptr, 1, ms, false}));
  }
  ASSERT_TRUE(writer.close());

  const Gif gif = read_gif({out.data(), out.size()});
  for (size_t i = 0; i < std::size(delays); ++i) EXPECT_EQ(gif.frames.at(i).delay, delays[i].second);
}

}  // namespace
}  // namespace zavo::test
