#include "image/AllocationLimit.h"

#include <atomic>

namespace gesk {
namespace {

// Buffers allowed beyond those held when the limit began (negative: no
// limit), and those held beyond them now.
std::atomic<int64_t> g_allowed{-1};
std::atomic<int64_t> g_held{0};

}  // namespace

CImageAllocationLimit::CImageAllocationLimit(int64_t allowed)
    : outerAllowed_(g_allowed.load()), outerHeld_(g_held.exchange(0)) {
  g_allowed.store(allowed < 0 ? 0 : allowed);
}

CImageAllocationLimit::~CImageAllocationLimit() {
  g_allowed.store(outerAllowed_);
  g_held.store(outerHeld_);
}

bool ImageAllocationRefused() {
  const int64_t allowed = g_allowed.load(std::memory_order_relaxed);
  if (allowed < 0) return false;
  int64_t held = g_held.load(std::memory_order_relaxed);
  while (held < allowed)
    if (g_held.compare_exchange_weak(held, held + 1)) return false;
  return true;
}

void ImageAllocationReleased() {
  if (g_allowed.load(std::memory_order_relaxed) >= 0) g_held.fetch_sub(1);
}

}  // namespace gesk
