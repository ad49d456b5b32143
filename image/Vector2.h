#pragma once

#include <cmath>

namespace gesk {

// A 2-D vector; the engine uses CVector2<double> for every point, polygon
// and outline (y grows downwards, so a positive rotation turns clockwise).
template <class T>
class CVector2 {
 public:
  T x{};
  T y{};

  constexpr CVector2() = default;
  constexpr CVector2(T x_, T y_) : x(x_), y(y_) {}

  CVector2& Add(T dx, T dy) {
    x += dx;
    y += dy;
    return *this;
  }

  T Length() const {
    const T c = x * x + y * y;
    return c == 0 ? T(0) : std::sqrt(c);
  }

  // The sign of len is lost: -3 gives the same vector as 3. A zero vector
  // stays zero unless len is 0.
  void SetLength(T len) {
    if (len == 0) {
      x = y = T(0);
      return;
    }
    const T c = x * x + y * y;
    if (c == 0) return;
    if (len == 1) {
      const T r = std::sqrt(c);
      x /= r;
      y /= r;
      return;
    }
    const T f = std::sqrt(len * len / c);
    x *= f;
    y *= f;
  }

  void Normalize() {
    const T c = x * x + y * y;
    if (c == 0) return;
    const T r = std::sqrt(c);
    x /= r;
    y /= r;
  }

  void Rotate(T angle) {
    const T c = std::cos(angle), s = std::sin(angle);
    const T nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
  }

  CVector2& MulComponents(const CVector2& v) {
    x *= v.x;
    y *= v.y;
    return *this;
  }

  CVector2& Scale(T s) {
    x *= s;
    y *= s;
    return *this;
  }
};

using Vector2d = CVector2<double>;

}  // namespace gesk
