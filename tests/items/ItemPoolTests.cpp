#include "items/ItemPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "items/PropertyPhoneItem.h"

namespace {

struct Block {
  unsigned char* p;
  std::size_t size;
};

// Every byte of a block holds a mark of its own, so that overlapping blocks show.
void Mark(const Block& b, unsigned seed) {
  for (std::size_t i = 0; i < b.size; ++i) b.p[i] = static_cast<unsigned char>(seed + i * 7);
}
bool Marked(const Block& b, unsigned seed) {
  for (std::size_t i = 0; i < b.size; ++i)
    if (b.p[i] != static_cast<unsigned char>(seed + i * 7)) return false;
  return true;
}

TEST(ItemPool, BlocksOfEverySizeAreAlignedAndApart) {
  const std::size_t before = CItemPool::GetUsage().blockBytes;
  std::vector<Block> blocks;
  // Sizes up to the largest pooled one and past it, several chunks' worth of the small ones.
  for (std::size_t size = 1; size <= CItemPool::kMaxBlock + 40; size += size < 80 ? 1 : 13)
    for (int n = 0; n < (size <= 16 ? 20000 : 300); ++n)
      blocks.push_back({static_cast<unsigned char*>(CItemPool::Allocate(size)), size});
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i].p) % 8, 0u);
    Mark(blocks[i], static_cast<unsigned>(i));
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) ASSERT_TRUE(Marked(blocks[i], static_cast<unsigned>(i))) << i;
  if (CItemPool::Pooled()) {
    EXPECT_GT(CItemPool::GetUsage().blockBytes, before);
  }
  for (const Block& b : blocks) CItemPool::Free(b.p, b.size);
  EXPECT_EQ(CItemPool::GetUsage().blockBytes, before);
}

TEST(ItemPool, ATreeSizedLoadGivesItsMemoryBackAndTheNextReusesIt) {
  if (!CItemPool::Pooled()) GTEST_SKIP() << "every block is the heap's in this build";
  const std::size_t base = CItemPool::GetUsage().chunkBytes;
  // About 77 MB of 64-byte blocks: more than the pool keeps when they are gone.
  std::vector<void*> blocks(1'200'000);
  for (void*& b : blocks) b = CItemPool::Allocate(64);
  const std::size_t peak = CItemPool::GetUsage().chunkBytes;
  ASSERT_GE(peak - base, blocks.size() * 64);
  for (void* b : blocks) CItemPool::Free(b, 64);
  const std::size_t kept = CItemPool::GetUsage().chunkBytes;
  EXPECT_LT(kept, peak);
  // A second, smaller tree of another size fits in the chunks kept.
  std::vector<void*> second(200'000);
  for (void*& b : second) b = CItemPool::Allocate(88);
  EXPECT_EQ(CItemPool::GetUsage().chunkBytes, kept);
  for (void* b : second) CItemPool::Free(b, 88);
}

TEST(ItemPool, ItemsComeFromThePoolAndGoBack) {
  const CItemPool::Usage before = CItemPool::GetUsage();
  {
    std::vector<std::unique_ptr<CPhoneItem>> items;
    for (int i = 0; i < 1000; ++i) items.push_back(std::make_unique<CPropertyPhoneItem>());
    if (CItemPool::Pooled()) {
      EXPECT_EQ(CItemPool::GetUsage().blockBytes - before.blockBytes, 1000 * sizeof(CPropertyPhoneItem));
    }
  }
  EXPECT_EQ(CItemPool::GetUsage().blockBytes, before.blockBytes);
}

// Blocks are made on one thread and freed on another, as a tree read by a task's worker thread is
// freed by the thread that releases the engine.
TEST(ItemPool, ThreadsShareThePool) {
  const std::size_t before = CItemPool::GetUsage().blockBytes;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20;
  constexpr int kPerRound = 2000;
  std::vector<std::vector<Block>> handed(kThreads);
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        std::vector<Block> mine;
        for (int i = 0; i < kPerRound; ++i) {
          const std::size_t size = 8 + static_cast<std::size_t>((i * 37 + t) % 200);
          mine.push_back({static_cast<unsigned char*>(CItemPool::Allocate(size)), size});
          Mark(mine.back(), static_cast<unsigned>(t * 1000 + i));
        }
        for (int i = 0; i < kPerRound; ++i)
          if (!Marked(mine[static_cast<std::size_t>(i)], static_cast<unsigned>(t * 1000 + i))) ++failures[t];
        for (const Block& b : mine) CItemPool::Free(b.p, b.size);
      }
      // The last blocks go to the next thread, which frees them after joining.
      for (int i = 0; i < kPerRound; ++i) handed[t].push_back({static_cast<unsigned char*>(CItemPool::Allocate(48)), 48});
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0);
  std::vector<std::thread> freeing;
  for (int t = 0; t < kThreads; ++t)
    freeing.emplace_back([&, t] {
      for (const Block& b : handed[(t + 1) % kThreads]) CItemPool::Free(b.p, b.size);
    });
  for (std::thread& th : freeing) th.join();
  // Every block went back, whichever thread freed it.
  EXPECT_EQ(CItemPool::GetUsage().blockBytes, before);
}

}  // namespace
