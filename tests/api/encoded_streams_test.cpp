// Streams from real encoders, each cut down to the least that showed a fault. The truth about each picture is
// the MD5 picture hash that its encoder wrote into it (D.3.19), or, for a stream that breaks the standard,
// that it is refused. tests/data/README.md says how each was made.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "support/corpus.h"
#include "support/md5.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

constexpr int kPrefixSei = 39, kSuffixSei = 40, kFirstNonVcl = 32, kVps = 32, kSps = 33, kPps = 34, kAud = 35;
constexpr int kDecodedPictureHash = 132;

int nal_type(ByteView unit) { return unit[0] >> 1 & 63; }

// NAL units without their start codes, nor the zero bytes before the next.
std::vector<Bytes> nal_units(ByteView stream) {
  std::vector<size_t> starts;
  for (size_t at = 0; at + 3 <= stream.size(); ++at) {
    if (stream[at] == 0 && stream[at + 1] == 0 && stream[at + 2] == 1) starts.push_back(at += 2);
  }
  std::vector<Bytes> units;
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] - 2 : stream.size();
    Bytes& unit = units.emplace_back(stream.begin() + starts[i] + 1, stream.begin() + end);
    while (!unit.empty() && unit.back() == 0) unit.pop_back();
  }
  return units;
}

// A new access unit starts with parameter sets, a prefix SEI or the first slice of a picture (7.4.2.4.4).
std::vector<std::vector<Bytes>> access_units(const std::vector<Bytes>& units) {
  std::vector<std::vector<Bytes>> result(1);
  bool has_slice = false;
  for (const Bytes& unit : units) {
    const int type = nal_type(unit);
    const bool starts_picture = type < kFirstNonVcl && unit[2] & 0x80;
    const bool before_picture =
        type == kVps || type == kSps || type == kPps || type == kAud || type == kPrefixSei;
    if (has_slice && (starts_picture || before_picture)) {
      result.emplace_back();
      has_slice = false;
    }
    has_slice |= type < kFirstNonVcl;
    result.back().push_back(unit);
  }
  return result;
}

Bytes unescaped(const Bytes& unit) {
  Bytes out;
  for (size_t i = 0; i < unit.size(); ++i) {
    if (i >= 2 && unit[i] == 3 && unit[i - 1] == 0 && unit[i - 2] == 0) continue;
    out.push_back(unit[i]);
  }
  return out;
}

// The hexadecimal MD5 digests of the picture's planes, from its suffix SEI; empty without one.
std::vector<std::string> stated_digests(const std::vector<Bytes>& access_unit) {
  for (const Bytes& escaped : access_unit) {
    const Bytes unit = unescaped(escaped);
    if (nal_type(unit) != kSuffixSei || unit.size() < 5 || unit[2] != kDecodedPictureHash || unit[4] != 0) {
      continue;
    }
    std::vector<std::string> digests;
    for (size_t at = 5; at + 16 <= unit.size() && digests.size() < 3; at += 16) {
      static constexpr char kHex[] = "0123456789abcdef";
      std::string digest;
      for (size_t i = at; i < at + 16; ++i) digest += {kHex[unit[i] >> 4], kHex[unit[i] & 15]};
      digests.push_back(digest);
    }
    return digests;
  }
  return {};
}

Bytes annex_b(const std::vector<Bytes>& units) {
  Bytes out;
  for (const Bytes& unit : units) {
    append(out, std::vector<uint8_t>{0, 0, 0, 1});
    append(out, unit);
  }
  return out;
}

struct EncodedStream {
  const char* file;
  int width;
  int height;
  int planes;
  int error = ZAVO_OK;  // of a stream that the standard does not allow
};

// The file's name with '_' for punctuation, which suits testing::PrintToStringParamName.
std::ostream& operator<<(std::ostream& out, const EncodedStream& stream) {
  for (const char* c = stream.file; *c; ++c) out << (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
  return out;
}

class EncodedStreams : public testing::TestWithParam<EncodedStream> {};

// Each access unit goes into a frame record of its own, so each frame must match the hash of its record.
TEST_P(EncodedStreams, GiveTheirEncodersPictureHashesOrAreRefused) {
  const EncodedStream& stream = GetParam();
  const std::vector<std::vector<Bytes>> pictures = access_units(nal_units(read_data_file(stream.file)));
  std::vector<Bytes> payloads;
  for (const auto& picture : pictures) payloads.push_back(annex_b(picture));

  HostDecoder decoder(ZAVO_FORMAT_YUV420);
  const int code = decoder.feed(wrap_in_zerf(stream.width, stream.height, payloads));
  if (stream.error != ZAVO_OK) {
    EXPECT_EQ(code, stream.error);
    EXPECT_TRUE(decoder.frames.empty());
    return;
  }
  ASSERT_EQ(code, ZAVO_OK);
  ASSERT_EQ(decoder.frames.size(), pictures.size());
  const size_t luma = size_t{1} * stream.width * stream.height, chroma = luma / 4;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Bytes& pixels = decoder.frames[i].pixels;
    const std::vector<std::string> wanted = stated_digests(pictures[i]);
    ASSERT_EQ(wanted.size(), static_cast<size_t>(stream.planes)) << "picture " << i;
    for (int plane = 0; plane < stream.planes; ++plane) {
      const size_t at = plane == 0 ? 0 : luma + (plane - 1) * chroma;
      EXPECT_EQ(md5_hex(ByteView(pixels).subspan(at, plane == 0 ? luma : chroma)), wanted[plane])
          << "picture " << i << ", plane " << plane;
    }
  }
}

const EncodedStream kStreams[] = {
    // Its first slice segment ends after the first tile, with coded data of the later tiles behind it.
    {"encoded/kvazaar-tiles-segment-ends-early.265", 128, 248, 3, ZAVO_ERR_INVALID_DATA},
    // The CRA picture that starts it keeps pictures for later ones, which are missing and ignored (8.3.2).
    {"encoded/x265-starts-at-cra.265", 128, 64, 3},
    // A CRA picture and the one after it come again behind an end of sequence, then behind an end of
    // bitstream. Each end lies behind a picture that leaves at once and still holds the CRA picture as a
    // reference: unless the end starts a new sequence, the CRA picture's POC is taken (8.3.1).
    {"encoded/x265-same-cra-after-end-of-sequence.265", 128, 64, 3},
    // A slice for each tile: its second picture has 72 P slices, each with lists of its own.
    {"encoded/kvazaar-72-tile-slices.265", 576, 512, 3},
};

INSTANTIATE_TEST_SUITE_P(, EncodedStreams, testing::ValuesIn(kStreams), testing::PrintToStringParamName());

}  // namespace
}  // namespace zavo::test
