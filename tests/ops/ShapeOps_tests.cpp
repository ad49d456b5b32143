/*
 * Draws shapes through the shape operations on a fake edit host and checks what they leave behind:
 * inked pixels on a raster layer or an object on a vector layer, and a labelled undo step. A test
 * sets options, view angle, layer or selection on its host first, then calls the operation, then
 * reads the layer and the undo list. The operations that take a point list empty the caller's copy
 * when they run, so tests comparing two runs build a fresh list for each. The busy flag lives
 * outside the host and has to be cleared before the next test starts.
 */
#include "ops/ShapeOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document/ToolState.h"
#include "support/DocumentFixture.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_doc::LanguageScope;
using testing_ops::FakeEditHost;
using testing_ops::Inked;

constexpr uint32_t kBlack = 0xFF000000;

// The inked columns of a layer row, as a list.
std::vector<int> InkedColumns(CMangaLayer& layer, int y, int w) {
  std::vector<int> out;
  for (int x = 0; x < w; ++x)
    if (Inked(layer, x, y)) out.push_back(x);
  return out;
}

// Every pixel of the layer, for byte-for-byte comparisons.
std::vector<uint32_t> Snapshot(CMangaLayer& layer) {
  std::vector<uint32_t> out;
  for (int y = 0; y < layer.GetHeight(); ++y)
    for (int x = 0; x < layer.GetWidth(); ++x) {
      // One 32-bit word per pixel, row by row, whatever the depth, so pixel (x, y) sits at index y
      // * width + x. Kinds other than 32 and 8 bits are read as 1 bit, so pass raster layers only.
      switch (layer.GetType()) {
        case kLayer32:
          out.push_back(layer.GetTile32().GetPixel(x, y));
          break;
        case kLayer8:
          out.push_back(layer.GetTile8().GetPixel(x, y));
          break;
        default:
          out.push_back(layer.GetTile1().GetPixel(x, y));
      }
    }
  return out;
}

// Holds the busy flag for a scope. The destructor clears it even when a failed ASSERT returns
// early from the test; a flag left set would make later tests see their shapes refused.
struct BusyHold {
  BusyHold() { SetBusyFlag(1); }
  ~BusyHold() { SetBusyFlag(0); }
};

TEST(FillOrAddRect, UnrotatedRectangleIsTruncatedNotAntiAliasedEitherWay) {
  struct Case {
    double x, w;
    uint8_t aa;
  } cases[] = {{10.9, 5.9, 0}, {10.9, 5.9, 1}, {16.8, -5.9, 0}, {16.8, -5.9, 1}};
  // A negative width is folded before anything is truncated: 16.8 - 5.9 gives a left edge of 10.9,
  // the same as the first pair. Then the left edge becomes 10 and the width 5, which inks columns
  // 10 to 14. Truncating first would give 16 - 5 = 11, and rounding would give 11 and a width of
  // 6.
  for (const Case& c : cases) {
    for (int kind : {kLayer1, kLayer8, kLayer32}) {
      FakeEditHost host(64, 32, kind);
      host.Options().fillAA = c.aa;
      FillOrAddRect(&host, nullptr, c.x, 4, c.w, 8, 5.9, 8, kBlack, 255);
      EXPECT_EQ(InkedColumns(host.Layer(), 8, 64), (std::vector<int>{10, 11, 12, 13, 14}))
          << c.x << " " << c.w << " aa " << int(c.aa) << " kind " << kind;
      // Column 10 has full coverage even with anti-aliasing on, so the fraction of 10.9 leaves no
      // soft edge.
      if (kind == kLayer8) {
        EXPECT_EQ(host.Layer().GetTile8().GetPixel(10, 8), 255);
      }
      ASSERT_EQ(host.undo.GetCount(), 1);
      EXPECT_EQ(host.undo.PeekUndo()->label, "Fill (Rect)");
    }
  }
}

