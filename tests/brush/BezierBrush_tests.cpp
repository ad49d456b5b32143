#include "brush/BezierBrush.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(CBezierBrush, NeedsOnePressureANode) {
  CBezierBrush path;
  std::vector<Vector2d> out = {{1, 1}};
  EXPECT_EQ(path.BuildOutline(out, 10, 0, {}), 0);
  path.LineTo(10, 0);
  path.LineTo(20, 0);
  EXPECT_EQ(path.BuildOutline(out, 10, 0, {1, 1}), 0);
  EXPECT_EQ(out.size(), 1u);  // untouched
}

TEST(CBezierBrush, OutlineRunsOutOneSideAndBackTheOther) {
  // Right 100, then down 55: 10 and 5 coarse steps.
  CBezierBrush path;
  path.LineTo(100, 0);
  path.LineTo(100, 55);
  std::vector<Vector2d> out;
  ASSERT_EQ(path.BuildOutline(out, 10, 0.2, {0, 1, 0.5}), 32);
  const auto expect = [&](size_t i, double x, double y) {
    EXPECT_NEAR(out[i].x, x, 1e-9) << i;
    EXPECT_NEAR(out[i].y, y, 1e-9) << i;
  };
  // Half-width 10 * (0.2 + 0.8 p), p running 0 -> 1 -> 0.5 along the nodes.
  expect(0, 0, -2);
  expect(5, 50, -6);
  expect(10, 110, 0);   // the joint takes the second segment's normal
  expect(15, 106, 55);  // the end keeps its side ...
  expect(16, 94, 55);   // ... and the way back starts on the other
  expect(21, 90, 0);
  expect(31, 0, 2);
  for (size_t i = 0; i < 10; ++i) EXPECT_LT(out[i].y, 0) << i;
  for (size_t i = 22; i < 32; ++i) EXPECT_GT(out[i].y, 0) << i;
}

TEST(CBezierBrush, SegmentsOutsideTheClipGetOneStep) {
  CBezierBrush path;
  path.SetCurrentPoint(200, 200);
  path.LineTo(300, 200);
  std::vector<Vector2d> out;
  EXPECT_EQ(path.BuildOutline(out, 4, 1, {1, 1}), 22);
  path.SetClipRect(NRECT(0, 0, 50, 50));
  EXPECT_EQ(path.BuildOutline(out, 4, 1, {1, 1}), 4);
  path.SetClipRect(NRECT(0, 0, 250, 201));
  EXPECT_EQ(path.BuildOutline(out, 4, 1, {1, 1}), 22);
}

}  // namespace
}  // namespace gesk
