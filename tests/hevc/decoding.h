// Runs written streams through the stream decoder and holds the result against the model.
#pragma once

#include <gtest/gtest.h>

#include "codec/stream_decoder.h"
#include "hevc/writer/stream_writer.h"

namespace zavo::test::h265 {

class Decoder {
 public:
  Decoder();

  // Decodes into `pixels`, expecting a picture of the size of `like`.
  int decode(ByteView payload, const CodedPicture& like, Conversion conversion = Conversion::kPlanar);
  int decode(const CodedPicture& picture) { return decode(picture.payload(), picture); }

  testing::AssertionResult gives(ByteView payload, const CodedPicture& expected);
  testing::AssertionResult gives(const CodedPicture& picture) { return gives(picture.payload(), picture); }

  // Names the first sample of `pixels` that differs.
  testing::AssertionResult holds(const CodedPicture& expected) const;

  StreamDecoderHandle handle;
  Bytes pixels;
};

// Feeds one payload for each picture, then drains. The pictures with these POCs must come out, and no others.
testing::AssertionResult decodes_to(const StreamWriter& stream, const std::vector<int>& pocs);

// Every picture must come out, in the order of the stream.
testing::AssertionResult decodes_exactly(const StreamWriter& stream);

// The code of the first payload that gives no picture, or kStreamOk.
int first_failure(const StreamWriter& stream);

}  // namespace zavo::test::h265
