// Work split over cores covers every index once, at any thread count, and
// nested calls run inline.

#include "base/CpuLevel.h"
#include "base/Parallel.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace gesk {
namespace {

TEST(ParallelFor, CoversEveryIndexOnceAtAnyThreadCount) {
  for (int threads : {1, 2, 4, 0}) {
    SetThreadCap(threads);
    for (int grain : {1, 7, 1000}) {
      std::vector<std::atomic<int>> hits(997);
      ParallelFor(3, 997, grain, [&](int a, int b) {
        ASSERT_LE(a, b);
        for (int i = a; i < b; ++i) hits[i].fetch_add(1);
      });
      for (int i = 0; i < 997; ++i) EXPECT_EQ(hits[i].load(), i >= 3 ? 1 : 0) << i;
    }
  }
  SetThreadCap(0);
}

TEST(ParallelFor, EmptyRangeCallsNothingAndNestedCallsRunInline) {
  int calls = 0;
  ParallelFor(5, 5, 1, [&](int, int) { ++calls; });
  ParallelFor(5, 2, 1, [&](int, int) { ++calls; });
  EXPECT_EQ(calls, 0);
  std::atomic<int> inner{0};
  ParallelFor(0, 8, 1, [&](int a, int b) {
    for (int i = a; i < b; ++i) ParallelFor(0, 10, 1, [&](int x, int y) { inner += y - x; });
  });
  EXPECT_EQ(inner.load(), 80);
}

// A body that runs out of memory hands std::bad_alloc to the caller (who
// takes the half-done work back), and later work is split over the cores as
// before rather than run inline as if nested.
TEST(ParallelFor, AnExceptionReachesTheCallerAndLeavesLaterCallsSplit) {
  SetThreadCap(2);
  const auto pieces = [] {
    std::atomic<int> calls{0};
    ParallelFor(0, 64, 1, [&](int, int) { ++calls; });
    return calls.load();
  };
  ASSERT_GT(pieces(), 1);
  for (int round = 0; round < 3; ++round) {
    EXPECT_THROW(ParallelFor(0, 64, 1, [](int, int) { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_GT(pieces(), 1) << "round " << round;
  }
  SetThreadCap(0);
}

// A count set for a test runs that many threads at once, however few cores
// the process has: three pieces that each wait for the other two all finish.
TEST(ParallelFor, ASetCountRunsThatManyThreadsWhateverTheCores) {
  SetThreadCap(1);
  EXPECT_EQ(ThreadCount(), 1);
  SetThreadCap(3);
  EXPECT_EQ(ThreadCount(), 3);
  std::atomic<int> arrived{0};
  std::atomic<bool> allMet{true};
  ParallelFor(0, 3, 1, [&](int a, int b) {
    for (int i = a; i < b; ++i) {
      ++arrived;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (arrived.load() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
      if (arrived.load() < 3) allMet = false;
    }
  });
  EXPECT_TRUE(allMet.load());
  SetThreadCap(0);
  EXPECT_GE(ThreadCount(), 1);
}

// Without a set count the engine takes the cores the process may run on:
// the test runs itself again pinned to one core.
TEST(ParallelFor, TheCountFollowsTheAffinityMask) {
  if (const char* expect = std::getenv("KV_EXPECT_THREAD_COUNT")) {
    EXPECT_EQ(ThreadCount(), std::atoi(expect));
    return;
  }
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    sched_setaffinity(0, sizeof(one), &one);
    setenv("KV_EXPECT_THREAD_COUNT", "1", 1);
    unsetenv("KV_THREADS");
    execl("/proc/self/exe", "base_tests",
          "--gtest_filter=ParallelFor.TheCountFollowsTheAffinityMask", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SimdLevel, CapLowersButNeverRaisesTheMachineLevel) {
  const TSimdLevel machine = MachineSimdLevel();
  SetSimdCap(TSimdLevel::Sse2);
  EXPECT_EQ(SimdLevel(), TSimdLevel::Sse2);
  SetSimdCap(TSimdLevel::Avx512);
  EXPECT_LE(static_cast<int>(SimdLevel()), static_cast<int>(machine));
  ClearSimdCap();
  EXPECT_STREQ(SimdLevelName(TSimdLevel::Avx2), "avx2");
}

// KV_SIMD lowers the machine's level as a cap does (run by hand with
// KV_SIMD=sse2 or avx2), the cap lowers it further, and clearing the cap
// gives the first level back, on every thread.
TEST(SimdLevel, IsTheMachineLevelUnderTheEnvironmentAndTheCap) {
  int uncapped = static_cast<int>(MachineSimdLevel());
  if (const char* v = std::getenv("KV_SIMD")) {
    if (std::strcmp(v, "sse2") == 0) uncapped = 0;
    if (std::strcmp(v, "avx2") == 0) uncapped = std::min(uncapped, 1);
  }
  EXPECT_EQ(static_cast<int>(SimdLevel()), uncapped);
  for (int cap = 2; cap >= 0; --cap) {
    SetSimdCap(static_cast<TSimdLevel>(cap));
    EXPECT_EQ(static_cast<int>(SimdLevel()), std::min(cap, uncapped)) << cap;
    int seen = -1;
    std::thread([&] { seen = static_cast<int>(SimdLevel()); }).join();
    EXPECT_EQ(seen, std::min(cap, uncapped)) << cap;
  }
  ClearSimdCap();
  EXPECT_EQ(static_cast<int>(SimdLevel()), uncapped);
}

}  // namespace
}  // namespace gesk
