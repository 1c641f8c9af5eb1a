#include <gtest/gtest.h>

#include <array>
#include <bit>

#include "support/host.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

using InfoFields = std::array<int32_t, 11>;
constexpr int kKept = -7;

InfoFields info_of(const ZerfFile& file) {
  InfoFields before;
  before.fill(kKept);
  auto info = std::bit_cast<ZerfInfo>(before);
  const Bytes bytes = file.build();
  EXPECT_EQ(zavo_dec_getZERFInfo_4(bytes.data(), bytes.size(), &info), ZAVO_OK);
  return std::bit_cast<InfoFields>(info);
}

TEST(Header, InfoHoldsTheFieldsOfEachVersion) {
  ZerfFile file{.width = 65535, .height = 3, .frame_count = 65536, .single_image = true, .loop_count = 300};
  EXPECT_EQ(info_of(file), (InfoFields{65535, 3, 65536, 0, kKept, 1, 0, kKept, 300, 0, kKept}));

  file.alpha_kind = 127;
  file.fixed_delay = 7000;
  file.fixed_disposal = 3;
  EXPECT_EQ(info_of(file), (InfoFields{65535, 3, 65536, 1, 127, 1, 1, 70000, 300, 1, 3}));
  file.version = 1;
  EXPECT_EQ(info_of(file), (InfoFields{65535, 3, 65536, 1, 127, 1, 1, 7000, 300, 1, 3}));
  file.version = 0;
  EXPECT_EQ(info_of(file), (InfoFields{65535, 3, 65536, 1, 127, 0, 1, 7000, 300, 1, 3}));
}

TEST(Header, QueriesRefuseWhatTheyCannotRead) {
  const Bytes sound = ZerfFile{.header_length = 50}.build();
  const Bytes later_version = ZerfFile{.version = 3}.build();
  Bytes other_magic = sound;
  other_magic[3] = 'F';
  Bytes cut_magic = sound;
  cut_magic[4] = 2;

  constexpr int kMore = ZAVO_ERR_NEED_MORE_DATA;
  constexpr int kInvalid = ZAVO_ERR_INVALID_DATA;
  const struct {
    const char* about;
    const uint8_t* data;
    int len, is_zerf, get_info;
  } cases[] = {
      {"sound", sound.data(), 50, ZAVO_OK, ZAVO_OK},
      {"less than the header", sound.data(), 49, ZAVO_OK, kMore},
      {"39 bytes", cut_magic.data(), 39, ZAVO_OK, kMore},
      {"3 bytes", sound.data(), 3, kMore, kMore},
      {"negative length", sound.data(), -1, kMore, kMore},
      {"version 3", later_version.data(), 40, ZAVO_OK, kInvalid},
      {"another magic", other_magic.data(), 50, kInvalid, kInvalid},
      {"a header that ends in the magic", cut_magic.data(), 50, ZAVO_OK, kInvalid},
      {"null, empty", nullptr, 0, kMore, kMore},
      {"null, short", nullptr, 1, kInvalid, kInvalid},
      {"null, long", nullptr, 100, kInvalid, kInvalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    ZerfInfo info;
    EXPECT_EQ(zavo_dec_isZERF_4(c.data, c.len), c.is_zerf);
    EXPECT_EQ(zavo_dec_getZERFInfo_4(c.data, c.len, nullptr), c.is_zerf);
    EXPECT_EQ(zavo_dec_getZERFInfo_4(c.data, c.len, &info), c.get_info);
  }
}

// The header ends after the width, and the reader stalls one byte further on.
TEST(Header, ShortHeaderSeesSuppliedBytesAndOtherwiseZeros) {
  Bytes bytes = ZerfFile{.version = 0, .width = 640, .header_length = 9}.build();
  HostDecoder bare;
  EXPECT_EQ(bare.feed(bytes, ZAVO_FLAG_PARSE_ONLY), ZAVO_OK);
  EXPECT_EQ(bare.option(ZAVO_OPTION_WIDTH), 640);
  EXPECT_EQ(bare.option(ZAVO_OPTION_HEIGHT), 0);
  EXPECT_EQ(bare.option(ZAVO_OPTION_FRAME_COUNT), 1);

  append(bytes, Bytes{0x01, 0x02, 0x03});
  HostDecoder followed;
  EXPECT_EQ(followed.feed(bytes, ZAVO_FLAG_PARSE_ONLY), ZAVO_OK);
  EXPECT_EQ(followed.option(ZAVO_OPTION_HEIGHT), 0x0102);
  EXPECT_EQ(followed.option(ZAVO_OPTION_LOOP_COUNT), 0x0203);
}

}  // namespace
}  // namespace zavo::test
