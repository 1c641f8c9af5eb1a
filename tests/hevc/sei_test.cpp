/*
 * Checks that SEI messages, whether well formed, wrong, cut short or oversized, leave the decoded
 * picture unchanged. Each message is sent as prefix and suffix units around the parameter sets and
 * both slices of one picture, to a new decoder each time.
 */
#include "hevc/decoding.h"

namespace zavo::test::h265 {
namespace {

Bytes endless_id_list() {
  BitWriter w;
  w.u(8, 129);
  w.u(8, 9);
  w.u(6, 0);
  // The body takes 6 + 63 + 1 = 70 bits and fits the nine bytes declared, yet it announces
  // 4294967295 ids and holds one.
  w.ue(0xFFFFFFFE);
  w.ue(0);
  return w.finish();
}

TEST(Sei, NoMessageDisturbsThePictures) {
  const std::pair<const char*, Bytes> messages[] = {
      {"picture timing", {1, 1, 0x94, 0x80}},
      {"active parameter sets, then timing under an absent SPS", {129, 2, 0x02, 0x60, 1, 1, 0x94, 0x80}},
      {"frame packing", {45, 6, 0x81, 0x81, 0, 0, 0, 0x02, 0x80}},
      {"a wrong picture hash", join({{132, 49, 0}, Bytes(48, 0x55), {0x80}})},
      {"an unknown type", {0xFF, 0xFF, 5, 2, 0, 0, 0x80}},
      {"a message cut short", {132, 49, 0, 1}},
      {"no message", {}},
      {"four billion SPS ids", endless_id_list()},
      {"a size whose bits overflow", join({{5}, Bytes(1100000, 0xFF), {1, 0x80}})},
  };
  StreamWriter stream;
  const CodedPicture& picture = stream.add({}, noise(), {{}, {.start = 5}});
  for (const auto& [name, message] : messages) {
    const Bytes prefix = nal_unit(kPrefixSei, message);
    const Bytes suffix = nal_unit(kSuffixSei, message);
    const Bytes payload = join({prefix, picture.parameter_sets, prefix, picture.segments[0], suffix, prefix,
                                picture.segments[1], suffix});
    EXPECT_TRUE(Decoder().gives(payload, picture)) << name;
  }
}

}  // namespace
}  // namespace zavo::test::h265
