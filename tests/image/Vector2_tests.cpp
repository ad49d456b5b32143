/*
 * Checks scaling, normalising and rotating a vector in place, including the zero vector, which has
 * no direction and so stays zero.
 */
#include "image/Vector2.h"

#include <gtest/gtest.h>

#include <numbers>

namespace gesk {
namespace {

TEST(CVector2, SetLengthLosesTheSign) {
  Vector2d a(3, 4), b(3, 4);
  a.SetLength(-3);
  b.SetLength(3);
  // The length of (3, 4) is 5, so x becomes 3 / 5 x 3 = 1.8 for either sign.
  EXPECT_DOUBLE_EQ(a.x, 1.8);
  EXPECT_DOUBLE_EQ(a.y, 2.4);
  EXPECT_DOUBLE_EQ(b.x, a.x);
  EXPECT_DOUBLE_EQ(b.y, a.y);
  Vector2d c(3, 4);
  c.SetLength(1);
  EXPECT_DOUBLE_EQ(c.x, 0.6);
  EXPECT_DOUBLE_EQ(c.Length(), 1.0);
}

TEST(CVector2, ZeroVectorStaysZero) {
  Vector2d z;
  z.Normalize();
  EXPECT_EQ(z.x, 0.0);
  z.SetLength(1);
  EXPECT_EQ(z.y, 0.0);
  z.SetLength(5);
  EXPECT_EQ(z.Length(), 0.0);
  Vector2d v(7, -2);
  v.SetLength(0);
  EXPECT_EQ(v.x, 0.0);
  EXPECT_EQ(v.y, 0.0);
}

TEST(CVector2, RotateTurnsClockwiseOnScreen) {
  Vector2d v(1, 0);
  v.Rotate(std::numbers::pi / 2);  // right turns to down (y grows downwards)
  EXPECT_NEAR(v.x, 0.0, 1e-15);
  EXPECT_NEAR(v.y, 1.0, 1e-15);
  Vector2d w(2, 3);
  // The calls chain on w itself: (3, 4), then (6, 8), then (3, -8).
  w.Add(1, 1).Scale(2).MulComponents({0.5, -1});
  EXPECT_EQ(w.x, 3.0);
  EXPECT_EQ(w.y, -8.0);
}

}  // namespace
}  // namespace gesk
