#pragma once

#include <cstdint>

namespace gesk {

// Integer rectangle: columns x .. x + width - 1, rows y .. y + height - 1.
// Empty only when all four fields are 0.
struct NRECT {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  constexpr NRECT() = default;
  constexpr NRECT(int32_t x_, int32_t y_, int32_t w, int32_t h)
      : x(x_), y(y_), width(w), height(h) {}

  void Set(int32_t x_, int32_t y_, int32_t w, int32_t h) { *this = NRECT(x_, y_, w, h); }
  void Clear() { *this = NRECT(); }
  bool IsEmpty() const { return x == 0 && y == 0 && width == 0 && height == 0; }
  bool Equals(const NRECT& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  friend bool operator==(const NRECT&, const NRECT&) = default;
};

}  // namespace gesk
