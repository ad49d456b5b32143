#pragma once

// Small helpers of the plain images' buffers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/Parallel.h"
#include "image/BlitClip.h"

namespace gesk {

// Whether every byte of the buffer equals value; compared a 32-bit word at a
// time when the size is a multiple of 4. An empty buffer holds no other byte.
inline bool AllBytesEqual(const uint8_t* bytes, size_t size, uint8_t value) {
  if (!bytes) return true;
  if (size % 4 == 0) {
    const uint32_t word = value * 0x01010101u;
    for (size_t i = 0; i < size; i += 4) {
      uint32_t w;
      std::memcpy(&w, bytes + i, 4);
      if (w != word) return false;
    }
    return true;
  }
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != value) return false;
  }
  return true;
}

// Bit operations of the 8- and 32-bit images: 0 AND, 1 OR, 2 XOR, 3 NOT;
// any other op leaves the value.
template <class T>
constexpr T BitOpOf(int op, T p, T value) {
  switch (op) {
    case 0:
      return static_cast<T>(p & value);
    case 1:
      return static_cast<T>(p | value);
    case 2:
      return static_cast<T>(p ^ value);
    case 3:
      return static_cast<T>(~p);
    default:
      return p;
  }
}

// Clips a blit against both images and calls
// f(sourceRow, sourceX, targetRow, targetX, count) for each row; false when
// nothing is left.
template <class F>
bool ForEachBlitRow(TSize source, TSize target, TBltRect r, F f) {
  if (!ClipBlitRect(source, target, r)) return false;
  for (int i = 0; i < r.h; ++i) f(r.sy + i, r.sx, r.dy + i, r.dx, r.w);
  return true;
}

// Calls rows(first, last) over [first, end): many rows go over the threads in
// pieces of about 64 K pixels of the given width, few stay on this thread.
template <class F>
void ForRowPieces(int first, int end, int width, bool threads, const F& rows) {
  const int grain = std::max(8, (1 << 16) / std::max(width, 1));
  if (!threads || end - first <= grain)
    rows(first, end);
  else
    ParallelFor(first, end, grain, rows);
}

// Orders the ends of a span and clips them to [0, size); false when the span
// lies wholly outside.
inline bool ClipSpan(int& a, int& b, int size) {
  if (b < a) std::swap(a, b);
  if (b < 0 || a >= size) return false;
  a = std::max(a, 0);
  b = std::min(b, size - 1);
  return true;
}

}  // namespace gesk
