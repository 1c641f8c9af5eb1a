#include "codec/buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "codec/buffer_pool.h"
#include "codec/heap_probe.h"
#include "codec/mem.h"

namespace zavo {
namespace {

constexpr int kBlockSize = 64;

std::atomic<int> blocks_made, blocks_freed;

BufferRef* counting_alloc(int size) {
  ++blocks_made;
  const auto release = [](void* counter, uint8_t* data) {
    ++*static_cast<std::atomic<int>*>(counter);
    mem_free(data);
  };
  return buffer_create(static_cast<uint8_t*>(mem_alloc(size)), size, release, &blocks_freed, 0);
}

class Buffers : public testing::Test {
 protected:
  Buffers() { blocks_made = blocks_freed = 0; }

  BufferHandle get() { return BufferHandle(buffer_pool_get(pool_.get())); }

  BufferPoolHandle pool_{buffer_pool_init(kBlockSize, counting_alloc)};
};

TEST_F(Buffers, TheLastReferenceReleasesTheBlock) {
  BufferRef* first = counting_alloc(kBlockSize);
  BufferRef* second = buffer_ref(first);
  EXPECT_EQ(second->data, first->data);
  EXPECT_EQ(second->size, kBlockSize);
  buffer_unref(&first);
  buffer_unref(&first);
  buffer_unref(nullptr);
  EXPECT_EQ(blocks_freed, 0);
  buffer_unref(&second);
  EXPECT_EQ(blocks_freed, 1);
}

TEST_F(Buffers, PoolReusesTheBlockReturnedLast) {
  BufferHandle a = get(), b = get(), c = get();
  const uint8_t *a_data = a->data, *b_data = b->data;
  a.reset();
  b.reset();
  b = get();
  a = get();
  EXPECT_EQ(b->data, b_data);
  EXPECT_EQ(a->data, a_data);
  EXPECT_EQ(a->size, kBlockSize);
  EXPECT_EQ(blocks_made, 3);
}

TEST_F(Buffers, PoolOutlivesItsOwner) {
  BufferHandle out = get();
  get().reset();
  pool_.reset();
  std::fill_n(out->data, kBlockSize, 1);
  EXPECT_EQ(blocks_freed, 0);
  out.reset();
  EXPECT_EQ(blocks_freed, 2);
}

TEST_F(Buffers, PoolStaysUsableAfterAFailedAllocation) {
  test::for_each_failing_allocation([] {
    const BufferPoolHandle pool(buffer_pool_init(kBlockSize, nullptr));
    if (!pool) return false;
    int served = 0;
    for (int i = 0; i < 3; ++i) served += BufferHandle(buffer_pool_get(pool.get())) != nullptr;
    EXPECT_GE(served, 2);
    return served == 3;
  });
}

using BufferThreads = Buffers;

TEST_F(BufferThreads, NoBlockIsHandedOutTwiceOrLost) {
  const BufferHandle shared = get();
  std::vector<std::thread> threads;
  for (uint8_t mark = 1; mark <= 4; ++mark) {
    threads.emplace_back([&, mark] {
      for (int i = 0; i < 5000; ++i) {
        const BufferHandle blocks[] = {get(), get()};
        for (const auto& block : blocks) std::fill_n(block->data, kBlockSize, mark);
        const BufferHandle share(buffer_ref(shared.get()));
        for (const auto& block : blocks) {
          ASSERT_EQ(std::count(block->data, block->data + kBlockSize, mark), kBlockSize);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_LT(blocks_made, 100);
  EXPECT_EQ(blocks_freed, 0);
}

TEST_F(BufferThreads, WhoeverComesLastFreesThePool) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([block = get()]() mutable { block.reset(); });
  pool_.reset();
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(blocks_freed, blocks_made);
}

}  // namespace
}  // namespace zavo
