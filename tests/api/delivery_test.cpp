#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/corpus.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

constexpr std::string_view kAnimation = "files/alpha-420.zerf";

TEST(Delivery, WithoutACallbackHandsOutTheLastFrame) {
  const CorpusCase animation = corpus_case(kAnimation);
  HostDecoder decoder(ZAVO_FORMAT_RGBA, Delivery::kOutParameter);
  EXPECT_EQ(decoder.feed(animation.read()), ZAVO_OK);
  EXPECT_EQ(decoder.summaries(), std::vector{animation.summaries().back()});

  ZavoFrame stale;
  ZavoFrame* out = &stale;
  EXPECT_EQ(zavo_dec_decode_buffer_4(decoder.handle(), nullptr, 0, 0, &out, nullptr), 0);
  EXPECT_EQ(out, nullptr);
}

TEST(Delivery, SingleImageFileGivesAllItsRecordsInOneCall) {
  ZerfFile file = load_zerf(kAnimation);
  file.single_image = true;
  HostDecoder decoder;
  EXPECT_EQ(decoder.feed(file.build(), ZAVO_FLAG_ONE_FRAME), ZAVO_OK);
  EXPECT_EQ(decoder.summaries(), corpus_case(kAnimation).summaries());
  EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAME_COUNT), 1);
  EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAMES_PARSED), 1);
}

TEST(Delivery, RefusesFormatsThatItCannotFill) {
  for (const char* name : {"files/still-v1.zerf", "files/grid.zerf"}) {
    for (const int format : {1, 2, 5, -1}) {
      SCOPED_TRACE(testing::Message() << name << " in format " << format);
      const bool recorded = format != 1 && format != 2;
      HostDecoder decoder(format);
      EXPECT_EQ(decoder.feed(read_data_file(name), ZAVO_FLAG_PARSE_ONLY), ZAVO_OK);
      EXPECT_EQ(decoder.feed(), recorded ? ZAVO_ERR_NO_MEMORY : ZAVO_ERR_OTHER);
      EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAME_COUNT), recorded ? ZAVO_ERR_NO_MEMORY : 1);
    }
  }
}

TEST(Delivery, RefusesAPictureWithoutPixels) {
  const Bytes picture = load_zerf("files/still-v1.zerf").records[0].video;
  for (const bool tiled : {false, true}) {
    for (const auto& [width, height] : {std::pair{0, 100}, {100, 0}}) {
      ZerfFile file{.width = width, .height = height, .records = {{.video = picture}}};
      if (tiled) file.add_tile_grid(160, 120, 1);
      HostDecoder decoder;
      EXPECT_EQ(decoder.feed(file.build(), ZAVO_FLAG_PARSE_ONLY), ZAVO_OK);
      EXPECT_EQ(decoder.feed(), ZAVO_ERR_INVALID_DATA);
      EXPECT_TRUE(decoder.frames.empty());
    }
  }
}

TEST(Delivery, RewindDropsARefusedFrame) {
  for (const std::string_view name : {kAnimation, std::string_view("files/grid-exact.zerf")}) {
    HostDecoder decoder;
    decoder.on_frame = [&](ZavoFrame&) { return decoder.frames.size() == 2; };
    ASSERT_EQ(decoder.feed(read_data_file(name)), ZAVO_ERR_OTHER);
    decoder.on_frame = nullptr;
    decoder.frames.clear();
    decoder.rewind();
    EXPECT_EQ(decoder.feed(), ZAVO_OK);
    EXPECT_EQ(decoder.summaries(), corpus_case(name).summaries());
  }
}

TEST(Delivery, RewindInsideTheCallbackEndsTheCall) {
  const CorpusCase animation = corpus_case(kAnimation);
  for (const int result : {0, 1}) {
    HostDecoder decoder;
    decoder.on_frame = [&](ZavoFrame&) {
      if (decoder.frames.size() != 3) return 0;
      decoder.rewind();
      return result;
    };
    EXPECT_EQ(decoder.feed(animation.read()), result == 0 ? ZAVO_OK : ZAVO_ERR_OTHER);
    EXPECT_EQ(decoder.frames.size(), 3u);
    decoder.on_frame = nullptr;
    decoder.frames.clear();
    EXPECT_EQ(decoder.feed(), ZAVO_OK);
    EXPECT_EQ(decoder.summaries(), animation.summaries());
  }
}

// `good` sound records, then one with `damage` written over its first byte or over its first length field.
Bytes damaged_after(std::string_view name, size_t good, const Bytes& damage, bool over_length) {
  ZerfFile file = load_zerf(name);
  const ZerfRecord damaged = file.records[good];
  file.frame_count = good + 1;
  file.records.resize(good);
  const size_t start = file.build().size();
  file.records.push_back(damaged);
  Bytes bytes = file.build();
  const size_t first_length = damaged.prefix.size() + 2 + 1;  // behind the delay and the disposal
  std::ranges::copy(damage, bytes.begin() + start + (over_length ? first_length : 0));
  return bytes;
}

