/*
 * Checks which alpha payloads the decoder accepts, and that a frame with a bad one is held back.
 * The first test builds small JBIG masks with one property changed at a time and puts each into
 * the same still image. The second damages the third record of real files and compares what still
 * comes out.
 */
#include <gtest/gtest.h>

#include "support/corpus.h"
#include "support/zerf_builder.h"

namespace zavo::test {
namespace {

constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 120;

// A JBIG image (T.82) of one stripe without coded data, which is valid and stands for some fixed pixels.
struct Mask {
  Bytes build() const {
    constexpr uint8_t kEscape = 0xFF, kEndOfStripe = 0x02, kNewLength = 0x05, kVariableLength = 0x20;
    // The header holds the number of the highest layer, not their count: 20 layers give 19, and
    // 256 give 255, the most that fits in the byte.
    Bytes bytes = {first_layer, static_cast<uint8_t>(layers - 1), planes, 0};
    for (const uint32_t field : {width, declared_height, kHeight}) append_big_endian(bytes, field, 4);
    append(bytes, Bytes{0, 0, 0, kVariableLength});
    if (final_height) {
      append(bytes, Bytes{kEscape, kNewLength});
      append_big_endian(bytes, *final_height, 4);
    }
    // Each plane of each layer needs its own end marker. Two layers of one plane take two, so one
    // missing stripe leaves a single marker.
    for (int i = missing_stripes; i < planes * layers; ++i) append(bytes, Bytes{kEscape, kEndOfStripe});
    return bytes;
  }

  uint32_t width = kWidth;
  uint32_t declared_height = kHeight;
  // Empty writes no new length, whereas 0 writes one that says 0.
  std::optional<uint32_t> final_height = {};
  uint8_t planes = 1;
  uint8_t first_layer = 0;
  int layers = 1;
  int missing_stripes = 0;
};

TEST(Alpha, MaskMustBeWholeOfTheRightSizeAndModestInMemory) {
  // Rounded down, so this height still fits the pixel limit at `kWidth`, and one more row exceeds
  // it. The limit applies to the declared height, even if a new length lowers it later.
  constexpr uint32_t kTallest = ZAVO_MAX_PIXELS / kWidth;
  const struct {
    const char* about;
    Mask mask;
    bool accepted;
  } cases[] = {
      {"plain", {}, true},
      {"many planes", {.planes = 255}, true},
      {"many layers", {.layers = 20}, true},
      {"lowered to the right height", {.declared_height = kTallest, .final_height = kHeight}, true},
      {"too many pixels", {.declared_height = kTallest + 1, .final_height = kHeight}, false},
      {"too many pixels in all planes",
       {.declared_height = kTallest, .final_height = kHeight, .planes = 2},
       false},
      {"too many coder states", {.planes = 255, .layers = 20}, false},
      {"lowered too far", {.final_height = kHeight - 2}, false},
      {"lowered to nothing", {.final_height = 0}, false},
      {"raised", {.declared_height = kHeight - 2, .final_height = kHeight}, false},
      {"width 0", {.width = 0}, false},
      {"height 0", {.declared_height = 0}, false},
      {"no planes", {.planes = 0}, false},
      {"more layers than bits in a size", {.layers = 256}, false},
      {"continues another image", {.first_layer = 1, .layers = 2}, false},
      {"lacks its last stripe", {.layers = 2, .missing_stripes = 1}, false},
  };
  ZerfFile file = load_zerf("files/still-v1.zerf");
  file.alpha_kind = ZAVO_ALPHA_MASK;
  for (const auto& c : cases) {
    file.records[0].alpha = c.mask.build();
    // A new decoder for each case keeps an earlier failure from deciding a later result.
    EXPECT_EQ(HostDecoder().feed(file.build()), c.accepted ? ZAVO_OK : ZAVO_ERR_INVALID_DATA) << c.about;
  }
}

TEST(Alpha, FrameWithABrokenPayloadIsNeverDelivered) {
  for (const char* name : {"files/mask.zerf", "files/alpha.zerf"}) {
    ZerfFile file = load_zerf(name);
    // Only the alpha is cut. The record's video stays whole, yet its frame must not appear, and
    // the two frames before it must.
    file.records[2].alpha.resize(3);
    HostDecoder decoder;
    EXPECT_EQ(decoder.feed(file.build()), ZAVO_ERR_INVALID_DATA);
    EXPECT_EQ(decoder.feed(), ZAVO_ERR_INVALID_DATA);
    const auto sound = corpus_case(name).summaries();
    EXPECT_EQ(decoder.summaries(), std::vector(sound.begin(), sound.begin() + 2)) << name;
  }
}

}  // namespace
}  // namespace zavo::test
