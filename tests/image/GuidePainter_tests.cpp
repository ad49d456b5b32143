/*
 * Checks the guide shapes, which are drawn twice, in black and in white shifted by a pixel, so
 * that they show on any background. A recording painter turns each call into text, so the tests
 * compare the exact coordinates and the order of the calls.
 */
#include "image/GuidePainter.h"

#include <gtest/gtest.h>

#include <string>

namespace gesk {
namespace {

// Records each drawing call as text.
class RecordingPainter : public CGuidePainter {
 public:
  std::vector<std::string> calls;
  void DrawLine(int x0, int y0, int x1, int y1, Pixel32 c) override {
    calls.push_back(Name(c) + " line " + Pts({{x0, y0}, {x1, y1}}));
  }
  void DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 c) override {
    calls.push_back(Name(c) + " ellipse " + Pts({{x0, y0}, {x1, y1}}));
  }
  void DrawPolyline(const std::vector<TGuidePoint>& p, Pixel32 c) override {
    calls.push_back(Name(c) + " polyline " + Pts(p));
  }

 private:
  static std::string Name(Pixel32 c) { return c == kGuideBlack ? "black" : "white"; }
  static std::string Pts(const std::vector<TGuidePoint>& p) {
    std::string s;
    for (const auto& q : p) s += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
    return s;
  }
};

using Calls = std::vector<std::string>;

// A line counts as flat when it is wider than it is high. At equal width and height, as from (0,0)
// to (3,3), it counts as steep and its twin moves right.
TEST(GuidePainter, LineTwinSitsBelowFlatAndRightOfSteepLines) {
  RecordingPainter p;
  DrawGuideLine(p, 0, 0, 10, 3);
  DrawGuideLine(p, 0, 0, 3, 3);
  EXPECT_EQ(p.calls, (Calls{"black line (0,0)(10,3)", "white line (0,1)(10,4)",
                            "black line (0,0)(3,3)", "white line (1,0)(4,3)"}));
}

TEST(GuidePainter, RectIsFourGuideLines) {
  RecordingPainter p;
  // The numbers are x, y, width and height, so the right side is at 1 + 5 = 6 and the bottom at 2
  // + 4 = 6.
  DrawGuideRect(p, 1, 2, 5, 4);
  EXPECT_EQ(p.calls,
            (Calls{"black line (1,2)(6,2)", "white line (1,3)(6,3)", "black line (1,6)(6,6)",
                   "white line (1,7)(6,7)", "black line (1,2)(1,6)", "white line (2,2)(2,6)",
                   "black line (6,2)(6,6)", "white line (7,2)(7,6)"}));
}

TEST(GuidePainter, EllipseAndPolyline) {
  RecordingPainter p;
  DrawGuideEllipse(p, 0, 0, 4, 8);
  // Coordinates are rounded down, not towards zero, so -0.5 becomes -1. The white twin is shifted
  // by one both ways and comes first, leaving black on top.
  DrawGuidePolyline(p, {{1.7, 2.2}, {-0.5, 3.9}});
  EXPECT_EQ(p.calls, (Calls{"black ellipse (0,0)(4,8)", "white ellipse (1,0)(5,8)",
                            "white polyline (2,3)(0,4)", "black polyline (1,2)(-1,3)"}));
}

}  // namespace
}  // namespace gesk
