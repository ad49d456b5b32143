// The canvas view's geometry, scroll bars, visible and preview rects and
// floating move against a plain, slow restatement of the same arithmetic,
// over seeded random views, points and moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "image/MipLevels.h"
#include "image/TileBlit.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/ViewDocument.h"

namespace viewref {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// State of the reference view. The scroll (sx, sy) is in screen pixels but along the canvas axes,
// because it is applied before rotation and mirror. At zero scroll the canvas centre sits on the
// view centre. The angle is in radians, and mx and my are factors of 1 or -1.
struct View {
  double cw = 0, ch = 0;  // canvas size
  int vw = 2, vh = 2;     // client size, even
  double z = 1.0, sx = 0.0, sy = 0.0, a = 0.0, mx = 1.0, my = 1.0;
};

// Adds or takes off at most one turn, so the result lies in [0, 2 pi) only for inputs from -2 pi
// up to, but not including, 4 pi. The second test must follow the first: -1e-17 plus a turn rounds
// to exactly one turn, which then becomes 0.
inline double NormaliseAngle(double a) {
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

// Relies on an ascending table and gives the last entry not above z, or 0 when z lies below them
// all. With entries 0.5, 1 and 2, a zoom of 1.5 gives index 1 and exact false.
inline void FindZoomIndex(const std::vector<double>& t, double z, int& index, bool& exact) {
  index = 0;
  exact = false;
  for (int i = 0; i < int(t.size()); ++i) {
    if (t[i] == z) {
      index = i;
      exact = true;
      break;
    }
    if (t[i] < z) index = i;
  }
}

// Holds an index outside the table at the nearest end, so stepping in from the last entry or out
// from the first leaves the zoom there.
inline double GetZoomAt(const std::vector<double>& t, int i) {
  if (i < 0) return t.front();
  if (i >= int(t.size())) return t.back();
  return t[i];
}

inline double ClampZoom(const std::vector<double>& t, double z) {
  if (z < t.front()) return t.front();
  if (z > t.back()) return t.back();
  return z;
}

inline double ZoomIn(const std::vector<double>& t, double z) {
  int i;
  bool exact;
  FindZoomIndex(t, z, i, exact);
  return GetZoomAt(t, i + 1);
}

// An exact match steps to the entry below. Between two entries the index already names the lower
// one, so that is the step: with 0.5, 1 and 2 in the table, 1.5 goes to 1 and 1 goes to 0.5.
inline double ZoomOut(const std::vector<double>& t, double z) {
  int i;
  bool exact;
  FindZoomIndex(t, z, i, exact);
  return exact ? GetZoomAt(t, i - 1) : GetZoomAt(t, i);
}

// Exact comparison is enough, since a view without rotation or mirror holds these very values.
// Such views skip the sines and cosines.
inline bool Plain(const View& v) { return v.a == 0 && v.mx == 1.0 && v.my == 1.0; }

// Scales about the canvas centre, scrolls, rotates, mirrors, then shifts to the view centre. For a
// plain view 600 wide on a canvas 1000 wide at zoom 0.5 with sx 10, x = 700 lands at 300 + 10 +
// 200 * 0.5 = 410.
inline void CanvasToScreen(const View& v, double x, double y, double& px, double& py) {
  if (Plain(v)) {
    px = v.vw / 2.0 + v.sx + (x - v.cw / 2.0) * v.z;
    py = v.vh / 2.0 + v.sy + (y - v.ch / 2.0) * v.z;
    return;
  }
  double ux = (x - v.cw / 2.0) * v.z + v.sx;
  double uy = (y - v.ch / 2.0) * v.z + v.sy;
  // The turn is by -a here and by +a in ScreenToCanvas, which makes the two conversions inverses.
  const double t = -v.a;
  double rx = ux * std::cos(t) - uy * std::sin(t);
  double ry = ux * std::sin(t) + uy * std::cos(t);
  rx *= v.mx;
  ry *= v.my;
  px = v.vw / 2.0 + rx;
  py = v.vh / 2.0 + ry;
}

// Ignores angle and mirror even when the view has them. VisibleCanvasRect depends on this, and so
// does the comparison with the record's own conversion.
inline void ScreenToCanvasPlain(const View& v, double px, double py, double& x, double& y) {
  x = (px - v.vw / 2.0 - v.sx) / v.z + v.cw / 2.0;
  y = (py - v.vh / 2.0 - v.sy) / v.z + v.ch / 2.0;
}

// Undoes the steps of CanvasToScreen in reverse order, so the mirror goes first. A factor of 1 or
// -1 is its own inverse, so multiplying again removes it.
inline void ScreenToCanvas(const View& v, double px, double py, double& x, double& y) {
  if (Plain(v)) {
    ScreenToCanvasPlain(v, px, py, x, y);
    return;
  }
  double ux = px - v.vw / 2.0;
  double uy = py - v.vh / 2.0;
  ux *= v.mx;
  uy *= v.my;
  const double t = v.a;
  const double rx = ux * std::cos(t) - uy * std::sin(t);
  const double ry = ux * std::sin(t) + uy * std::cos(t);
  x = (rx - v.sx) / v.z + v.cw / 2.0;
  y = (ry - v.sy) / v.z + v.ch / 2.0;
}

// Works for any angle and mirror, because both turn about the view centre, and a point that the
// scroll brings there stays put.
inline void CenterOn(View& v, double x, double y) {
  v.sx = (v.cw / 2.0 - x) * v.z;
  v.sy = (v.ch / 2.0 - y) * v.z;
}

// Centres the canvas point first, then moves the scroll by the distance from the view centre to
// (px, py), turned back into the scroll's axes. The old scroll does not matter, as the first call
// sets it to zero.
inline void PlaceCanvasPointAt(View& v, double x, double y, double px, double py) {
  CenterOn(v, v.cw / 2.0, v.ch / 2.0);
  v.sx += (v.cw / 2.0 - x) * v.z;
  v.sy += (v.ch / 2.0 - y) * v.z;
  // Reflecting px across the view flips the sign of dx, the same as multiplying it by mx.
  if (v.mx != 1.0) px = v.vw - px;
  const double dx = px - v.vw / 2.0;
  const double dy = py - v.vh / 2.0;
  v.sx += dx * std::cos(v.a) - dy * std::sin(v.a);
  v.sy += dx * std::sin(v.a) + dy * std::cos(v.a);
}

// The far edges are included, so x may equal the canvas width, one past the last pixel.
inline void ClampToCanvas(const View& v, double& x, double& y) {
  x = std::clamp(x, 0.0, v.cw);
  y = std::clamp(y, 0.0, v.ch);
}

// One zoom step about the view centre (in: +1, out: -1), or to a given zoom.
inline void ZoomCentred(View& v, const std::vector<double>& t, int step, double setTo = 0) {
  double cx, cy;
  // The centre has to be read before the zoom changes, because the conversion uses the old zoom
  // and scroll. The whole-number halves lose nothing, as client sizes are even.
  ScreenToCanvas(v, v.vw / 2, v.vh / 2, cx, cy);
  // With the view centre off the canvas, the nearest canvas point is taken instead, so zooming
  // brings the canvas back to the centre.
  ClampToCanvas(v, cx, cy);
  if (step > 0)
    v.z = ZoomIn(t, v.z);
  else if (step < 0)
    v.z = ZoomOut(t, v.z);
  else
    v.z = ClampZoom(t, setTo);
  // The scroll is in screen pixels and scales with the zoom, so it is worked out again once the
  // new zoom is set.
  CenterOn(v, cx, cy);
}

// Keeps the canvas point under (px, py) in place. If that screen point is off the canvas, the
// nearest canvas point moves to it.
inline void ZoomAt(View& v, const std::vector<double>& t, int step, double px, double py) {
  double cx, cy;
  ScreenToCanvas(v, px, py, cx, cy);
  ClampToCanvas(v, cx, cy);
  v.z = step > 0 ? ZoomIn(t, v.z) : ZoomOut(t, v.z);
  PlaceCanvasPointAt(v, cx, cy, px, py);
}

// Removes the mirror and turns by +a, as ScreenToCanvas does, so the picture moves by exactly (dx,
// dy) on screen. There is no division by the zoom, since the scroll is in screen pixels.
inline void ScrollByScreenDelta(View& v, double dx, double dy) {
  const double ux = dx * v.mx, uy = dy * v.my;
  v.sx += ux * std::cos(v.a) - uy * std::sin(v.a);
  v.sy += ux * std::sin(v.a) + uy * std::cos(v.a);
}

// Drops the fraction towards zero, so -3.7 becomes -3. At zoom 1 and above the fraction is kept.
inline void SnapScrollToPixels(View& v) {
  if (v.z < 1) {
    v.sx = std::trunc(v.sx);
    v.sy = std::trunc(v.sy);
  }
}

// Scroll bars of the document window.
struct BarSetup {
  // The range is the scaled canvas plus one client size on each side. A canvas 1000 wide at zoom
  // 0.5 in a view 600 wide gives maximum 1700 and page 600, so positions run from 0 to 1100.
  int page, maximum;
};
inline BarSetup ScrollRangeX(const View& v) { return {v.vw, int(v.cw * v.z + 2.0 * v.vw)}; }
inline BarSetup ScrollRangeY(const View& v) { return {v.vh, int(v.ch * v.z + 2.0 * v.vh)}; }
// The position falls as the scroll grows. In the example of the range above, zero scroll gives 600
// + 250 - 300 = 550, the middle of 0 to 1100.
inline int ScrollPositionX(const View& v) { return int(v.vw + v.cw * v.z / 2 - v.sx - v.vw / 2); }
inline int ScrollPositionY(const View& v) { return int(v.vh + v.ch * v.z / 2 - v.sy - v.vh / 2); }
// Solves ScrollPositionX for the scroll. The position is whole, so the result carries whatever
// fraction half the scaled canvas width has.
inline double ScrollFromBarX(const View& v, int pos) {
  return v.vw + v.cw * v.z / 2 - pos - v.vw / 2;
}
inline double ScrollFromBarY(const View& v, int pos) {
  return v.vh + v.ch * v.z / 2 - pos - v.vh / 2;
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// Takes the view's top left corner and size as if the view were neither rotated nor mirrored. At
// zoom 1 with sx 300, a view 600 wide on a canvas 1000 wide starts at -100, which becomes x = 0
// and width 500.
inline Rect VisibleCanvasRect(const View& v) {
  double fx, fy;
  ScreenToCanvasPlain(v, 0, 0, fx, fy);
  Rect r{int(fx), int(fy), int(v.vw / v.z), int(v.vh / v.z)};
  if (r.x < 0) {
    r.w += r.x;
    r.x = 0;
  }
  if (r.y < 0) {
    r.h += r.y;
    r.y = 0;
  }
  // Limits the size to that of the canvas, not to its right edge: a rect starting at 500 may still
  // be 600 wide on a canvas of 1000. The width can also be negative here, when the canvas lies
  // wholly right of the view.
  if (r.w > v.cw) r.w = int(v.cw);
  if (r.h > v.ch) r.h = int(v.ch);
  return r;
}

// Moves the rect into layer coordinates before scaling, and adds the 128 to the size before
// scaling too. With x 100, offset 40, width 200 and scale 0.5 this gives x = 30 and width 164.
inline Rect PreviewRect(Rect r, double s, int ox, int oy) {
  return Rect{int((r.x - ox) * s), int((r.y - oy) * s), int((r.w + 128) * s), int((r.h + 128) * s)};
}

// Shift keeps a move on its dominant axis.
inline double MoveOffsetX(double x, double y, bool shift) {
  // The comparison is strict, so when both distances are equal neither axis is dropped and the
  // move stays diagonal.
  return shift && std::abs(y) > std::abs(x) ? 0.0 : x;
}
inline double MoveOffsetY(double x, double y, bool shift) {
  return shift && std::abs(x) > std::abs(y) ? 0.0 : y;
}
// Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
inline int RoundedMove(double offset) { return int(std::floor(offset + 0.5)); }

inline Rect Inflate(Rect r, int dx, int dy) {
  // An all-zero rect means no box and must stay recognisable as such, so it is not grown.
  if (r == Rect{}) return r;
  return Rect{r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy};
}

// Layer rectangle a move changes; (ox, oy) is the layer offset, (dx, dy) the
// move offset as the move reads it.
inline Rect MoveChangedRect(Rect box, int ox, int oy, bool cut, double dx, double dy) {
  Rect r{box.x - ox, box.y - oy, box.w, box.h};
  if (cut) {
    // A cut changes both the place left and the place reached. Growing each side by the size of
    // the offset covers both, whatever the direction. A copy changes only the place reached.
    r = Inflate(r, int(std::abs(dx)), int(std::abs(dy)));
  } else {
    r.x += int(dx);
    r.y += int(dy);
  }
  // The offset is truncated above, but the finished move rounds it: 2.5 counts as 2 here and lands
  // at 3. The two-pixel margin takes in that difference.
  return Inflate(r, 2, 2);
}

// Rounds towards minus infinity for a positive n, where plain division rounds towards zero: -3 by
// 2 gives -2, not -1. Without it, boxes at negative positions would snap inwards.
inline int FloorDiv(int a, int n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }

// A grown box gets one pixel on each side, then its edges move outwards to even canvas positions.
// Bounds from 4 to 7 become 3 to 8, then 2 to 8.
inline Rect FloatingBox(Rect bounds, bool grow) {
  if (!grow || bounds == Rect{}) return bounds;
  Rect r = Inflate(bounds, 1, 1);
  const int left = FloorDiv(r.x, 2) * 2, top = FloorDiv(r.y, 2) * 2;
  // Negating before and after turns the floor into a ceiling: a right edge of 7 gives
  // -FloorDiv(-7, 2) * 2 = 8.
  const int right = -FloorDiv(-(r.x + r.w), 2) * 2, bottom = -FloorDiv(-(r.y + r.h), 2) * 2;
  return Rect{left, top, right - left, bottom - top};
}

}  // namespace viewref

namespace gesk {
namespace {

using viewref::kPi;
using viewref::kTwoPi;

// Fixed seeds make a run repeatable with the same standard library. All draws share one sequence,
// so adding, removing or reordering a draw changes every case after it.
class TRandom {
 public:
  explicit TRandom(uint32_t seed) : rng_(seed) {}
  double Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
  }
  // Both ends are included, unlike Uniform, which leaves out its upper end.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return Uniform(0, 1) < p; }

 private:
  std::mt19937 rng_;
};

// Equal up to the last bits of the larger magnitude.
::testing::AssertionResult Close(double actual, double expected) {
  // The tolerance is relative for magnitudes above 1 and a fixed 1e-9 below, so values near zero
  // are not held to an impossibly small difference.
  const double tolerance = 1e-9 * std::max({1.0, std::fabs(actual), std::fabs(expected)});
  if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " but the reference gives " << expected;
}

// A document of one of a few canvas sizes, odd sides included, shown in a
// view of one of a few client sizes.
struct TSetup {
  int cw, ch, vw, vh;
};
// Client sizes must stay even, because the reference halves them both as integers and as doubles.
constexpr TSetup kSetups[] = {{1000, 800, 600, 400},
                              {1, 1, 2, 2},
                              {4097, 33, 1920, 1080},
                              {20000, 15000, 38, 1200},
                              {333, 777, 600, 400}};

viewref::View RandomView(TRandom& r, const TSetup& s, const std::vector<double>& table) {
  viewref::View v;
  v.cw = s.cw, v.ch = s.ch, v.vw = s.vw, v.vh = s.vh;
  // Three views in ten sit exactly on a table entry, which ZoomOut treats differently. The others
  // are spread evenly over the logarithm, so small zooms come up as often as large ones.
  v.z = r.Chance(0.3) ? table[r.Int(0, int(table.size()) - 1)]
                      : std::exp(r.Uniform(std::log(table.front()), std::log(table.back())));
  // Reaches far enough to scroll the canvas wholly out of the view on either side.
  const double reachX = s.cw * v.z + s.vw, reachY = s.ch * v.z + s.vh;
  v.sx = r.Chance(0.1) ? 0 : r.Uniform(-reachX, reachX);
  v.sy = r.Chance(0.1) ? 0 : r.Uniform(-reachY, reachY);
  const int kind = r.Int(0, 3);
  // A quarter of the views have no rotation, a quarter a multiple of 15 degrees, and the others
  // any angle. With the mirror off half the time, about one view in eight takes the plain path.
  v.a = kind == 0 ? 0 : kind == 1 ? r.Int(0, 23) * 15 * kPi / 180 : r.Uniform(0, kTwoPi);
  v.mx = r.Chance(0.5) ? -1.0 : 1.0;
  return v;
}

void Apply(TViewDocument& doc, const viewref::View& v) {
  CMangaViewInfo& info = doc.Info();
  info.SetZoom(v.z);
  info.SetScroll(v.sx, v.sy);
  info.SetAngle(v.a);
  // FlipMirror toggles, and the document is reused from case to case, so the current state has to
  // be compared first.
  if (info.IsMirrored() != (v.mx != 1.0)) info.FlipMirror();
}

::testing::AssertionResult SameState(TViewDocument& doc, const viewref::View& v) {
  const CMangaViewInfo& info = doc.Info();
  double mx, my;
  info.GetMirror(mx, my);
  // Zoom and angle must match to the last bit, while the scroll may differ by rounding, since it
  // passes through sines and cosines.
  if (info.GetScale() != v.z)
    return ::testing::AssertionFailure() << "zoom " << info.GetScale() << " not " << v.z;
  if (!Close(info.GetScrollX(), v.sx) || !Close(info.GetScrollY(), v.sy))
    return ::testing::AssertionFailure() << "scroll " << info.GetScrollX() << ","
                                         << info.GetScrollY() << " not " << v.sx << "," << v.sy;
  if (info.GetAngle() != v.a || mx != v.mx || my != v.my)
    return ::testing::AssertionFailure() << "angle " << info.GetAngle() << " mirror " << mx;
  return ::testing::AssertionSuccess();
}

TEST(ViewGeometryReference, ZoomStepsMatchTheTableWalk) {
  TViewDocument doc(100, 100, 100, 100);
  const std::vector<double>& table = doc.system.GetZoomTable();
  std::vector<double> zooms;
  for (double z : table) {
    zooms.push_back(z);
    // The nearest doubles on either side of an entry must not count as exact, and the lower one
    // belongs to the entry before.
    zooms.push_back(std::nextafter(z, 0.0));
    zooms.push_back(std::nextafter(z, 1e9));
  }
  TRandom r(2201);
  for (int i = 0; i < 3000; ++i)
    zooms.push_back(std::exp(r.Uniform(std::log(1e-4), std::log(1e4))));
  for (double z : zooms) {
    CMangaViewInfo& info = doc.Info();
    int index, refIndex;
    bool exact, refExact;
    const double found = info.FindZoomIndex(z, index, exact);
    viewref::FindZoomIndex(table, z, refIndex, refExact);
    ASSERT_EQ(index, refIndex) << z;
    ASSERT_EQ(exact, refExact) << z;
    ASSERT_EQ(found, table[refIndex]) << z;
    info.SetZoom(z);
    // SetZoom holds the zoom within the table, so the steps below are expected to start from the
    // held value, not from z.
    const double held = viewref::ClampZoom(table, z);
    ASSERT_EQ(info.GetScale(), held) << z;
    info.ZoomIn();
    ASSERT_EQ(info.GetScale(), viewref::ZoomIn(table, held)) << z;
    // Set again, because ZoomIn has already moved the zoom.
    info.SetZoom(z);
    info.ZoomOut();
    ASSERT_EQ(info.GetScale(), viewref::ZoomOut(table, held)) << z;
  }
  for (int i = -3; i < int(table.size()) + 3; ++i)
    ASSERT_EQ(doc.Info().GetZoomAt(i), viewref::GetZoomAt(table, i)) << i;
}

TEST(ViewGeometryReference, ConversionsMatchAtRandomViews) {
  TRandom r(2202);
  for (const TSetup& s : kSetups) {
    TViewDocument doc(s.cw, s.ch, s.vw, s.vh);
    const std::vector<double>& table = doc.system.GetZoomTable();
    for (int i = 0; i < 800; ++i) {
      const viewref::View v = RandomView(r, s, table);
      Apply(doc, v);
      ASSERT_TRUE(SameState(doc, v)) << i;
      // Points reach a whole canvas or view size beyond each side, so conversions outside the
      // canvas are compared as well.
      const double x = r.Uniform(-s.cw, 2.0 * s.cw), y = r.Uniform(-s.ch, 2.0 * s.ch);
      const double px = r.Uniform(-s.vw, 2.0 * s.vw), py = r.Uniform(-s.vh, 2.0 * s.vh);
      double ax, ay, ex, ey;
      doc.view.CanvasToScreen(x, y, ax, ay);
      viewref::CanvasToScreen(v, x, y, ex, ey);
      ASSERT_TRUE(Close(ax, ex)) << i;
      ASSERT_TRUE(Close(ay, ey)) << i;
      doc.view.ScreenToCanvas(px, py, ax, ay);
      viewref::ScreenToCanvas(v, px, py, ex, ey);
      ASSERT_TRUE(Close(ax, ex)) << i;
      ASSERT_TRUE(Close(ay, ey)) << i;
      doc.view.GetViewCenter(ax, ay);
      viewref::ScreenToCanvas(v, s.vw / 2, s.vh / 2, ex, ey);
      ASSERT_TRUE(Close(ax, ex)) << i;
      ASSERT_TRUE(Close(ay, ey)) << i;
      // The record's own conversions ignore the rotation and the mirror.
      doc.Info().CanvasToScreen(x, y, ax, ay);
      viewref::View plain = v;
      plain.a = 0, plain.mx = 1;
      viewref::CanvasToScreen(plain, x, y, ex, ey);
      ASSERT_TRUE(Close(ax, ex)) << i;
      ASSERT_TRUE(Close(ay, ey)) << i;
      doc.Info().ScreenToCanvas(px, py, ax, ay);
      viewref::ScreenToCanvasPlain(v, px, py, ex, ey);
      ASSERT_TRUE(Close(ax, ex)) << i;
      ASSERT_TRUE(Close(ay, ey)) << i;
    }
  }
}

TEST(ViewGeometryReference, ViewOperationsMatchAtRandomViews) {
  TRandom r(2203);
  for (const TSetup& s : kSetups) {
    TViewDocument doc(s.cw, s.ch, s.vw, s.vh);
    const std::vector<double>& table = doc.system.GetZoomTable();
    for (int i = 0; i < 600; ++i) {
      viewref::View v = RandomView(r, s, table);
      // Points on and well off the canvas and the view.
      const double x = r.Uniform(-s.cw, 2.0 * s.cw), y = r.Uniform(-s.ch, 2.0 * s.ch);
      const double px = r.Uniform(-s.vw, 2.0 * s.vw), py = r.Uniform(-s.vh, 2.0 * s.vh);
      const int op = r.Int(0, 10);
      // Both sides start from the same view, go through the same operation and are then compared,
      // so no error carries over from an earlier case.
      Apply(doc, v);
      switch (op) {
        case 0:
          doc.view.PlaceCanvasPointAt(x, y, px, py);
          viewref::PlaceCanvasPointAt(v, x, y, px, py);
          break;
        case 1:
          doc.view.CenterOn(x, y);
          viewref::CenterOn(v, x, y);
          break;
        case 2:
          doc.view.ZoomInAt(nullptr, px, py);
          viewref::ZoomAt(v, table, +1, px, py);
          break;
        case 3:
          doc.view.ZoomOutAt(nullptr, px, py);
          viewref::ZoomAt(v, table, -1, px, py);
          break;
        case 4:
          doc.view.ZoomInCentred(nullptr);
          viewref::ZoomCentred(v, table, +1);
          break;
        case 5:
          doc.view.ZoomOutCentred(nullptr);
          viewref::ZoomCentred(v, table, -1);
          break;
        case 6: {
          const double z = std::exp(r.Uniform(std::log(1e-3), std::log(1e3)));
          doc.view.SetZoomCentred(nullptr, z);
          viewref::ZoomCentred(v, table, 0, z);
          break;
        }
        case 7:
          doc.Info().ScrollByScreenDelta(px, py);
          viewref::ScrollByScreenDelta(v, px, py);
          break;
        case 8: {
          // This is the range that a single wrap brings into one turn.
          const double a = r.Uniform(-kTwoPi, 2 * kTwoPi - 1e-9);
          if (r.Chance(0.5)) {
            doc.view.SetRotation(nullptr, a, r.Chance(0.5));
            // Over this range the first wrap already lands within one turn, and the second leaves
            // it as it is.
            v.a = viewref::NormaliseAngle(viewref::NormaliseAngle(a));
          } else {
            // Half of a lies between -pi and 2 pi, so adding it to an angle within one turn stays
            // below two turns and needs only one wrap.
            const double d = a / 2;
            doc.view.RotateBy(nullptr, d);
            v.a = viewref::NormaliseAngle(viewref::NormaliseAngle(v.a + d));
          }
          break;
        }
        case 9:
          doc.view.ResetRotation(nullptr);
          // A reset also clears the mirror and leaves the scroll alone, which SameState checks
          // below.
          v.a = 0, v.mx = 1;
          break;
        default:
          doc.view.ToggleMirror(nullptr);
          v.mx = -v.mx;
          break;
      }
      ASSERT_TRUE(SameState(doc, v)) << "operation " << op << " case " << i;
      doc.Info().SnapScrollToPixels();
      viewref::SnapScrollToPixels(v);
      ASSERT_TRUE(SameState(doc, v)) << "snap after operation " << op << " case " << i;
    }
  }
}

TEST(ViewGeometryReference, AnglesWrapOnceIntoOneTurn) {
  TViewDocument doc(100, 100, 100, 100);
  const double cases[] = {0.0,
                          -0.0,
                          -1e-300,
                          -1e-17,
                          -kPi / 2,
                          -kTwoPi,
                          std::nextafter(-kTwoPi, 0.0),
                          std::nextafter(kTwoPi, 0.0),
                          kTwoPi,
                          std::nextafter(kTwoPi, 10.0),
                          3 * kPi,
                          kPi};
  // Exact equality is expected, since the same additions on the same doubles give the same bits.
  // The tiny negative angles vanish when a turn is added and must come out as 0.
  for (double a : cases) {
    const double expected = viewref::NormaliseAngle(a);
    doc.Info().SetAngle(a);
    EXPECT_EQ(doc.Info().GetAngle(), expected) << a;
    doc.view.SetTransformAngle(a);
    EXPECT_EQ(doc.view.GetTransformAngle(), expected) << a;
    doc.view.SetRotation(nullptr, a, false);
    EXPECT_EQ(doc.Info().GetAngle(), viewref::NormaliseAngle(expected)) << a;
  }
}

TEST(ViewGeometryReference, ScrollBarsMatchAtRandomViews) {
  TRandom r(2204);
  for (const TSetup& s : kSetups) {
    TViewDocument doc(s.cw, s.ch, s.vw, s.vh);
    CHeadlessScrollBar h, v;
    doc.view.SetScrollBars(&h, &v);
    const std::vector<double>& table = doc.system.GetZoomTable();
    for (int i = 0; i < 600; ++i) {
      viewref::View ref = RandomView(r, s, table);
      Apply(doc, ref);
      doc.view.UpdateScrollRange();
      const viewref::BarSetup rx = viewref::ScrollRangeX(ref), ry = viewref::ScrollRangeY(ref);
      ASSERT_EQ(h.Page(), rx.page) << i;
      ASSERT_EQ(h.Maximum(), rx.maximum) << i;
      ASSERT_EQ(v.Page(), ry.page) << i;
      ASSERT_EQ(v.Maximum(), ry.maximum) << i;
      // The bar keeps its position within its own range.
      ASSERT_EQ(h.Position(), std::clamp(viewref::ScrollPositionX(ref), 0, rx.maximum - rx.page))
          << i;
      ASSERT_EQ(v.Position(), std::clamp(viewref::ScrollPositionY(ref), 0, ry.maximum - ry.page))
          << i;
      // The drawn number may exceed the maximum less the page, so the expected scroll is worked
      // out from the position the bar reports, not from the number drawn.
      h.SetPosition(r.Int(0, rx.maximum));
      v.SetPosition(r.Int(0, ry.maximum));
      doc.view.ScrollFromBars();
      ref.sx = viewref::ScrollFromBarX(ref, h.Position());
      ref.sy = viewref::ScrollFromBarY(ref, v.Position());
      ASSERT_TRUE(SameState(doc, ref)) << i;
      doc.view.UpdateScrollPosition();
      // No clamp is needed this time, because the scroll came from a position the bar already
      // held.
      ASSERT_EQ(h.Position(), viewref::ScrollPositionX(ref)) << i;
      ASSERT_EQ(v.Position(), viewref::ScrollPositionY(ref)) << i;
    }
  }
}

TEST(ViewGeometryReference, VisibleAndPreviewRectsMatchAtRandomViews) {
  TRandom r(2205);
  for (const TSetup& s : kSetups) {
    TViewDocument doc(s.cw, s.ch, s.vw, s.vh);
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    const std::vector<double>& table = doc.system.GetZoomTable();
    for (int i = 0; i < 600; ++i) {
      const viewref::View v = RandomView(r, s, table);
      Apply(doc, v);
      viewref::Rect e = viewref::VisibleCanvasRect(v);
      // A canvas wholly right of or below the view shows nothing of it.
      e.w = std::max(e.w, 0), e.h = std::max(e.h, 0);
      const NRECT a = doc.view.GetVisibleCanvasRect();
      ASSERT_EQ((viewref::Rect{a.x, a.y, a.width, a.height}), e) << i;

      const int ox = r.Int(-3000, 3000), oy = r.Int(-3000, 3000);
      layer.SetOffset(ox, oy);
      double scale = 1, residual;
      // The expected scale comes from ChooseMipLevel itself, so this test checks the rect
      // arithmetic and that the view uses this scale, not the choice of level.
      ChooseMipLevel(v.z, scale, residual);
      // An empty visible rect still gives a preview size of 128 times the scale, since the margin
      // is added after the clamp to 0.
      const viewref::Rect p = viewref::PreviewRect(e, scale, ox, oy);
      const NRECT b = doc.view.GetPreviewRect();
      ASSERT_EQ((viewref::Rect{b.x, b.y, b.width, b.height}), p) << i;
      ASSERT_EQ(doc.view.GetPreviewScale(), scale) << i;
      // Without selected tiles the selection rect is the same.
      const NRECT c = doc.view.GetPreviewSelectionRect();
      ASSERT_EQ((viewref::Rect{c.x, c.y, c.width, c.height}), p) << i;
    }
  }
}

// The pixels of a layer of any depth as values: a block, a marked pixel in
// it, and 0 for nothing (a transparent 32-bit pixel whatever its colour).
struct TDepthPixels {
  CMangaLayer& layer;
  uint32_t block, mark;

  // Frees the tiles of all three depths, so it works without asking for the layer's type.
  void Clear() {
    layer.GetTile32().FreeAllTiles();
    layer.GetTile8().FreeAllTiles();
    layer.GetTile1().FreeAllTiles();
  }
  void Fill(const NRECT& r, uint32_t v) {
    if (layer.GetType() == kLayer32) FillRect(layer.GetTile32(), r.x, r.y, r.width, r.height, v);
    if (layer.GetType() == kLayer8)
      FillRect(layer.GetTile8(), r.x, r.y, r.width, r.height, uint8_t(v));
    // A 1-bit layer ignores v and sets the pixels to 1, so its block and its mark look alike.
    if (layer.GetType() == kLayer1) FillRectValue(layer.GetTile1(), r.x, r.y, r.width, r.height, 1);
  }
  uint32_t Get(int x, int y) {
    if (layer.GetType() == kLayer8) return layer.GetTile8().GetPixel(x, y);
    if (layer.GetType() == kLayer1) return layer.GetTile1().GetPixel(x, y);
    const uint32_t p = layer.GetTile32().GetPixel(x, y);
    return p >> 24 ? p : 0;
  }
};

TEST(ViewGeometryReference, MovesMatchAtRandomOffsets) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  constexpr int kW = 160, kH = 120;
  TRandom r(2206);
  struct Depth {
    int kind;
    uint32_t block, mark;
  } depths[] = {{kLayer32, 0xFF102030, 0xFFFFFFFF}, {kLayer8, 100, 255}, {kLayer1, 1, 1}};
  for (const Depth& depth : depths) {
    TViewDocument doc(kW, kH, 100, 100, depth.kind);
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    TDepthPixels pixels{layer, depth.block, depth.mark};
    for (int i = 0; i < 60; ++i) {
      // One marked pixel in a small block, so where the block lands shows.
      const NRECT content(r.Int(0, kW - 8), r.Int(0, kH - 8), r.Int(1, 8), r.Int(1, 8));
      pixels.Clear();
      pixels.Fill(content, depth.block);
      pixels.Fill(NRECT(content.x, content.y, 1, 1), depth.mark);
      const int ox = r.Int(-20, 20), oy = r.Int(-20, 20);
      layer.SetOffset(ox, oy);
      const bool cut = r.Chance(0.5);
      doc.view.BeginMove(cut);
      // The floating box is in canvas coordinates, which are the layer's coordinates plus its
      // offset.
      const viewref::Rect box{content.x + ox, content.y + oy, content.width, content.height};
      ASSERT_EQ(doc.view.GetFloatingBox(), NRECT(box.x, box.y, box.w, box.h)) << i;

      // Whole, half and arbitrary drag steps; ties of the two axes too.
      double mx = 0, my = 0;
      for (int step = r.Int(1, 3); step > 0; --step) {
        const double dx = r.Int(-60, 60) / (r.Chance(0.5) ? 1.0 : 2.0);
        // One step in five makes both distances equal in size, the tie that Shift must not resolve
        // to a single axis.
        const double dy = r.Chance(0.2) ? (r.Chance(0.5) ? dx : -dx) : r.Uniform(-60, 60);
        doc.view.MoveBy(dx, dy);
        mx += dx, my += dy;
      }
      const bool shift = r.Chance(0.5);
      // Set in every case, pressed or not, because the key state outlasts the case. It must come
      // before the offsets are read.
      platform.keys.SetKeyDown(VK_SHIFT, shift);
      const double ex = viewref::MoveOffsetX(mx, my, shift);
      const double ey = viewref::MoveOffsetY(mx, my, shift);
      ASSERT_EQ(doc.view.GetMoveOffsetX(), ex) << i;
      ASSERT_EQ(doc.view.GetMoveOffsetY(), ey) << i;
      const viewref::Rect changed = viewref::MoveChangedRect(box, ox, oy, cut, ex, ey);
      const NRECT a = doc.view.GetMoveChangedRect();
      ASSERT_EQ((viewref::Rect{a.x, a.y, a.width, a.height}), changed) << i;

      doc.view.RestoreFloatingSource();
      doc.view.EndMove();
      const int lx = content.x + viewref::RoundedMove(ex);
      const int ly = content.y + viewref::RoundedMove(ey);
      const bool moved = lx != content.x || ly != content.y;
      // A mark that lands outside the layer has no pixel to compare, so only the source is checked
      // then.
      const bool onLayer = lx >= 0 && ly >= 0 && lx < kW && ly < kH;
      if (onLayer) {
        ASSERT_EQ(pixels.Get(lx, ly), depth.mark) << "depth " << depth.kind << " case " << i;
      }
      // The source pixel, unless the moved block covers it: kept by a copy
      // and by a move rounded to nothing, cleared by a cut.
      const bool covered = lx <= content.x && content.x < lx + content.width && ly <= content.y &&
                           content.y < ly + content.height;
      const uint32_t source = pixels.Get(content.x, content.y);
      if (!moved || (!cut && !covered)) {
        ASSERT_EQ(source, depth.mark) << "depth " << depth.kind << " case " << i;
      }
      if (moved && cut && !covered) {
        ASSERT_EQ(source, 0u) << "depth " << depth.kind << " case " << i;
      }
    }
  }
}

TEST(ViewGeometryReference, FloatingBoxesMatchAtRandomSelections) {
  constexpr int kW = 300, kH = 260;
  TViewDocument doc(kW, kH, 100, 100);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  CImageTile8& mask = doc.engine.GetCurrentSelection()->GetMask();
  TRandom r(2207);
  for (int i = 0; i < 150; ++i) {
    // Tiles and mask are both emptied, or pixels of an earlier case would widen the bounds.
    layer.GetTile32().FreeAllTiles();
    mask.FreeAllTiles();
    const NRECT bounds(r.Int(0, kW - 60), r.Int(0, kH - 60), r.Int(1, 60), r.Int(1, 60));
    const bool selected = r.Chance(0.5);
    int ox = 0, oy = 0;
    viewref::Rect expected{bounds.x, bounds.y, bounds.width, bounds.height};
    if (selected) {
      // A selection's bounds are of its non-zero pixels, however faint.
      FillRect(mask, bounds.x, bounds.y, bounds.width, bounds.height, uint8_t(r.Int(1, 255)));
      FillRect(layer.GetTile32(), bounds.x, bounds.y, bounds.width, bounds.height, 0xFF808080);
    } else {
      // A layer moved off the canvas origin, odd canvas positions included.
      ox = r.Int(-90, 90), oy = r.Int(-90, 90);
      layer.SetOffset(ox, oy);
      // Alpha 1 is the faintest pixel that is not transparent, and it must still count towards the
      // layer's bounds.
      FillRect(layer.GetTile32(), bounds.x, bounds.y, bounds.width, bounds.height, 0x01000000);
      expected.x += ox, expected.y += oy;
    }
    const bool transform = r.Chance(0.5);
    if (transform) {
      doc.view.BeginTransform();
    } else {
      doc.view.BeginMove(false);
    }
    // Only a transform grows its box and evens its edges; a move keeps the bare bounds.
    const viewref::Rect e = viewref::FloatingBox(expected, transform);
    const NRECT& a = doc.view.GetFloatingBox();
    ASSERT_EQ((viewref::Rect{a.x, a.y, a.width, a.height}), e) << i;
    // The box is evened on the canvas, so its origin on the layer can be odd: a left edge of 2
    // with an offset of 3 gives -1.
    ASSERT_EQ(doc.view.GetBoxOriginX(), e.x - ox) << i;
    ASSERT_EQ(doc.view.GetBoxOriginY(), e.y - oy) << i;
    doc.view.RestoreFloatingSource();
    if (transform) {
      doc.view.EndTransform();
    } else {
      doc.view.EndMove();
    }
    // A case with a selection does not set the offset and expects it to be 0, so it is put back
    // here.
    layer.SetOffset(0, 0);
  }
}

}  // namespace
}  // namespace gesk
