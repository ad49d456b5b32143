// The two constraints of shape and selection drags: Shift keeps a drag to
// its longer axis, and a square or circular drag takes the larger side.

#include "input/DragConstraints.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Platform.h"
#include "platform/VirtualKeys.h"

namespace gesk {
namespace {

TEST(DragConstraints, AxisAndSquareDrags) {
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  const struct {
    bool shift;
    int x1, y1;
    int ex, ey;
  } axis[] = {
      {true, 10, 3, 10, 0},   {true, 3, 10, 0, 10},  {true, 5, 5, 0, 5},
      {true, -10, 3, -10, 0}, {false, 10, 3, 10, 3}, {false, 5, 5, 5, 5},
      // Drags up and to the left: the extents compare by size, not sign.
      {true, 3, -10, 0, -10}, {true, -3, -10, 0, -10}, {true, -10, -3, -10, 0},
  };
  for (const auto& c : axis) {
    headless.keys.SetKeyDown(VK_SHIFT, c.shift);
    int x = c.x1, y = c.y1;
    ConstrainToAxis(0, 0, x, y);
    EXPECT_EQ(x, c.ex) << c.x1 << "," << c.y1;
    EXPECT_EQ(y, c.ey) << c.x1 << "," << c.y1;
    double dx = c.x1, dy = c.y1;
    ConstrainToAxis(0.0, 0.0, dx, dy);
    EXPECT_EQ(dx, c.ex);
    EXPECT_EQ(dy, c.ey);
  }
  const struct {
    int a, b, ea, eb;
  } equal[] = {{-3, 7, -7, 7},
               {7, -3, 7, -7},
               {0, -4, 4, -4},
               {5, 5, 5, 5},
               {INT32_MIN, 1, -INT32_MAX, INT32_MAX}};
  for (const auto& c : equal) {
    int a = c.a, b = c.b;
    EqualiseMagnitudes(a, b);
    EXPECT_EQ(a, c.ea);
    EXPECT_EQ(b, c.eb);
  }
  double a = -3, b = 7;
  EqualiseMagnitudes(a, b);
  EXPECT_EQ(a, -7.0);
  EXPECT_EQ(b, 7.0);
}

}  // namespace
}  // namespace gesk
