#pragma once

// Work items taken in order by threads as they come free: a thread that
// starts late, or runs on a busy core, leaves the rest to the others, and
// the work ends within about an item on every thread.

#include <algorithm>
#include <atomic>

#include "base/Parallel.h"

namespace gesk {

// Calls perThread(take) on up to `threads` threads at once (ParallelFor's),
// take() giving each call the next item of [0, count) in order, and count
// once none is left or a call has thrown (the exception reaches the caller
// once the others stop). A thread may get count at its first take.
template <class F>
void TakeInOrder(int count, int threads, const F& perThread) {
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  const auto take = [&] {
    return failed.load(std::memory_order_relaxed) ? count
                                                  : next.fetch_add(1, std::memory_order_relaxed);
  };
  ParallelFor(0, std::clamp(threads, 1, std::max(1, count)), 1, [&](int, int) {
    try {
      perThread(take);
    } catch (...) {
      failed = true;
      throw;
    }
  });
}

}  // namespace gesk
