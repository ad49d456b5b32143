/*
 * Holds image buffers to one process-wide budget kept in three atomics. A limit object swaps its
 * own values in and restores the outer ones on destruction, so nested limits must end in reverse
 * order.
 */
#include "image/AllocationLimit.h"

#include <atomic>

namespace gesk {
namespace {

// Buffers allowed beyond those held when the limit began (negative: no
// limit), and those held beyond them now.
std::atomic<int64_t> g_allowed{-1};
std::atomic<int64_t> g_held{0};
std::atomic<bool> g_withPacker{false};

}  // namespace

CImageAllocationLimit::CImageAllocationLimit(int64_t allowed, bool withPacker)
    : outerAllowed_(g_allowed.load()),
      outerHeld_(g_held.exchange(0)),
      outerWithPacker_(g_withPacker.exchange(withPacker)) {
  g_allowed.store(allowed < 0 ? 0 : allowed);
}

CImageAllocationLimit::~CImageAllocationLimit() {
  g_allowed.store(outerAllowed_);
  g_held.store(outerHeld_);
  g_withPacker.store(outerWithPacker_);
}

bool ImageAllocationRefused() {
  const int64_t allowed = g_allowed.load(std::memory_order_relaxed);
  if (allowed < 0) return false;
  int64_t held = g_held.load(std::memory_order_relaxed);
  // A lost race reloads held and repeats the test: at allowed 2 and held 1, two callers cannot
  // both take the last place.
  while (held < allowed)
    if (g_held.compare_exchange_weak(held, held + 1)) return false;
  return true;
}

void ImageAllocationReleased() {
  // Freeing a buffer older than the limit can take held below zero, which makes further room.
  if (g_allowed.load(std::memory_order_relaxed) >= 0) g_held.fetch_sub(1);
}

bool PackerAllocationRefused() {
  return g_withPacker.load(std::memory_order_relaxed) && ImageAllocationRefused();
}

void PackerAllocationReleased() {
  if (g_withPacker.load(std::memory_order_relaxed)) ImageAllocationReleased();
}

}  // namespace gesk