TEST(FillOrAddRect, RotatedViewFollowsTheScreenButTheObjectKeepsTheBox) {
  // A 20-pixel square turned by 45 degrees about (50, 50) reaches 10 * sqrt(2), about 14 pixels,
  // from its centre along the axes. Row 38 is 12 above the centre and so inside, while (41, 41) is
  // about 9 away on both axes, 18 in sum, and outside.
  const double quarter = std::atan(1.0);  // 45 degrees
  FakeEditHost raster(100, 100, kLayer8);
  raster.angle = quarter;
  FillOrAddRect(&raster, nullptr, 40, 40, 20, 20, 20, 20, kBlack, 255);
  EXPECT_TRUE(Inked(raster.Layer(), 50, 38));   // the diamond's top reaches past the box
  EXPECT_FALSE(Inked(raster.Layer(), 41, 41));  // and leaves the box's corner empty
  EXPECT_TRUE(Inked(raster.Layer(), 50, 50));

  FakeEditHost vec(100, 100, kLayerVector);
  vec.angle = quarter;
  // Dragged from (60, 60) up and to the left: the object stores the box folded to (40, 40, 20,
  // 20), and the view's angle does not alter it. The alpha of 77 is kept apart from the colour,
  // whose own top byte stays FF.
  FillOrAddRect(&vec, nullptr, 60, 60, -20, -20, 20, 20, 0xFF112233, 77);
  ASSERT_EQ(vec.Layer().GetVectorList().GetCount(), 1);
  const CMangaVector& o = *vec.Layer().GetVectorList().GetItem(0);
  EXPECT_EQ(o.GetType(), 1);
  EXPECT_EQ(o.GetRect(), NRECT(40, 40, 20, 20));
  EXPECT_EQ(o.GetColor(), 0xFF112233u);
  EXPECT_EQ(o.GetProp().alpha, 77);
}

