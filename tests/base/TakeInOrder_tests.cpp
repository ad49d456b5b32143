// Items handed to threads as they come free: each taken once, in order on
// each thread, and a thrown item stops the rest and reaches the caller.

#include "base/TakeInOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "base/Parallel.h"

namespace gesk {
namespace {

TEST(TakeInOrder, EachItemIsTakenOnceInOrderOnEveryThread) {
  struct TCase {
    int count, threads;
  };
  // No items, fewer items than threads, one thread, more items than threads.
  const TCase cases[] = {{0, 1}, {0, 4}, {1, 1}, {1, 7}, {3, 8}, {5, 1}, {64, 3}, {257, 7}};
  for (const TCase& c : cases) {
    SetThreadCap(c.threads);
    std::vector<std::atomic<int>> hits(size_t(c.count) + 1);
    std::atomic<int> calls{0};
    std::atomic<bool> ordered{true};
    TakeInOrder(c.count, c.threads, [&](const auto& take) {
      ++calls;
      int last = -1;
      for (int i = take(); i < c.count; i = take()) {
        if (i <= last) ordered = false;
        last = i;
        ++hits[size_t(i)];
      }
    });
    SetThreadCap(0);
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(hits[size_t(i)].load(), 1)
          << "item " << i << " of " << c.count << ", threads " << c.threads;
    EXPECT_TRUE(ordered) << c.count << " items, threads " << c.threads;
    EXPECT_GE(calls.load(), 1);
    EXPECT_LE(calls.load(), std::max(1, std::min(c.count, c.threads)));
  }
}

// An item that runs out of memory: the failure reaches the caller, no item
// is taken twice, and on one thread none after it is taken.
TEST(TakeInOrder, AThrownItemStopsTheRestAndReachesTheCaller) {
  constexpr int kCount = 200, kFailing = 37;
  for (const int threads : {1, 4}) {
    SetThreadCap(threads);
    std::vector<std::atomic<int>> hits(kCount);
    EXPECT_THROW(TakeInOrder(kCount, threads,
                             [&](const auto& take) {
                               for (int i = take(); i < kCount; i = take()) {
                                 ++hits[size_t(i)];
                                 if (i == kFailing) throw std::bad_alloc();
                               }
                             }),
                 std::bad_alloc)
        << threads;
    SetThreadCap(0);
    for (int i = 0; i < kCount; ++i)
      EXPECT_LE(hits[size_t(i)].load(), 1) << i << " threads " << threads;
    EXPECT_EQ(hits[kFailing].load(), 1);
    if (threads == 1) {
      for (int i = kFailing + 1; i < kCount; ++i) EXPECT_EQ(hits[size_t(i)].load(), 0) << i;
    }
  }
}

}  // namespace
}  // namespace gesk
