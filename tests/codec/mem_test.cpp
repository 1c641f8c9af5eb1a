#include "codec/mem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "codec/heap_probe.h"

namespace zavo {
namespace {

TEST(Mem, BlocksAreAlignedAndZeroedOnRequest) {
  for (uint32_t size = 0; size < 100; ++size) {
    auto dirty = mem_alloc_array<uint8_t>(size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(dirty.get()) % 16, 0u);
    std::fill_n(dirty.get(), size, 0xFF);
    dirty.reset();
    const auto clean = mem_allocz_array<uint8_t>(size);
    ASSERT_TRUE(clean);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(clean.get()) % 16, 0u);
    EXPECT_TRUE(std::all_of(clean.get(), clean.get() + size, std::logical_not()));
  }
}

TEST(Mem, OversizedRequestsAreRefusedAndNeverWrap) {
  const auto block = mem_alloc_array<uint8_t>(8);
  for (const uint64_t size : {uint64_t{2147483616}, (uint64_t{1} << 32) + 8, UINT64_MAX}) {
    EXPECT_FALSE(mem_alloc(size));
    EXPECT_FALSE(mem_allocz(size));
    EXPECT_FALSE(mem_realloc(block.get(), size));
  }
  EXPECT_FALSE(mem_alloc_array<uint64_t>((1 << 29) + 1));
  EXPECT_FALSE(mem_realloc_array(block.get(), 536870911, 4));
  EXPECT_FALSE(mem_realloc_array(block.get(), 1, 0));

  for (const size_t count : {size_t{65536}, SIZE_MAX / 65536 + 1}) {
    void* array = mem_alloc(8);
    EXPECT_EQ(mem_reallocp_array(&array, count, 65536), kErrNoMemory);
    EXPECT_FALSE(array);
  }
}

TEST(Mem, ResizingKeepsTheContentsOrReleasesTheBlock) {
  test::for_each_failing_allocation([] {
    char* text = nullptr;
    if (mem_reallocp_array(&text, 5, 1) < 0) return false;
    std::memcpy(text, "kept", 5);
    if (mem_reallocp_array(&text, 100000, 4) < 0) return false;
    EXPECT_STREQ(text, "kept");
    mem_free(text);
    return true;
  });
}

TEST(Mem, ScratchBlockGrowsWithRoomToSpare) {
  const struct {
    uint64_t minimum;
    bool replaced;
    size_t capacity;
  } steps[] = {{1000, true, 1094}, {1093, false, 1094}, {1094, true, 1194}, {UINT64_MAX, true, 0}};
  uint8_t* block = nullptr;
  size_t capacity = 0;
  for (const auto& step : steps) {
    EXPECT_EQ(mem_fast_alloc(&block, &capacity, step.minimum), step.replaced);
    EXPECT_EQ(capacity, step.capacity);
  }
  EXPECT_FALSE(block);
}

#ifdef _WIN32
constexpr const char* kSilence = "^$";
#else
constexpr const char* kSilence = "^(qemu: .*)?$";  // the emulator of scripts/run32 reports the signal
#endif

TEST(MemDeathTest, OverwrittenOffsetByteEndsTheProcess) {
  for (const uint8_t offset : {0, 17}) {
    uint8_t* volatile block = static_cast<uint8_t*>(mem_alloc(8));
    const uint8_t intact = std::exchange(block[-1], offset);
    EXPECT_DEATH(mem_free(block), kSilence);
    block[-1] = intact;
    mem_free(block);
  }
}

}  // namespace
}  // namespace zavo
