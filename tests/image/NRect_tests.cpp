/*
 * Checks the integer rectangle on pixel grids, then its floating-point counterpart. A rectangle is
 * a corner plus a size, so the right and bottom edges are x + width and y + height and lie just
 * outside it. Calls change the object in place, and several tests carry one rectangle through
 * successive steps, so their order matters.
 */
#include "image/NRect.h"

#include <gtest/gtest.h>

#include <climits>

#include "image/DRect.h"

namespace gesk {
namespace {

TEST(NRECT, IntersectCases) {
  const struct {
    NRECT a, b, out;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {}},  // touching
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{5, 5, 10, 10}, {0, 0, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {}},
      {{0, 0, 10, 10}, {3, 30, 2, 2}, {}},  // apart on one axis only
      {{INT_MAX - 5, 0, INT_MAX, 10}, {INT_MAX - 2, 0, 10, 10}, {INT_MAX - 2, 0, 10, 10}},
  };
  for (const auto& c : cases) {
    // Starts non-zero so that a result left unwritten fails the cases that expect {}.
    NRECT r(9, 9, 9, 9);
    r.Intersect(c.a, c.b);
    EXPECT_EQ(r, c.out) << c.a.x << "," << c.b.x;
  }
}

TEST(NRECT, UnionGrowsAndSkipsEmpty) {
  NRECT r;
  r.Union({3, 4, 1, 1});
  EXPECT_EQ(r, NRECT(3, 4, 1, 1));
  r.Union(NRECT());
  EXPECT_EQ(r, NRECT(3, 4, 1, 1));
  r.Union({0, 10, 2, 2});
  // Spans x 0..4 and y 4..12, hence size 4 by 8.
  EXPECT_EQ(r, NRECT(0, 4, 4, 8));
  r.UnionPoint(-1, 0);
  EXPECT_EQ(r, NRECT(-1, 0, 5, 12));
}

TEST(NRECT, AlignToGrid) {
  NRECT r(130, -5, 10, 10);
  r.AlignToGrid(128);
  // Edges move outward, also below zero: y -5..5 becomes -128..128, hence height 256.
  EXPECT_EQ(r, NRECT(128, -128, 128, 256));
  NRECT exact(-256, 0, 128, 128);
  exact.AlignToGrid(128);
  EXPECT_EQ(exact, NRECT(-256, 0, 128, 128));
  NRECT empty;
  empty.AlignToGrid(128);
  EXPECT_TRUE(empty.IsEmpty());
  NRECT r2(3, 5, 1, 1);
  r2.AlignToGridXY(4, 0);  // a zero grid leaves its axis alone
  EXPECT_EQ(r2, NRECT(0, 5, 4, 1));
}

TEST(NRECT, InflateAndDivide) {
  NRECT empty;
  empty.Inflate(2, 2);
  EXPECT_TRUE(empty.IsEmpty());
  NRECT r(5, 5, 2, 2);
  r.Inflate(2, 1);
  EXPECT_EQ(r, NRECT(3, 4, 6, 4));
  NRECT d(-7, 9, 15, 3);
  d.DivideBy(2);
  // Each field is divided separately and truncated toward zero: -7 / 2 gives -3, not -4.
  EXPECT_EQ(d, NRECT(-3, 4, 7, 1));
  d.DivideBy(0);
  EXPECT_EQ(d, NRECT(-3, 4, 7, 1));
}

TEST(NRECT, ContainmentTests) {
  const NRECT r(2, 3, 4, 5);
  EXPECT_TRUE(r.Contains(2, 3));
  EXPECT_TRUE(r.Contains(5, 7));
  EXPECT_FALSE(r.Contains(6, 7));
  EXPECT_FALSE(r.Contains(5, 8));
  EXPECT_TRUE(r.ContainsRect({2, 3, 4, 5}));  // edges may touch
  EXPECT_FALSE(r.ContainsRect({1, 3, 4, 5}));
  EXPECT_TRUE(r.OverlapsSize(3, 4));
  EXPECT_FALSE(r.OverlapsSize(2, 10));
  EXPECT_FALSE(NRECT(-4, 0, 4, 4).OverlapsSize(10, 10));
  EXPECT_TRUE(NRECT(0, 0, 8, 6).IsImageRect(8, 6));
  // Zero size alone does not make a rectangle empty; here x is 5.
  EXPECT_FALSE(NRECT(5, 0, 0, 0).IsEmpty());
  EXPECT_FALSE(NRECT(INT_MAX, 0, INT_MAX, 1).Contains(0, 0));
}

TEST(NRECT, SetAndAssignStoreAsGiven) {
  NRECT r;
  r.NRECTSet(10, -2, -4, 3);  // negative sizes are kept
  EXPECT_EQ(r, NRECT(10, -2, -4, 3));
  NRECT copy(1, 1, 1, 1);
  copy.Assign(r);
  EXPECT_TRUE(copy.Equals(r));
}

TEST(DRECT, GrowsPointByPoint) {
  DRECT r;
  EXPECT_TRUE(r.IsEmpty());
  r.UnionPoint(2.5, 3);
  EXPECT_FALSE(r.IsEmpty());
  // A single point has no extent yet counts as non-empty, so later points grow from it.
  EXPECT_EQ(r.width, 0.0);
  r.UnionPoint(-1, 5);
  r.UnionPoint(4, 4);
  EXPECT_EQ(r.x, -1.0);
  EXPECT_EQ(r.y, 3.0);
  EXPECT_EQ(r.width, 5.0);
  EXPECT_EQ(r.height, 2.0);
}

}  // namespace
}  // namespace gesk
