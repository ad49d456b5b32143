#pragma once

// Plain new and delete for a test program in which an allocation must be
// made to fail. The replacements are the whole program's: include this from
// exactly one source file of a test program. None is inlined: g++ would see
// free() take what a call of operator new returned and report a mismatch.

#include <cstdint>
#include <cstdlib>
#include <new>

namespace failingnew {

// While above 0, counts this thread's plain allocations down; the one that
// reaches 0 throws. Below 0, every one throws.
inline thread_local int64_t tFailIn = 0;

}  // namespace failingnew

[[gnu::noinline]] void* operator new(size_t n) {
  int64_t& failIn = failingnew::tFailIn;
  if (failIn < 0 || (failIn > 0 && --failIn == 0)) throw std::bad_alloc();
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(size_t n, const std::nothrow_t&) noexcept {
  return std::malloc(n != 0 ? n : 1);
}
[[gnu::noinline]] void* operator new[](size_t n) { return operator new(n); }
[[gnu::noinline]] void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  return std::malloc(n != 0 ? n : 1);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace failingnew {

// The at-th plain allocation of this thread from now on fails (at < 0: every
// one), while it lives.
class CFailAllocation {
 public:
  explicit CFailAllocation(int64_t at) { tFailIn = at; }
  ~CFailAllocation() { tFailIn = 0; }
  CFailAllocation(const CFailAllocation&) = delete;
  CFailAllocation& operator=(const CFailAllocation&) = delete;
};

}  // namespace failingnew
