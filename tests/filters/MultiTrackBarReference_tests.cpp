// Plain model of the multi-knob slider's values, clamps, order rule and mouse
// handling, run against the control on seeded random operation sequences.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "filters/MultiTrackBar.h"

namespace gesk {
namespace {

// The mouse methods take host coordinates, while Nearest and ValueAt take pixels from the bar's
// left edge.
struct RefSlider {
  int bx = 0, by = 0, w = 100, h = 10;
  double minimum = 0.0, maximum = 100.0;
  // Limits inside the range. SetRange overwrites both, so a limit has to be set after the range.
  double lower = 0.0, upper = 100.0;
  std::vector<double> values;
  bool dragging = false;
  // Stays set after the release, when only dragging ends; -1 until a press first hits the bar.
  int grabbed = -1;
  bool clampMax = true, clampMin = true, keepOrder = true;
  double gap = 1.0;

  // The minimum side runs last and wins when bounds cross: with maximum 5 and lower 60, a value of
  // 20 goes to 5 and then to 60.
  double Clamp(double v) const {
    if (clampMax) {
      if (v > maximum) v = maximum;
      if (v > upper) v = upper;
    }
    if (clampMin) {
      if (v < minimum) v = minimum;
      if (v < lower) v = lower;
    }
    return v;
  }
  void SetRange(double a, double b) {
    // Equal ends leave everything as it was, limits included. When the range does change, knobs
    // already stored are not clamped again.
    if (a == b) return;
    minimum = a;
    maximum = b;
    lower = a;
    upper = b;
  }
  void AddValue(double v) { values.push_back(Clamp(v)); }
  double GetValue(int i) const {
    if (i < 0 || i >= int(values.size())) return 0.0;
    return values[i];
  }
  // The left neighbour is checked first, the right one sees the adjusted value, and the clamp
  // comes last, so later steps win. Moving a knob to 5 between 10 and 10.5 gives 11, then 9.5,
  // which is below the left neighbour.
  void SetValue(int i, double v) {
    if (i < 0 || i >= int(values.size())) return;
    if (keepOrder) {
      if (i - 1 >= 0 && values[i - 1] >= v) v = values[i - 1] + gap;
      if (i + 1 < int(values.size()) && values[i + 1] <= v) v = values[i + 1] - gap;
    }
    values[i] = Clamp(v);
  }
  void SetValueUnordered(int i, double v) {
    if (i < 0 || i >= int(values.size())) return;
    values[i] = Clamp(v);
  }
  // The mean still passes the order rule: between two knobs both at 10 it is 10, pushed to 11 and
  // then to 9.
  void CentreKnob(int i) {
    if (i - 1 >= 0 && i + 1 < int(values.size())) SetValue(i, (values[i - 1] + values[i + 1]) / 2);
  }
  // Results are compared exactly with the control's, so regrouping this arithmetic could fail on
  // the last bit.
  double ValueAt(double px) const { return minimum + (maximum - minimum) / w * px; }
  int Nearest(double px) const {
    if (values.empty()) return -1;
    double v = ValueAt(px);
    int best = 0;
    double bestD = std::fabs(v - values[0]);
    for (int i = 1; i < int(values.size()); ++i) {
      double d = std::fabs(v - values[i]);
      // Strictly less, so a tie keeps the lower index: 15 between knobs at 10 and 20 picks knob 0.
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
    return best;
  }
  void MouseMove(int x, int) {
    if (values.empty() || !dragging || grabbed < 0) return;
    SetValue(grabbed, ValueAt(x - bx));
  }
  void MouseDown(int x, int y) {
    if (values.empty()) return;
    if (!(x >= bx && x < bx + w && y >= by && y < by + h)) return;
    dragging = true;
    grabbed = Nearest(x - bx);
    MouseMove(x, y);
  }
  void MouseUp() { dragging = false; }
};

void ExpectSame(const RefSlider& r, const CMultiTrackBar& s, int step) {
  ASSERT_EQ(int(r.values.size()), s.Count()) << "step " << step;
  // Runs one past each end to compare the out-of-range reads too, which are 0 in the model.
  for (int i = -1; i <= int(r.values.size()); ++i)
    ASSERT_EQ(r.GetValue(i), s.GetValue(i)) << "step " << step << " knob " << i;
  ASSERT_EQ(r.dragging, s.IsDragging()) << "step " << step;
  ASSERT_EQ(r.grabbed, s.GetGrabbed()) << "step " << step;
}

TEST(MultiTrackBarReference, RandomOperationSequencesMatchTheModel) {
  std::mt19937 rng(2601);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto real = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  for (int run = 0; run < 300; ++run) {
    RefSlider r;
    CMultiTrackBar s;
    int bx = pick(-20, 40), by = pick(-5, 20), w = pick(1, 300), h = pick(1, 20);
    r.bx = bx, r.by = by, r.w = w, r.h = h;
    s.SetBounds(bx, by, w, h);
    if (pick(0, 3) == 0) {
      // b may equal a or lie below it, so ignored and reversed ranges can both occur.
      double a = pick(0, 4) == 0 ? 5.0 : real(-50, 50), b = pick(0, 4) == 0 ? a : real(-50, 200);
      r.SetRange(a, b);
      s.SetRange(a, b);
    }
    if (pick(0, 4) == 0) {
      r.clampMax = false;
      s.SetClampToMaximum(false);
    }
    if (pick(0, 6) == 0) {
      r.clampMin = false;
      s.SetClampToMinimum(false);
    }
    if (pick(0, 3) == 0) {
      r.keepOrder = false;
      s.SetKeepOrder(false);
    }
    if (pick(0, 3) == 0) {
      // Drawn without regard to the range, so it can exceed the maximum; then the order of the
      // clamps shows.
      double l = real(-20, 60);
      r.lower = l;
      s.SetLowerLimit(l);
    }
    for (int step = 0; step < 40; ++step) {
      switch (pick(0, 7)) {
        case 0: {
          double v = pick(0, 2) == 0 ? double(pick(-10, 120)) : real(-300, 300);
          r.AddValue(v);
          s.AddValue(v);
          break;
        }
        case 1: {
          // Runs from -1 to the count; both ends name no knob and must change nothing.
          int i = pick(-1, int(r.values.size()));
          double v = pick(0, 1) ? double(pick(-10, 120)) : real(-300, 300);
          r.SetValue(i, v);
          s.SetValue(i, v);
          break;
        }
        case 2: {
          int i = pick(-1, int(r.values.size()));
          double v = real(-300, 300);
          r.SetValueUnordered(i, v);
          s.SetValueUnordered(i, v);
          break;
        }
        case 3: {
          int i = pick(-1, int(r.values.size()));
          r.CentreKnob(i);
          s.CentreKnob(i);
          break;
        }
        case 4:
        case 5: {
          int x = pick(bx - 30, bx + w + 30), y = pick(by - 5, by + h + 5);
          r.MouseDown(x, y);
          s.MouseDown(x, y);
          break;
        }
        case 6: {
          int x = pick(bx - 100, bx + w + 100), y = pick(by - 50, by + h + 50);
          r.MouseMove(x, y);
          s.MouseMove(x, y);
          break;
        }
        case 7:
          r.MouseUp();
          s.MouseUp();
          break;
      }
      // Steps stay below 40, so the label reads back as both numbers: 207 is run 2, step 7.
      ExpectSame(r, s, run * 100 + step);
    }
    for (int px = -5; px < w + 5; px += 3) ASSERT_EQ(r.Nearest(px), s.NearestKnob(px)) << run;
  }
}

TEST(MultiTrackBarReference, ListedEdgeCases) {
  CMultiTrackBar s;
  s.SetBounds(0, 0, 100, 10);
  s.AddValue(10);
  s.AddValue(20);
  s.SetValue(0, 25);
  EXPECT_EQ(s.GetValue(0), 19.0);
  s.SetValue(0, 10);
  s.SetValue(1, 5);
  EXPECT_EQ(s.GetValue(1), 11.0);
  // Midway between 10 and 11 at x = 10.5 is not a pixel; use knobs 10 and 20
  // and press at 15.
  s.SetValue(1, 20);
  s.MouseDown(15, 5);
  EXPECT_EQ(s.GetGrabbed(), 0);
  s.MouseUp();
  s.MouseMove(50, 5);
  // The press at 15 had already moved knob 0 there; the move to 50 came after the release.
  EXPECT_EQ(s.GetValue(0), 15.0);
  EXPECT_EQ(s.GetValue(-1), 0.0);
  EXPECT_EQ(s.GetValue(2), 0.0);
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// With the upper clamp off a knob may lie far past the bar (a brush file's
// width): it draws like any knob past the right end.
TEST(MultiTrackBarReference, KnobsFarPastTheBarDrawLikeOnesJustPastIt) {
  auto middle = [](double value) {
    CMultiTrackBar s;
    s.SetBounds(0, 0, 100, 10);
    // With the clamps on, 1e300 and 300 would both be stored as 100 and the comparison would prove
    // nothing.
    s.SetClampToMaximum(false);
    s.SetClampToMinimum(false);
    s.AddValue(value);
    s.Render();
    return s.Surface().GetPixel(50, 5);
  };
  EXPECT_EQ(middle(1e300), middle(300.0));
  EXPECT_EQ(middle(-1e300), middle(-300.0));
  EXPECT_NE(middle(300.0), middle(-300.0));
}

}  // namespace
}  // namespace gesk