// A five-pointed star drawn in one stroke crosses itself: the pentagon in the
// middle is wound twice.
TPointList Star(double cx, double cy, double r) {
  TPointList p;
  for (int i = 0; i < 5; ++i) {
    // Starts at the top, since y grows downwards, and turns by 144 degrees a step, so each point
    // skips a neighbour. That order is what makes the outline cross itself.
    const double a = -std::acos(-1.0) / 2 + i * 4 * std::acos(-1.0) / 5;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

TEST(FillOrAddPolygon, StarIsSolidUnderNonZeroAndHollowUnderOddEven) {
  for (uint8_t oddEven : {0, 1}) {
    FakeEditHost host(100, 100, kLayer8);
    host.Options().fillOddEven = oddEven;
    TPointList star = Star(50, 50, 40);
    FillOrAddPolygon(&host, nullptr, star, kBlack, 255);
    // The operation uses up the caller's list.
    EXPECT_TRUE(star.empty());
    // The centre has winding number 2: not zero, so solid under the first rule, but even, so
    // hollow under the second. The point at (50, 15) is wound once and is inked under both.
    EXPECT_EQ(Inked(host.Layer(), 50, 50), oddEven == 0) << int(oddEven);
    EXPECT_TRUE(Inked(host.Layer(), 50, 15));  // a point of the star
  }
}

TEST(FillOrAddLine, SelfCrossingLineIsSolidWhateverTheRule) {
  for (uint8_t oddEven : {0, 1}) {
    FakeEditHost host(100, 100, kLayer8);
    host.Options().fillOddEven = oddEven;
    host.Options().fillWidth = 6;
    // The first and last strokes cross at (50, 50). Both cover that spot, so applying the odd-even
    // option to the line's outline could punch a hole there.
    TPointList zig = {{10, 10}, {90, 90}, {90, 10}, {10, 90}};
    FillOrAddLine(&host, nullptr, zig, kBlack, 255);
    EXPECT_TRUE(zig.empty());
    EXPECT_TRUE(Inked(host.Layer(), 50, 50)) << int(oddEven);  // where the line crosses itself
    EXPECT_EQ(host.undo.PeekUndo()->label, "Fill (Line)");
  }
}

TEST(FillOrAddPolygon, RepeatedClosingPointIsDroppedBeforeFillAndObject) {
  FakeEditHost plain(64, 64, kLayer8), closed(64, 64, kLayer8);
  TPointList a = {{10, 10}, {50, 12}, {30, 50}};
  // The same triangle with its first point repeated at the end, as when the user closes the
  // outline by clicking the start again.
  TPointList b = {{10, 10}, {50, 12}, {30, 50}, {10, 10}};
  FillOrAddPolygon(&plain, nullptr, a, kBlack, 255);
  FillOrAddPolygon(&closed, nullptr, b, kBlack, 255);
  EXPECT_EQ(Snapshot(plain.Layer()), Snapshot(closed.Layer()));

  FakeEditHost vec(64, 64, kLayerVector);
  vec.Options().fillOddEven = 1;
  TPointList c = {{10, 10}, {50, 12}, {30, 50}, {10, 10}};
  FillOrAddPolygon(&vec, nullptr, c, kBlack, 255);
  const CMangaVector& o = *vec.Layer().GetVectorList().GetItem(0);
  EXPECT_EQ(o.GetType(), 2);
  // Three points, not four: the object is stored without the repeated one, and it carries the
  // odd-even option along.
  EXPECT_EQ(o.GetPoints().size(), 3u);
  EXPECT_EQ(o.GetProp().oddEven, 1);
  EXPECT_TRUE(c.empty());
}

TEST(FillOrAddFrame, BandLiesOnOneSideAndTheInsideStaysEmpty) {
  FakeEditHost host(100, 100, kLayer8);
  host.Options().fillWidth = 5;
  TPointList square = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
  FillOrAddFrame(&host, nullptr, square, kBlack, 255);
  // A band of 5 going inwards from the edge at x = 20 covers column 22 but not 17, and ends long
  // before the middle.
  EXPECT_TRUE(Inked(host.Layer(), 22, 50));
  EXPECT_FALSE(Inked(host.Layer(), 50, 50));
  EXPECT_FALSE(Inked(host.Layer(), 17, 50));  // not outside the clicked outline
  EXPECT_EQ(host.undo.PeekUndo()->label, "Fill (Frame)");

  FakeEditHost rect(100, 100, kLayer8);
  rect.Options().fillWidth = 5;
  FillOrAddRectFrame(&rect, nullptr, 20, 20, 60, 60, 60, 60, kBlack, 255);
  // With the view not turned, the rectangle frame must match the four-point frame on the same box
  // pixel for pixel, corners included.
  EXPECT_EQ(Snapshot(rect.Layer()), Snapshot(host.Layer()));
  EXPECT_EQ(rect.undo.PeekUndo()->label, "Fill (RectFrame)");
}

// The rectangle frame does not heed the busy flag while the other five shapes do. The last call
// runs with the flag still held, so its undo step shows that difference and not a cleared flag.
TEST(EditFrame, BusyStopsEveryShapeButTheRectangleFrame) {
  FakeEditHost host(64, 64, kLayer8);
  BusyHold busy;
  TPointList p1 = {{1, 1}, {30, 2}, {20, 30}}, p2 = p1, p3 = p1;
  FillOrAddRect(&host, nullptr, 1, 1, 20, 20, 20, 20, kBlack, 255);
  FillOrAddEllipse(&host, nullptr, 1, 1, 20, 20, 20, 20, kBlack, 255);
  FillOrAddPolygon(&host, nullptr, p1, kBlack, 255);
  FillOrAddLine(&host, nullptr, p2, kBlack, 255);
  FillOrAddFrame(&host, nullptr, p3, kBlack, 255);
  EXPECT_EQ(host.undo.GetCount(), 0);
  // Not even an empty tile is allocated by a refused shape.
  EXPECT_FALSE(host.Layer().GetTile8().HasAnyTile());
  EXPECT_EQ(p1.size(), 3u);  // a busy tool leaves the clicks alone
  FillOrAddRectFrame(&host, nullptr, 1, 1, 20, 20, 20, 20, kBlack, 255);
  EXPECT_EQ(host.undo.GetCount(), 1);
  EXPECT_TRUE(host.Layer().GetTile8().HasAnyTile());
}

TEST(EditFrame, HiddenLockedOrUnusableInputChangesNothing) {
  // The first two cases use ordinary numbers, so only the layer's state can stop them; the other
  // three use a visible, unlocked layer, so only the numbers can. 1e300 is finite and would pass a
  // plain test for NaN and infinity, yet it cannot be converted to an int.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    bool hide, lock;
    double x, w;
  } cases[] = {{"hidden", true, false, 4, 10},
               {"locked", false, true, 4, 10},
               {"nan", false, false, nan, 10},
               {"huge", false, false, 4, 1e300},
               {"infinite", false, false, -std::numeric_limits<double>::infinity(), 10}};
  for (const Case& c : cases) {
    for (int kind : {kLayer8, kLayerVector}) {
      FakeEditHost host(64, 64, kind);
      host.Layer().GetProperties().visible = c.hide ? 0 : 1;
      host.Layer().GetProperties().locked = c.lock ? 1 : 0;
      // The same bad numbers go in as point coordinates, so the polygon meets them too.
      TPointList points = {{c.x, 1}, {c.w, 2}, {20, 30}};
      FillOrAddRect(&host, nullptr, c.x, 1, c.w, 20, c.w, 20, kBlack, 255);
      FillOrAddRectFrame(&host, nullptr, c.x, 1, c.w, 20, c.w, 20, kBlack, 255);
      FillOrAddPolygon(&host, nullptr, points, kBlack, 255);
      EXPECT_EQ(host.undo.GetCount(), 0) << c.what << " kind " << kind;
      EXPECT_EQ(host.Layer().GetVectorList().GetCount(), 0) << c.what;
      EXPECT_FALSE(host.Layer().GetTile8().HasAnyTile()) << c.what;
      // Unlike a busy refusal, which leaves the points alone, these refusals still empty the list.
      EXPECT_TRUE(points.empty()) << c.what;
    }
  }
}

TEST(EditFrame, SelectionConfinesThePaintAndUndoRestoresEveryByte) {
  for (int kind : {kLayer1, kLayer8, kLayer32}) {
    FakeEditHost host(300, 200, kind);
    CMangaLayer& layer = host.Layer();
    // A pattern under the shape, so that kept bytes are seen to be kept.
    for (int y = 0; y < 200; y += 3)
      for (int x = 0; x < 300; x += 5) {
        if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, 0x80FF0000u + uint32_t(x));
        if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(x));
        if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
      }
    // The selection lies wholly inside the ellipse, so its 20 x 10 pixels are the only ones that
    // may change.
    CImageTile8& sel = host.engine.GetCurrentSelection()->GetMask();
    for (int y = 140; y < 150; ++y)
      for (int x = 140; x < 160; ++x) sel.SetPixel(x, y, 255);
    const std::vector<uint32_t> before = Snapshot(layer);
    host.Options().fillAA = 1;
    FillOrAddEllipse(&host, nullptr, 20, 20, 260, 170, 260, 170, 0xFF0000FF, 255);
    const std::vector<uint32_t> after = Snapshot(layer);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x)
        if (!(x >= 140 && x < 160 && y >= 140 && y < 150)) {
          ASSERT_EQ(after[size_t(y) * 300 + x], before[size_t(y) * 300 + x]) << x << "," << y;
        }
    EXPECT_TRUE(Inked(layer, 150, 145));
    ASSERT_EQ(host.undo.GetCount(), 1);
    // The step's rect: the two tile rects met.
    EXPECT_EQ(host.undo.PeekUndo()->rect, NRECT(128, 128, 129, 129));
    // Undo has to bring back the pattern as well as remove the ellipse, so the comparison is with
    // the snapshot and not with an empty layer.
    host.undo.UndoRedo(0, host.engine, nullptr);
    EXPECT_EQ(Snapshot(layer), before) << "kind " << kind;
  }
}

