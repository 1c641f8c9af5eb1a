#include "codec/bit_reader.h"

#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <vector>

namespace zavo {
namespace {

// A reader over a text of '0' and '1', in a block with no more than the promised padding.
struct Stream {
  explicit Stream(const std::string& text, int skipped = 0)
      : bytes((text.size() + 7) / 8 + kBitReaderPadding) {
    for (size_t i = 0; i < text.size(); ++i) bytes[i / 8] |= (text[i] - '0') << (7 - i % 8);
    EXPECT_EQ(hevc_bitreader_init(bits, bytes.data(), bytes.size() - kBitReaderPadding), 0);
    hevc_bitreader_skip(bits, skipped);
  }

  std::vector<uint8_t> bytes;
  BitReader bits;
};

std::string binary(uint32_t value, int length) {
  return std::bitset<32>(value).to_string().substr(32 - length);
}

std::string exp_golomb(uint32_t code_num) {
  const int length = std::bit_width(code_num + 1);
  return std::string(length - 1, '0') + binary(code_num + 1, length);
}

std::string ones(int count) { return std::string(count, '1'); }

TEST(BitReader, ReadsEveryWidthAtEveryOffset) {
  constexpr uint64_t kPattern = 0xB5C3A697;
  for (int offset = 0; offset < 8; ++offset) {
    for (int width = 0; width <= 32; ++width) {
      Stream s(ones(offset) + binary(kPattern, 32) + ones(8), offset);
      EXPECT_EQ(hevc_bitreader_read_long(s.bits, width), kPattern >> (32 - width));
      EXPECT_EQ(s.bits.index, static_cast<uint32_t>(offset + width));
    }
  }
}

TEST(BitReader, ReadsExpGolombCodesOfEveryLengthAtEveryOffset) {
  for (int offset = 0; offset < 8; ++offset) {
    for (int zeros = 0; zeros < 32; ++zeros) {
      const uint32_t first = (1u << zeros) - 1;
      for (const uint32_t code : {first, first + first / 3, 2 * first}) {
        SCOPED_TRACE(testing::Message() << code << " at offset " << offset);
        const std::string text = ones(offset) + exp_golomb(code);
        const Stream s(text + ones(8), offset);
        BitReader long_form = s.bits, short_form = s.bits, signed_form = s.bits;
        const int64_t magnitude = (int64_t{code} + 1) / 2;
        EXPECT_EQ(hevc_bitreader_read_ue_long(long_form), code);
        EXPECT_EQ(hevc_bitreader_read_ue(short_form), zeros < 16 ? static_cast<int32_t>(code) : -1);
        EXPECT_EQ(hevc_bitreader_read_se(signed_form), code % 2 ? magnitude : -magnitude);
        for (const BitReader& bits : {long_form, short_form, signed_form}) EXPECT_EQ(bits.index, text.size());
      }
    }
  }
}

TEST(BitReader, SeesZerosPastTheEndAndStopsThere) {
  for (const int size : {0, 8}) {
    Stream s(ones(size), size);
    EXPECT_EQ(hevc_bitreader_bits_left(s.bits), 0);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(hevc_bitreader_read_bit(s.bits));
    EXPECT_EQ(hevc_bitreader_read_long(s.bits, 32), 0u);
    EXPECT_EQ(hevc_bitreader_read_ue_long(s.bits), UINT32_MAX);
    EXPECT_EQ(hevc_bitreader_read_ue(s.bits), -1);
    hevc_bitreader_skip(s.bits, UINT64_MAX);
    EXPECT_EQ(hevc_bitreader_bits_left(s.bits), -8);
  }
}

TEST(BitReader, RefusesImpossibleData) {
  Stream s(ones(8));
  EXPECT_EQ(hevc_bitreader_init(s.bits, nullptr, 1), kErrInvalidData);
  EXPECT_EQ(hevc_bitreader_init(s.bits, s.bytes.data(), -1), kErrInvalidData);
  EXPECT_EQ(hevc_bitreader_init(s.bits, s.bytes.data(), 0x0FFFFFFF), kErrInvalidData);
  EXPECT_EQ(hevc_bitreader_bits_left(s.bits), 0);
}

}  // namespace
}  // namespace zavo
