// A program of its own, so that its threads make the process's very first calls into the library.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "convert/converters.h"
#include "support/corpus.h"

namespace zavo::test {
namespace {

// Eight threads decode one file and run each conversion at the same time, and their images must
// equal those of a later run on one thread. Until the threads start, the main thread only reads
// files, so it does not take the first library call from them.
TEST(FirstCallThreads, DecodeAndConvertSideBySide) {
  constexpr int kThreads = 8;
  const CorpusCase animation = corpus_case("files/alpha.zerf");
  const Bytes file = animation.read();
  const Bytes masked = read_data_file("files/mask-standing.zerf");
  const Bytes zolk = read_data_file("files/odd.zolk");

  const std::function<Conversion()> conversions[] = {
      [&] { return to_picture(file, pic_options(ZAVO_PIC_JPEG)); },
      [&] { return to_picture(masked, pic_options(ZAVO_PIC_APNG)); },
      [&] { return to_picture(masked, pic_options(ZAVO_PIC_GIF, ZAVO_GIF_PALETTE_PER_FRAME)); },
      [&] { return to_picture(masked, pic_options(ZAVO_PIC_GIF, ZAVO_GIF_PALETTE_GLOBAL)); },
      [&] { return to_png_sequence(masked); },
      [&] { return zolk_to_jpeg(zolk, -1); },
  };
  constexpr int kConversions = std::size(conversions);
  // Each thread writes only its own row, and the rows are read after the join, so no lock is
  // needed.
  Conversion results[kThreads][kConversions];

  std::latch start(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      // Holds each thread until all eight are here, so that the first calls overlap instead of
      // following thread start-up.
      start.arrive_and_wait();
      EXPECT_EQ(summarize(decode_all(file)), animation.summaries());
      for (int i = 0; i < kConversions; ++i) results[thread][i] = conversions[i]();
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int i = 0; i < kConversions; ++i) {
    // The reference run has to come after the join, or the main thread would make the first calls.
    const Conversion alone = conversions[i]();
    ASSERT_EQ(alone.code, ZAVO_OK);
    for (const auto& result : results) EXPECT_TRUE(result[i].images == alone.images) << "conversion " << i;
  }
}

}  // namespace
}  // namespace zavo::test
