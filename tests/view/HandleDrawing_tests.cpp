#include "view/HandleDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "image/NumericHelpers.h"
#include "image/Shape.h"
#include "view/OverlayDrawing.h"

namespace gesk {
namespace {

constexpr uint32_t kGrey = 0xFF808080;

// The transform box drawn through a mapping from the canvas (as at another
// zoom, turn or mirror of the view): a handle where the mapping puts each
// point, the ring of edges closed from the last point back to the first,
// and no pixel changed outside the reach the same mapping gives.
TEST(HandleDrawing, TheBoxIsDrawnWhereTheMappingPutsItWithinItsReach) {
  const struct {
    const char* what;
    TCanvasToPicture at;
  } mappings[] = {
      {"as it is", [](double x, double y) { return Vector2d(x, y); }},
      {"moved and enlarged",
       [](double x, double y) { return Vector2d(x * 1.5 - 7.25, y * 1.5 + 3.5); }},
      {"turned",
       [](double x, double y) {
         Vector2d v(x - 50, y - 40);
         v.Rotate(0.6);
         return Vector2d(v.x + 60, v.y + 45);
       }},
      {"mirrored", [](double x, double y) { return Vector2d(120.5 - x, y); }},
  };
  CShape box;
  box.SetRect8(55, 45, 60, 40, 0.2);
  const std::vector<Vector2d>& points = box.GetPoints();
  for (const auto& m : mappings) {
    CImage32 picture(140, 110);
    picture.Fill(kGrey);
    DrawBoxHandles(picture, box, m.at);
    const NRECT reach = HandlesReach(picture.Width(), picture.Height(), nullptr, &box, m.at);
    int outside = 0;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x)
        if (picture.GetPixel(x, y) != kGrey && !(x >= reach.x && x < reach.x + reach.width &&
                                                 y >= reach.y && y < reach.y + reach.height))
          ++outside;
    EXPECT_EQ(outside, 0) << m.what;
    for (const Vector2d& q : points) {
      const Vector2d p = m.at(q.x, q.y);
      EXPECT_EQ(picture.GetPixel(TruncToInt32Saturated(p.x), TruncToInt32Saturated(p.y)),
                kOverlayWhite)
          << m.what << " at " << q.x << "," << q.y;
    }
    // The last edge's middle, with the pixels next to it: the edge is one
    // pixel wide and its twin another.
    const Vector2d last = m.at(points.back().x, points.back().y);
    const Vector2d first = m.at(points.front().x, points.front().y);
    const int mx = TruncToInt32Saturated((last.x + first.x) / 2);
    const int my = TruncToInt32Saturated((last.y + first.y) / 2);
    int edge = 0;
    for (int y = my - 1; y <= my + 1; ++y)
      for (int x = mx - 1; x <= mx + 1; ++x) edge += picture.GetPixel(x, y) != kGrey;
    EXPECT_GT(edge, 0) << m.what << ": the ring is open";
  }
}

}  // namespace
}  // namespace gesk
