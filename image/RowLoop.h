#pragma once

// Helpers the row compositors share: the choices that do not change along a
// row are made once, before the loop.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace gesk::rowloop {

// Calls f with the opacity as a compile-time 255 or as a run-time value, so
// the full-opacity row gets its own loop with the opacity tests folded away.
template <class F>
inline void WithOpacity(int op, F&& f) {
  if (op == 255) {
    f(std::integral_constant<int, 255>{});
  } else {
    f(op);
  }
}

// Whether the target run starts inside the source run of n pixels, so that a
// pixel written early is read later as source. Paths that read ahead of the
// pixel they write then step aside for the plain loop.
template <class T>
inline bool TargetTrailsSource(const T* s, const T* d, int n) {
  const auto sa = reinterpret_cast<uintptr_t>(s), da = reinterpret_cast<uintptr_t>(d);
  return da > sa && da < sa + static_cast<size_t>(n) * sizeof(T);
}

// Copies a row of n pixels (n > 0) as memmove does. Runs that share no byte
// take memcpy, which sanitizer builds check and then hand to the C library's
// copy, where their memmove is a byte loop; a run copied onto itself shifted
// (a picture blitted onto itself) keeps memmove.
template <class T>
inline void CopyRow(const T* s, T* d, int n) {
  const size_t bytes = static_cast<size_t>(n) * sizeof(T);
  const auto sa = reinterpret_cast<uintptr_t>(s), da = reinterpret_cast<uintptr_t>(d);
  // Unsigned differences: both at least the run's bytes when the runs are
  // apart (and both 0 for a run onto itself).
  if (da - sa >= bytes && sa - da >= bytes) {
    std::memcpy(d, s, bytes);
  } else {
    std::memmove(d, s, bytes);
  }
}

template <class S, class D, class F>
inline void Each(const S* src, D* dst, int count, F f) {
  for (int i = 0; i < count; ++i) dst[i] = f(dst[i], src[i]);
}

template <class D, class F>
inline void EachTarget(D* dst, int count, F f) {
  for (int i = 0; i < count; ++i) dst[i] = f(dst[i]);
}

// f(d, bit) for each source bit sx + i.
template <class D, class F>
inline void EachBit(const uint8_t* src, int sx, D* dst, int count, F f) {
  for (int i = 0; i < count; ++i) {
    const int b = sx + i;
    dst[i] = f(dst[i], (src[b >> 3] >> (b & 7)) & 1);
  }
}

template <class S, class D, class F>
inline void EachMasked(const S* src, const uint8_t* mask, D* dst, int count, F f) {
  for (int i = 0; i < count; ++i) dst[i] = f(dst[i], src[i], mask[i]);
}

}  // namespace gesk::rowloop