enum class Feeding { kWhole, kByteByByte, kInRandomPieces };

// Where a host cuts the file; the last piece ends at its end.
std::vector<size_t> piece_ends(size_t size, Feeding feeding) {
  std::mt19937 dice(static_cast<uint32_t>(size));
  const auto next = [&] { return feeding == Feeding::kByteByByte ? 1 : dice() % 600 + 1; };
  std::vector<size_t> ends;
  for (size_t end = 1; feeding != Feeding::kWhole && end < size; end += next()) ends.push_back(end);
  ends.push_back(size);
  return ends;
}

// What the host receives must not depend on where it cut the file: the frames before the damage, as if the
// file ended there. Every call that finds the damage fails, and the code is not recorded.
TEST(Delivery, FramesBeforeADamagedRecordComeOutHoweverTheFileIsCut) {
  const Bytes overlong = {0x80, 0, 0, 0};
  const struct {
    const char* about;
    const char* name;
    size_t good;
    Bytes damage;
    bool over_length;
  } cases[] = {
      {"record type 1", "files/animation.zerf", 3, {1}, false},
      {"video length of 2^31", "files/animation.zerf", 3, overlong, true},
      {"alpha length of 2^31", "files/alpha.zerf", 3, overlong, true},
      {"tile length of 2^32 - 1", "files/grid-exact.zerf", 2, {0xFF, 0xFF, 0xFF, 0xFF}, true},
  };
  const std::pair<Feeding, const char*> feedings[] = {{Feeding::kWhole, "whole"},
                                                      {Feeding::kByteByByte, "byte by byte"},
                                                      {Feeding::kInRandomPieces, "in pieces"}};
  for (const auto& c : cases) {
    const Bytes file = damaged_after(c.name, c.good, c.damage, c.over_length);
    const std::vector<FrameSummary> expected = corpus_case(c.name).summaries();
    for (const auto& [feeding, way] : feedings) {
      for (const int flags : {0, int{ZAVO_FLAG_ONE_FRAME}}) {
        SCOPED_TRACE(testing::Message() << c.about << ", fed " << way << ", flags " << flags);
        HostDecoder decoder;
        size_t fed = 0;
        int code = ZAVO_OK;
        for (const size_t end : piece_ends(file.size(), feeding)) {
          code = decoder.feed({&file[fed], end - fed}, flags);
          ASSERT_TRUE(code == ZAVO_OK || code == ZAVO_ERR_OTHER) << code;
          fed = end;
        }
        for (size_t i = 0; i < c.good; ++i) EXPECT_EQ(decoder.feed({}, flags), ZAVO_ERR_OTHER);
        EXPECT_EQ(code, ZAVO_ERR_OTHER);
        EXPECT_EQ(decoder.summaries(), std::vector(expected.begin(), expected.begin() + c.good));
        EXPECT_EQ(decoder.option(ZAVO_OPTION_FRAMES_PARSED), c.good);
      }
    }
  }
}

// A record holds one picture. Were a second decoded with it, it would come out in the next record's place,
// and with reordering every later frame one place late. Calling on fails that record again.
TEST(Delivery, ARecordThatStartsASecondPictureFails) {
  constexpr std::string_view kReordered = "streams/b.zerf";  // an IDR picture, then groups of eight
  const ZerfFile sound = load_zerf(kReordered);
  const std::vector<FrameSummary> expected = corpus_case(kReordered).summaries();
  struct Case {
    const char* about;
    size_t bad;
    size_t other;  // whose payload goes behind the bad record's; unless it is the bad one, it is left out
  };
  // A picture twice is a duplicate POC, unless it is an IDR picture: the second copy starts anew.
  const Case cases[] = {{"a picture of the pyramid twice", 5, 5},
                        {"the IDR picture twice", 0, 0},
                        {"the next record's too", 5, 6}};
  for (const auto& [about, bad, other] : cases) {
    SCOPED_TRACE(about);
    ZerfFile file = sound;
    append(file.records[bad].video, sound.records[other].video);
    if (other != bad) file.records.erase(file.records.begin() + static_cast<ptrdiff_t>(other));
    HostDecoder decoder;
    EXPECT_EQ(decoder.feed(file.build()), ZAVO_ERR_INVALID_DATA);
    EXPECT_EQ(decoder.feed(), ZAVO_ERR_INVALID_DATA);
    EXPECT_EQ(decoder.summaries(),
              std::vector(expected.begin(), expected.begin() + static_cast<ptrdiff_t>(bad)));
  }
}

}  // namespace
}  // namespace zavo::test
