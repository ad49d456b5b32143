#include "filters/MultiTrackBar.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

// A 100-pixel bar over 0..100 (one value per pixel), knobs at the values.
void Place(CMultiTrackBar& bar, std::initializer_list<double> knobs) {
  bar.SetBounds(10, 5, 100, 12);
  bar.SetRange(0, 100);
  for (double v : knobs) bar.AddValue(v);
}

TEST(MultiTrackBar, OrderedSetStaysAGapFromItsNeighbours) {
  struct {
    int knob;
    double value;
    double stored;
  } cases[] = {{0, 25, 19}, {1, 5, 11}, {0, 3, 3}, {1, 150, 100}, {0, -7, 0}};
  for (const auto& c : cases) {
    CMultiTrackBar bar;
    Place(bar, {10, 20});
    bar.SetValue(c.knob, c.value);
    EXPECT_DOUBLE_EQ(bar.GetValue(c.knob), c.stored) << c.knob << " set to " << c.value;
  }
  CMultiTrackBar free;
  Place(free, {10, 20});
  free.SetKeepOrder(false);
  free.SetValue(0, 25);
  EXPECT_DOUBLE_EQ(free.GetValue(0), 25);
}

TEST(MultiTrackBar, ClampsToRangeAndLimitsUnlessSwitchedOff) {
  CMultiTrackBar bar;
  Place(bar, {});
  bar.SetLowerLimit(30);
  bar.AddValue(10);   // held at the lower limit
  bar.AddValue(250);  // at the maximum
  EXPECT_DOUBLE_EQ(bar.GetValue(0), 30);
  EXPECT_DOUBLE_EQ(bar.GetValue(1), 100);
  bar.SetClampToMaximum(false);
  bar.SetValueUnordered(1, 300);
  EXPECT_DOUBLE_EQ(bar.GetValue(1), 300);
  bar.SetValueUnordered(1, -5);
  EXPECT_DOUBLE_EQ(bar.GetValue(1), 30);

  bar.SetRange(7, 7);  // equal ends change nothing
  EXPECT_DOUBLE_EQ(bar.ValueAt(50), 50);
  EXPECT_DOUBLE_EQ(bar.GetValue(-1), 0.0);
  EXPECT_DOUBLE_EQ(bar.GetValue(2), 0.0);
  bar.SetValue(2, 5);  // out of range: ignored
  EXPECT_EQ(bar.Count(), 2);
}

TEST(MultiTrackBar, PressGrabsNearestKnobAndDragsUntilRelease) {
  CMultiTrackBar bar;
  Place(bar, {40, 60});
  bar.MouseDown(10 + 50, 8);  // midway: the lower index wins
  EXPECT_TRUE(bar.IsDragging());
  EXPECT_EQ(bar.GetGrabbed(), 0);
  EXPECT_DOUBLE_EQ(bar.GetValue(0), 50);  // the press moves it at once
  bar.MouseMove(10 + 500, 200);           // far right, and off the bar vertically
  EXPECT_DOUBLE_EQ(bar.GetValue(0), 59);  // the next knob less the gap
  bar.MouseUp();
  bar.MouseMove(10 + 5, 8);
  EXPECT_DOUBLE_EQ(bar.GetValue(0), 59);
  EXPECT_EQ(bar.GetGrabbed(), 0);

  CMultiTrackBar outside;
  Place(outside, {40});
  for (auto [x, y] : {std::pair{9, 8}, {110, 8}, {50, 4}, {50, 17}}) {
    outside.MouseDown(x, y);
    EXPECT_FALSE(outside.IsDragging()) << x << "," << y;
    EXPECT_DOUBLE_EQ(outside.GetValue(0), 40);
  }
  CMultiTrackBar empty;
  Place(empty, {});
  empty.MouseDown(50, 8);
  EXPECT_FALSE(empty.IsDragging());
}

TEST(MultiTrackBar, CentreKnobTakesTheMeanOfBothNeighbours) {
  CMultiTrackBar bar;
  Place(bar, {10, 15, 50});
  bar.CentreKnob(1);
  EXPECT_DOUBLE_EQ(bar.GetValue(1), 30);
  bar.CentreKnob(0);  // no left neighbour
  EXPECT_DOUBLE_EQ(bar.GetValue(0), 10);
}

TEST(MultiTrackBar, DrawsMarkersOrKeyedPicturesInsideAnOutline) {
  CMultiTrackBar one;
  Place(one, {30});
  one.Render();
  const CImage32& s = one.Surface();
  EXPECT_EQ(s.GetPixel(30, 5), 0xFFFF0000u);  // the 2-pixel line
  EXPECT_EQ(s.GetPixel(31, 5), 0xFFFF0000u);
  EXPECT_EQ(s.GetPixel(32, 5), 0xFFFFFFFFu);
  const uint32_t tinted = s.GetPixel(10, 5);  // the bar left of it
  EXPECT_NE(tinted, 0xFFFFFFFFu);
  EXPECT_EQ(tinted & 0xFF0000u, 0xFF0000u);
  EXPECT_NE(s.GetPixel(0, 5), tinted);  // the outline over it

  CMultiTrackBar two;
  Place(two, {30, 70});
  two.Render();
  EXPECT_EQ(two.Surface().GetPixel(70, 5), 0xFFFF0000u);
  EXPECT_NE(two.Surface().GetPixel(69, 5), 0xFFFFFFFFu);
  EXPECT_EQ(two.Surface().GetPixel(50, 5), 0xFFFFFFFFu);

  CMultiTrackBar pictured;
  Place(pictured, {50});
  CImage32 knob(5, 4);
  knob.Fill(0xFF00FF00);
  knob.SetPixel(0, 0, 0xFF0000FF);  // keyed out
  pictured.AddKnobImage(knob, 3);
  CImage32 host(200, 40);
  host.Fill(0);
  pictured.PaintToImage(host);  // at the bounds' position
  EXPECT_EQ(host.GetPixel(10 + 48, 5 + 3), 0xFFFFFFFFu);
  EXPECT_EQ(host.GetPixel(10 + 49, 5 + 3), 0xFF00FF00u);
  EXPECT_EQ(host.GetPixel(10 + 52, 5 + 6), 0xFF00FF00u);
  EXPECT_EQ(host.GetPixel(10 + 53, 5 + 6), 0xFFFFFFFFu);
  EXPECT_EQ(host.GetPixel(9, 5), 0u);
}

}  // namespace
}  // namespace gesk
