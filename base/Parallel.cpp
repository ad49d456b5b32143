// Engine work over every core: one oneTBB arena sized by the thread cap.

#include "base/Parallel.h"

#include <sched.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace gesk {

namespace {

int EnvironmentCap() {
  const char* v = std::getenv("KV_THREADS");
  if (!v) return 0;
  const int n = std::atoi(v);
  return n > 0 ? n : 0;
}

// The cores this process may run on: its affinity mask (taskset, cgroups'
// cpusets), else every core there is.
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

std::atomic<int> g_cap{0};
thread_local int t_depth = 0;

std::mutex g_arenaLock;
std::unique_ptr<tbb::global_control> g_allowed;
std::unique_ptr<tbb::task_arena> g_arena;
int g_arenaThreads = 0;

tbb::task_arena& ArenaFor(int threads) {
  std::lock_guard<std::mutex> lock(g_arenaLock);
  if (!g_arena || g_arenaThreads != threads) {
    g_arena.reset();
    // oneTBB grants no more workers than the process has cores unless told
    // otherwise; a count set by SetThreadCap may ask for more.
    g_allowed = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                      size_t(threads));
    g_arena = std::make_unique<tbb::task_arena>(threads);
    g_arenaThreads = threads;
  }
  return *g_arena;
}

}  // namespace

int ThreadCount() {
  const int set = g_cap.load(std::memory_order_relaxed);
  if (set > 0) return set;
  static const int machine = UsableCores();
  static const int env = EnvironmentCap();
  return std::max(1, env > 0 ? std::min(machine, env) : machine);
}

void SetThreadCap(int threads) { g_cap.store(threads > 0 ? threads : 0); }

void ParallelFor(int begin, int end, int grain, const std::function<void(int, int)>& body) {
  if (end <= begin) return;
  grain = std::max(1, grain);
  const int threads = ThreadCount();
  if (threads == 1 || t_depth > 0 || end - begin <= grain) {
    body(begin, end);
    return;
  }
  tbb::task_arena& arena = ArenaFor(threads);
  arena.execute([&] {
    tbb::parallel_for(tbb::blocked_range<int>(begin, end, static_cast<size_t>(grain)),
                      [&](const tbb::blocked_range<int>& r) {
                        // Undone however the body leaves (out of memory throws
                        // through to the caller): a depth left raised would
                        // run this thread's later work inline.
                        struct TDepth {
                          TDepth() { ++t_depth; }
                          ~TDepth() { --t_depth; }
                        } depth;
                        body(r.begin(), r.end());
                      });
  });
}

}  // namespace gesk
