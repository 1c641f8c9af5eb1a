/*
 * Appends pieces of very uneven sizes, then two that must be refused, and checks that the accepted
 * bytes are intact.
 */
#include "convert/output_buffer.h"

#include <gtest/gtest.h>

#include <numeric>

#include "support/bytes.h"

namespace zavo::test {
namespace {

TEST(OutputBuffer, KeepsItsBytesThroughGrowthAndThroughSizesBeyondAnInt32) {
  OutputBuffer buffer;
  Bytes expected;
  for (const size_t count : {0, 1536, 1, 100'000, 33}) {
    Bytes piece(count);
    std::iota(piece.begin(), piece.end(), static_cast<uint8_t>(count));
    ASSERT_TRUE(buffer.append(piece.data(), count));
    append(expected, piece);
  }
  // The first count passes the limit by one. The second makes size + count wrap to 0, which a
  // check on the plain sum would accept.
  for (const size_t count : {OutputBuffer::kMaxSize - buffer.size() + 1, SIZE_MAX - buffer.size() + 1}) {
    EXPECT_FALSE(buffer.append(expected.data(), count));
  }
  EXPECT_TRUE(Bytes(buffer.data(), buffer.data() + buffer.size()) == expected);
}

}  // namespace
}  // namespace zavo::test