TEST(EditFrame, OffsetLayerTakesTheShapeInLayerSpace) {
  FakeEditHost host(256, 128, kLayer8);
  CMangaLayer& layer = host.Layer();
  // The tile image and the layer each hold a size of their own, so both are set.
  layer.GetTile8().Resize(384, 128);
  layer.SetSize(384, 128);
  layer.SetOffset(-128, 0);
  FillOrAddRect(&host, nullptr, 10, 10, 4, 4, 4, 4, kBlack, 255);
  // Canvas column 10 is layer column 10 + 128 = 138. The undo rect is in layer space too and
  // starts at the tile edge, 128.
  EXPECT_TRUE(Inked(layer, 138, 12));
  EXPECT_FALSE(Inked(layer, 10, 12));
  EXPECT_EQ(host.undo.PeekUndo()->rect.x, 128);
}

TEST(EditFrame, ObjectsAreNumberedByTheLayerWhateverTheirKind) {
  // Object names depend on the language, so it is fixed before any object is made.
  LanguageScope english(1);
  FakeEditHost host(100, 100, kLayerVector);
  TPointList line = {{1, 1}, {50, 50}};
  FillOrAddRect(&host, nullptr, 1, 1, 10, 10, 10, 10, kBlack, 255);
  FillOrAddEllipse(&host, nullptr, 1, 1, 10, 10, 10, 10, kBlack, 255);
  FillOrAddRectFrame(&host, nullptr, 1, 1, 10, -10, 10, 10, kBlack, 255);
  FillOrAddLine(&host, nullptr, line, kBlack, 255);
  // Zero width adds neither an object nor an undo step, which is why both counts below stay at 4.
  FillOrAddRect(&host, nullptr, 1, 1, 0, 10, 0, 10, kBlack, 255);  // no area: no object
  const CVectorList& list = host.Layer().GetVectorList();
  ASSERT_EQ(list.GetCount(), 4);
  // Each goes above the one before and becomes the current object.
  EXPECT_EQ(list.GetItem(0)->GetName(), "1 Rect");
  EXPECT_EQ(list.GetItem(1)->GetName(), "2 Ellipse");
  // The number counts objects of any kind: this is the first frame but the third object.
  EXPECT_EQ(list.GetItem(2)->GetName(), "3 Frame");
  EXPECT_EQ(list.GetItem(3)->GetName(), "4 Line");
  EXPECT_EQ(list.GetCurrentIndex(), 3);
  // The height of -10 from y = 1 folds to a top of -9 and a height of 10.
  EXPECT_EQ(list.GetItem(2)->GetRect(), NRECT(1, -9, 10, 10));
  EXPECT_EQ(list.GetItem(2)->GetProp().width, 10);
  EXPECT_EQ(host.undo.GetCount(), 4);
  EXPECT_EQ(host.undo.PeekUndo()->label, "Add (Line)");
  EXPECT_EQ(host.vectorUpdates, 4);
  // Undo takes the last object away again.
  host.undo.UndoRedo(0, host.engine, nullptr);
  EXPECT_EQ(list.GetCount(), 3);
}

