// The tone curve: its table from the points, the editor's mouse rules and
// its picture.

#include "filters/controls/ToneCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace gesk {
namespace {

using Points = std::vector<Vector2d>;

// Turns the points into pairs, whose equality compares x and y exactly, so the mouse cases below
// allow no tolerance in a point's position.
std::vector<std::pair<double, double>> Pairs(const Points& points) {
  std::vector<std::pair<double, double>> out;
  for (const Vector2d& p : points) out.emplace_back(p.x, p.y);
  return out;
}

// Overwrites the active curve's points directly and then rebuilds its table. Select the channel
// before calling this, since only the active curve is touched.
void SetPoints(CToneCurve& editor, const Points& points) {
  editor.GetActive().Points() = points;
  editor.GetActive().UpdateTable();
}

TEST(CToneCurveData, EndPointsOnTheCornersGiveTheIdentity) {
  CToneCurveData curve;
  curve.Points() = {{0, 0}, {255, 255}};
  curve.UpdateTable();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(curve.GetTable()[size_t(i)], i);
  EXPECT_EQ(curve.GetPath().GetSegmentCount(), 1);
}

TEST(CToneCurveData, TheTableIsFlatOutsideThePointsAndFollowsTheCurveBetween) {
  CToneCurveData curve;
  curve.Points() = {{40, 0}, {128, 200}, {220.5, 230}};
  curve.UpdateTable();
  const auto& table = curve.GetTable();
  // Entries left of the first point, x = 40, repeat its y of 0.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(table[size_t(i)], 0) << i;
  // From the last point's x on (220 lies before 220.5, on the curve).
  for (int i = 221; i < 256; ++i) EXPECT_EQ(table[size_t(i)], 230) << i;
  EXPECT_NEAR(table[40], 0, 0.5);
  EXPECT_NEAR(table[128], 200, 1.0);
  // Between the points the entries are the curve's, held inside the box.
  for (int i = 41; i <= 220; ++i) {
    EXPECT_GE(table[size_t(i)], 0.0);
    EXPECT_LE(table[size_t(i)], 255.0);
  }
  // 220 lies half a unit left of the last point, so it is still computed from the curve and gets a
  // tolerance, unlike the flat entries from 221 on.
  EXPECT_NEAR(table[220], 230, 1.0);
  // An overshooting curve is held inside 0..255, not rounded.
  curve.Points() = {{0, 0}, {30, 250}, {60, 255}, {255, 255}};
  curve.UpdateTable();
  double fraction = 0;
  for (double v : curve.GetTable()) {
    EXPECT_LE(v, 255.0);
    // Sums the fractional parts: a single entry that isn't whole lifts the total above 0, while a
    // table of rounded values would leave it at exactly 0.
    fraction += v - std::floor(v);
  }
  EXPECT_GT(fraction, 0.0);
}

// One mouse case: the active curve's points before, the presses, drags
// and releases, and the points after.
struct TMouseCase {
  const char* name;
  Points before;
  std::vector<std::vector<double>> events;  // {x, y, button} down, {x, y} move, {} up
  Points after;
  bool draggingAfter;
};

TEST(CToneCurve, MouseCases) {
  // These are the points of four without {60, 80}, so the list doubles as the expected result
  // wherever that point is deleted.
  const Points three = {{0, 0}, {100, 150}, {255, 255}};
  const Points four = {{0, 0}, {60, 80}, {100, 150}, {255, 255}};
  // Some numbers behind the cases: {6, 3} is sqrt(45), about 6.7, from the corner, so it grabs the
  // end point, which jumps to the press. A right neighbour at 100 gives trunc(99.9) = 99, and one
  // at 100.05 gives trunc(99.95) = 99. In the deletion case y = 256 leaves the box and ends the
  // drag, so the later move to {80, 100} changes nothing.
  const TMouseCase cases[] = {
      {"press farther than 7 from the curve", three, {{200, 100, 0}}, three, false},
      {"press just inside 7 of an end point grabs it",
       three,
       {{6, 3, 0}},
       {{6, 3}, {100, 150}, {255, 255}},
       true},
      {"right press deletes an inner point", four, {{60, 80, 1}}, three, false},
      {"right press on an end point does nothing", three, {{0, 0, 1}, {255, 255, 1}}, three, false},
      {"right press on the curve away from points does nothing",
       three,
       {{50, 75.5, 1}},
       three,
       false},
      {"left press on the curve inserts a point there",
       {{0, 0}, {255, 255}},
       {{128, 130, 0}},
       {{0, 0}, {128, 130}, {255, 255}},
       true},
      {"dragged across the right neighbour stops one short",
       four,
       {{60, 80, 0}, {180, 90}},
       {{0, 0}, {99, 90}, {100, 150}, {255, 255}},
       true},
      {"dragged across the left neighbour stops on its x",
       four,
       {{100, 150, 0}, {10, 120}},
       {{0, 0}, {60, 80}, {60, 120}, {255, 255}},
       true},
      {"a fractional neighbour: trunc(x - 0.1)",
       {{0, 0}, {60, 80}, {100.05, 150}, {255, 255}},
       {{60, 80, 0}, {200, 90}},
       {{0, 0}, {99, 90}, {100.05, 150}, {255, 255}},
       true},
      {"an inner point dragged out of the box is deleted",
       four,
       {{60, 80, 0}, {70, 90}, {70, 256}, {80, 100}},
       three,
       false},
      {"an end point dragged out is held in the box",
       three,
       {{255, 255, 0}, {300, -20}},
       {{0, 0}, {100, 150}, {255, 0}},
       true},
      {"the release ends the drag", four, {{60, 80, 0}, {}, {70, 30}}, four, false},
  };
  for (const TMouseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new editor for each case keeps a drag left open by one, as several do, from reaching the
    // next.
    CToneCurve editor;
    SetPoints(editor, c.before);
    for (const auto& e : c.events) {
      if (e.size() == 3)
        editor.MouseDown(e[0], e[1], int(e[2]));
      else if (e.size() == 2)
        editor.MouseMove(e[0], e[1]);
      else
        editor.MouseUp();
    }
    EXPECT_EQ(Pairs(editor.GetActive().Points()), Pairs(c.after));
    EXPECT_EQ(editor.IsDragging(), c.draggingAfter);
    // The table always follows the points.
    CToneCurveData fresh;
    // Building a second table from the expected points catches an edit that moves a point but
    // leaves the table stale.
    fresh.Points() = c.after;
    fresh.UpdateTable();
    EXPECT_EQ(editor.GetActive().GetTable(), fresh.GetTable());
  }
}

TEST(CToneCurve, EditsOnlyTheActiveCurveAndResetsAll) {
  CToneCurve editor;
  editor.SetChannel(2);
  editor.SetChannel(7);  // ignored
  EXPECT_EQ(editor.GetChannel(), 2);
  // The untouched curve is the identity, so this press lands on it and inserts a third point,
  // which the move then drags down to y = 60.
  editor.MouseDown(128, 128, 0);
  editor.MouseMove(128, 60);
  EXPECT_TRUE(editor.IsChanged());
  editor.MouseUp();
  // The release clears the changed flag but keeps the edit, as the three points below show.
  EXPECT_FALSE(editor.IsChanged());
  EXPECT_EQ(editor.GetCurve(2).Points().size(), 3u);
  EXPECT_EQ(editor.GetCurve(0).Points().size(), 2u);
  EXPECT_LT(editor.GetCurve(2).GetTable()[128], 61);
  EXPECT_EQ(editor.GetCurve(1).GetTable()[128], 128);
  editor.Reset();
  EXPECT_EQ(editor.GetChannel(), 0);
  EXPECT_EQ(editor.GetCurve(2).Points().size(), 2u);
  EXPECT_EQ(editor.GetCurve(2).GetTable()[128], 128);
}

TEST(CToneCurve, DrawShowsTheCurvesThePointsAndTheCross) {
  CToneCurve editor;
  editor.SetChannel(1);
  SetPoints(editor, {{0, 0}, {100, 200}, {255, 255}});
  CImage32 image;
  image.Resize(256, 256);
  editor.Draw(image);
  EXPECT_EQ(image.GetPixel(30, 100), 0xFFFFFFFFu);
  // The cross at 128, black at 32.
  EXPECT_EQ(image.GetPixel(128, 10), 0xFFDFDFDFu);
  // Black at 32 of 255 over white leaves 255 - 32 = 223, which is 0xDF.
  EXPECT_EQ(image.GetPixel(10, 128), 0xFFDFDFDFu);
  // The active red curve opaque, the others faint (the straight ones
  // overlap: black, green and blue at 32 each).
  const int y = 255 - int(editor.GetActive().GetTable()[160]);
  // Rows run downwards while curve values run upwards, hence the 255 - value.
  EXPECT_EQ(image.GetPixel(160, y), 0xFFFF0000u);
  EXPECT_NE(image.GetPixel(160, 255 - 160), 0xFFFFFFFFu);
  // Points: black 6 x 6, the ends with a white 2 x 2 inside.
  EXPECT_EQ(image.GetPixel(97, 52), 0xFF000000u);
  EXPECT_EQ(image.GetPixel(102, 57), 0xFF000000u);
  // The point (100, 200) sits at row 55, and its square covers columns 97 to 102 and rows 52 to
  // 57, so this pixel is the first one past the corner.
  EXPECT_NE(image.GetPixel(103, 58), 0xFF000000u);
  EXPECT_EQ(image.GetPixel(0, 255), 0xFFFFFFFFu);
  // The squares of the end points are cut off by the image border, so only their inner part can be
  // checked.
  EXPECT_EQ(image.GetPixel(1, 253), 0xFF000000u);
  EXPECT_EQ(image.GetPixel(254, 0), 0xFFFFFFFFu);
  EXPECT_EQ(image.GetPixel(252, 1), 0xFF000000u);
}

}  // namespace
}  // namespace gesk
