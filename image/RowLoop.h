#pragma once

// Helpers the row compositors share: the choices that do not change along a
// row are made once, before the loop.

#include <cstddef>
#include <cstdint>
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
