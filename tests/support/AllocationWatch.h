#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The allocation hooks of the sanitizer runtime the test build runs under.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*))
    __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));
}

// Watches the allocations of every thread while in scope: the largest single
// allocation, and the most memory held at once beyond what was held when the
// scope began. It needs the sanitizer runtime (Available).
class ScopedAllocationWatch {
 public:
  static bool Available() {
    return __sanitizer_install_malloc_and_free_hooks != nullptr &&
           __sanitizer_get_allocated_size != nullptr;
  }
  ScopedAllocationWatch() {
    static const bool installed =
        Available() && __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    (void)installed;
    TState& s = State();
    s.live = 0;
    s.peak = 0;
    s.largest = 0;
    s.active = true;
  }
  ~ScopedAllocationWatch() { State().active = false; }
  ScopedAllocationWatch(const ScopedAllocationWatch&) = delete;
  ScopedAllocationWatch& operator=(const ScopedAllocationWatch&) = delete;

  size_t Largest() const { return State().largest; }
  size_t Peak() const { return size_t(State().peak.load()); }

 private:
  struct TState {
    std::atomic<bool> active{false};
    std::atomic<int64_t> live{0};
    std::atomic<int64_t> peak{0};
    std::atomic<size_t> largest{0};
  };
  static TState& State() {
    static TState state;
    return state;
  }
  static void OnMalloc(const volatile void*, size_t size) {
    TState& s = State();
    if (!s.active) return;
    const int64_t live = s.live += int64_t(size);
    for (int64_t peak = s.peak; live > peak && !s.peak.compare_exchange_weak(peak, live);) {
    }
    for (size_t largest = s.largest;
         size > largest && !s.largest.compare_exchange_weak(largest, size);) {
    }
  }
  static void OnFree(const volatile void* p) {
    TState& s = State();
    if (s.active && p != nullptr) s.live -= int64_t(__sanitizer_get_allocated_size(p));
  }
};
