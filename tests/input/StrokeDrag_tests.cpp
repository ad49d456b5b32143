#include "input/StrokeDrag.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(StrokeDrag, PointerPositionsAverageWithTheLastOnesWhenNearAtLowZoom) {
  // Three positions follow each other from (100, 100); the third is the one
  // looked at. The mouse averages with the last position after one sample,
  // the pen with the last two after two; far moves and zoom 2 keep it.
  const struct {
    bool pairs;
    int count;  // samples of the stroke before the third position
    double step;
    double zoom;
    double expectedX;
  } cases[] = {
      {false, 2, 2, 1.0, (104 + 102 + 100) / 3.0},
      {false, 1, 2, 1.0, 104},    // the pen needs two samples
      {false, 2, 3, 1.0, (106 + 103 + 100) / 3.0},  // 3 px is near
      {false, 2, 3.5, 1.0, 107},  // beyond 3 px
      {false, 2, 2, 2.0, 104},    // zoom 2 is not below 2
      {true, 1, 2, 1.0, (104 + 102) / 2.0},
      {true, 0, 2, 1.0, 104},
  };
  for (const auto& c : cases) {
    CStrokeDrag drag;
    double x = 100, y = 100;
    drag.FollowPointer(x, y, c.pairs, 0, c.zoom);
    x = 100 + c.step;
    drag.FollowPointer(x, y, c.pairs, 0, c.zoom);
    ASSERT_EQ(x, 100 + c.step);  // nothing to average with at count 0
    x = 100 + 2 * c.step;
    drag.FollowPointer(x, y, c.pairs, c.count, c.zoom);
    EXPECT_DOUBLE_EQ(x, c.expectedX) << c.pairs << " " << c.count << " " << c.step << " " << c.zoom;
    EXPECT_EQ(y, 100);
    // The position, averaged or not, is the last one the next two are
    // averaged with.
    double nx = x + 1, ny = 100;
    drag.FollowPointer(nx, ny, false, 0, c.zoom);
    double px = x + 1, py = 100;
    drag.FollowPointer(px, py, false, 2, c.zoom);
    if (c.zoom < 2) {
      EXPECT_DOUBLE_EQ(px, (x + 1 + x + 1 + x) / 3.0);
    }
  }
}

}  // namespace
}  // namespace gesk
