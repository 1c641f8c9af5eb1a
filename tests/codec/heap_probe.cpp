#include "codec/heap_probe.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<bool> probing = false;
std::atomic<int> successes_left = 0;  // negative once the failure has happened
std::atomic<int> live_blocks = 0;

bool fails_now() { return probing && successes_left-- == 0; }

void* counted(void* block) {
  if (probing && block) ++live_blocks;
  return block;
}

}  // namespace

// The linker's --wrap dictates these names.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);

void* __wrap_malloc(size_t size) { return fails_now() ? nullptr : counted(__real_malloc(size)); }

void* __wrap_calloc(size_t count, size_t size) {
  return fails_now() ? nullptr : counted(__real_calloc(count, size));
}

void* __wrap_realloc(void* block, size_t size) {
  if (!block) return __wrap_malloc(size);
  return fails_now() ? nullptr : __real_realloc(block, size);
}

void __wrap_free(void* block) {
  if (probing && block) --live_blocks;
  __real_free(block);
}
}
// NOLINTEND(bugprone-reserved-identifier)

namespace zavo::test {

void for_each_failing_allocation(const std::function<bool()>& scenario) {
  ASSERT_TRUE(scenario());  // what is made once for the whole process is no leak
  for (int successes = 0;; ++successes) {
    successes_left = successes;
    live_blocks = 0;
    probing = true;
    const bool succeeded = scenario();
    probing = false;

    const bool one_failed = successes_left < 0;
    ASSERT_NE(succeeded, one_failed) << "allocation " << successes;
    ASSERT_EQ(live_blocks, 0) << "allocation " << successes;
    if (!one_failed) {
      ASSERT_GT(successes, 0) << "the probe saw no allocation";
      return;
    }
  }
}

}  // namespace zavo::test