TEST(EditFrame, FullObjectListTakesNoMore) {
  FakeEditHost host(100, 100, kLayerVector);
  CVectorList& list = host.Layer().GetVectorList();
  while (list.GetCount() < 1024) host.engine.InsertVectorObject(&host.Layer(), list.GetCount());
  FillOrAddEllipse(&host, nullptr, 1, 1, 10, 10, 10, 10, kBlack, 255);
  EXPECT_EQ(list.GetCount(), 1024);
  EXPECT_EQ(host.undo.GetCount(), 0);
  // This counter is separate from the list's length: the 1024 objects inserted directly did not
  // move it, and the refused ellipse must not use up a number either.
  EXPECT_EQ(host.Layer().GetVectorCount(), 0);
}

TEST(FillPolygonsEvenOdd, NestedContoursCutAHoleAndShortOnesAreLeftOut) {
  CImageTile8 image;
  image.Resize(40, 40);
  TPolyFillOptions o;
  InitPolyFillOptions(o);
  // Both squares run in the same direction, so a non-zero rule would fill the inner one as well;
  // only counting crossings makes the hole. The third contour has two points and encloses nothing,
  // so (1, 1) on its line stays empty.
  std::vector<TPointList> contours = {{{5, 5}, {35, 5}, {35, 35}, {5, 35}},
                                      {{15, 15}, {25, 15}, {25, 25}, {15, 25}},
                                      {{0, 0}, {39, 39}}};
  EXPECT_TRUE(FillPolygonsEvenOdd(image, contours, 200, 255, o));
  EXPECT_EQ(image.GetPixel(8, 20), 200);
  EXPECT_EQ(image.GetPixel(20, 20), 0);
  EXPECT_EQ(image.GetPixel(1, 1), 0);
  std::vector<TPointList> outside = {{{5, -30}, {35, -30}, {35, -10}}};
  // The return value tells whether anything was painted: this triangle lies wholly above the
  // image.
  EXPECT_FALSE(FillPolygonsEvenOdd(image, outside, 200, 255, o));
}

}  // namespace
}  // namespace gesk
