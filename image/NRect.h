#pragma once

#include <cstdint>

namespace gesk {

// Integer rectangle: columns x .. x + width - 1, rows y .. y + height - 1.
// Empty only when all four fields are 0, and every operation that yields
// nothing stores four zeros; a zero width at a non-zero x is not empty.
struct NRECT {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  constexpr NRECT() = default;
  // Stores the four values as given (negative sizes allowed).
  constexpr NRECT(int32_t x_, int32_t y_, int32_t w, int32_t h)
      : x(x_), y(y_), width(w), height(h) {}

  void Set(int32_t x_, int32_t y_, int32_t w, int32_t h) { *this = NRECT(x_, y_, w, h); }
  void NRECTSet(int32_t x_, int32_t y_, int32_t w, int32_t h) { Set(x_, y_, w, h); }
  void Clear() { *this = NRECT(); }
  void Assign(const NRECT& other) { *this = other; }
  bool IsEmpty() const { return x == 0 && y == 0 && width == 0 && height == 0; }
  bool Equals(const NRECT& o) const { return *this == o; }
  friend bool operator==(const NRECT&, const NRECT&) = default;

  bool IsImageRect(int32_t w, int32_t h) const {
    return x == 0 && y == 0 && width == w && height == h;
  }
  bool Contains(int32_t px, int32_t py) const;
  // Edges may touch.
  bool ContainsRect(const NRECT& inner) const;
  // Whether the rectangle reaches into the area (0, 0, w, h).
  bool OverlapsSize(int32_t w, int32_t h) const;

  // This rectangle becomes the intersection of a and b, or all zeros when
  // they are apart or only touch.
  void Intersect(const NRECT& a, const NRECT& b);
  // Grows to cover other; an empty other changes nothing, an empty this
  // takes other.
  void Union(const NRECT& other);
  void UnionPoint(int32_t px, int32_t py) { Union(NRECT(px, py, 1, 1)); }
  // Unless empty: moves each edge outward by dx, dy.
  void Inflate(int32_t dx, int32_t dy);
  // Unless empty: grows outward to multiples of n (the tile grid uses 128).
  void AlignToGrid(int32_t n) { AlignToGridXY(n, n); }
  void AlignToGridXY(int32_t nx, int32_t ny);
  // Each field divided by n, truncating toward zero; n == 0 changes nothing.
  void DivideBy(int32_t n);
};

}  // namespace gesk
