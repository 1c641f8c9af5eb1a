// The fuzz targets abort on a broken promise, and the sanitizer builds watch for the rest.
#include <gtest/gtest.h>

#include "support/corpus.h"
#include "targets.h"

namespace zavo::test {
namespace {

TEST(FuzzReplay, EveryTargetSurvivesEveryBrokenFile) {
  for (const CorpusCase& broken : corpus_cases("broken/", "")) {
    for (const auto target : {fuzz::decoder, fuzz::converters, fuzz::zolk, fuzz::stream}) {
      target(broken.read());
    }
  }
}

}  // namespace
}  // namespace zavo::test
