/*
 * Checks the geometry of CMangaVector against numbers worked out by hand: bounds, centre, handles,
 * moves, scaling, grid snapping, canvas turns and the outlines built for drawing. Tests set an
 * object up through its setters, run operations on it and compare the stored rectangle, points or
 * properties. Where the result depends on resolution or canvas size, a Page is attached first,
 * since an image's drawn size follows the page's dpi. Operations in one test often share an
 * object, so a later expectation builds on the state that earlier steps left. The last test fills
 * the outlines into one picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "document/GridSettings.h"
#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaVector.h"
#include "image/PolyFill.h"
#include "support/DebugPng.h"

namespace gesk {
namespace {

using Pts = std::vector<CVector2<double>>;

// Turns points into a plain x, y, x, y list, so that one EXPECT_EQ compares the count, the order
// and the exact values, and a failure prints the numbers.
std::vector<double> Flat(const Pts& points) {
  std::vector<double> out;
  for (const auto& p : points) out.insert(out.end(), {p.x, p.y});
  return out;
}

// A canvas with a known size and resolution for objects to refer to. The engine is given the
// address of system, so system must stay declared before it: members are built in that order and
// destroyed in reverse.
struct Page {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  Page(int w, int h, int dpi) {
    engine.NewCanvas(w, h, kLayer32);
    engine.SetDpi(dpi);
  }
};

TEST(VectorGeometry, BoundsByKind) {
  Page page(300, 200, 600);
  // Attaches the document before the setup runs. The object holds on to the engine of page, which
  // is declared earlier and so outlives the cases.
  const auto make = [&](auto setup) {
    auto o = std::make_unique<CMangaVector>();
    o->SetDocument(&page.engine);
    setup(*o);
    return o;
  };
  const struct {
    const char* name;
    std::unique_ptr<CMangaVector> object;
    NRECT want;
  } cases[] = {
      {"rounded polygon grows by an eighth", make([](CMangaVector& o) {
         // The points truncate to 10..89 and 10..49, which is 80 x 40 with both ends counted. An
         // eighth, 10 and 5, is then added on each side, giving 100 x 50 from (0, 5).
         o.SetPolygon({{10, 10}, {89.5, 10}, {50, 49.9}}, true, 1.0);
       }),
       NRECT(0, 5, 100, 50)},
      {"plain polygon", make([](CMangaVector& o) {
         o.SetPolygon({{10, 10}, {89.5, 49.9}}, false, 1);
       }),
       NRECT(10, 10, 80, 40)},
      {"stroke grows by its width", make([](CMangaVector& o) {
         // A single sample at 10.7 truncates to 10 and covers one pixel. The width of 6 on both
         // sides gives a start of 4 and a size of 1 + 2 * 6 = 13.
         o.SetStroke({{10.7, 10.2, 1}}, 6, 0, true);
       }),
       NRECT(4, 4, 13, 13)},
      {"line grows by its width", make([](CMangaVector& o) {
         o.SetLine({{0, 0}, {10, 0}}, false, 1, 2);
       }),
       NRECT(-2, -2, 15, 5)},
      {"frame", make([](CMangaVector& o) {
         // The width of 9 adds nothing to a frame's bounds: y runs from 5 to 8, so the height is
         // 4, and the equal x values still count as one pixel.
         o.SetFramePath({{5, 5}, {5, 8}}, 9);
       }),
       NRECT(5, 5, 1, 4)},
      {"comic guide is the canvas", make([](CMangaVector& o) {
         o.SetComicGuide("g");
         // A rectangle that differs from the canvas shows that the stored one is ignored for this
         // kind.
         o.GetRect() = NRECT(3, 3, 3, 3);
       }),
       NRECT(0, 0, 300, 200)},
      {"nothing is one pixel", make([](CMangaVector&) {}), NRECT(0, 0, 1, 1)},
      {"flat rect", make([](CMangaVector& o) { o.SetRect(4, 5, 7, 0); }), NRECT(4, 5, 7, 1)},
      {"image over all its copies", make([](CMangaVector& o) {
         // On the 600 dpi page a 300 dpi image draws at double size: 100 * 2 * 0.5 * 3 = 300 wide
         // and 50 * 2 * 2 = 200 high.
         o.SetImage(CImage32(100, 50), 11);
         o.GetProp().dpi = 300;
         o.GetProp().zoomx = 0.5;
         o.GetProp().repeatx = 3;
         o.GetProp().repeaty = 2;
       }),
       NRECT(0, 0, 300, 200)},
      // A resolution of 0 or less counts as 600.
      {"image without resolution", make([](CMangaVector& o) {
         o.SetImage(CImage32(100, 50), 11);
         o.GetProp().dpi = 0;
       }),
       NRECT(0, 0, 100, 50)},
      {"image of absurd zoom", make([](CMangaVector& o) {
         // Sizes that don't fit are held within 1 and INT32_MAX: a NaN zoom gives one pixel and
         // 1e300 gives the largest integer.
         o.SetImage(CImage32(100, 50), 11);
         o.GetProp().zoomx = std::nan("");
         o.GetProp().zoomy = 1e300;
       }),
       NRECT(0, 0, 1, INT32_MAX)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.object->GetBounds(), c.want) << c.name;
}

TEST(VectorGeometry, CenterAndHandles) {
  Page page(1000, 1000, 600);
  CMangaVector o;
  o.SetDocument(&page.engine);
  o.SetRect(10, 20, 31, 41);
  double x, y;
  // The exact middle is 10 + 31 / 2 = 25.5 and 20 + 41 / 2 = 40.5. The handles below keep the half
  // that the centre drops.
  o.GetCenter(x, y);
  EXPECT_EQ(x, 25.0);  // halves truncated
  EXPECT_EQ(y, 40.0);
  // Handles run clockwise from the top left, corners at even numbers and edge middles at odd ones.
  // The far side is x + width, here 10 + 31 = 41, not the last pixel inside.
  const double want[8][2] = {{10, 20}, {25.5, 20}, {41, 20}, {41, 40.5},
                             {41, 61}, {25.5, 61}, {10, 61}, {10, 40.5}};
  EXPECT_EQ(o.GetHandleCount(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(o.GetHandlePoint(i).x, want[i][0]) << i;
    EXPECT_EQ(o.GetHandlePoint(i).y, want[i][1]) << i;
  }
  for (int bad : {8, -1}) {
    EXPECT_EQ(o.GetHandlePoint(bad).x, 0.0);
    EXPECT_EQ(o.GetHandlePoint(bad).y, 0.0);
  }
  // An image's handles span one drawn copy.
  o.SetImage(CImage32(100, 50), 11);
  // 100 pixels at 300 dpi draw 200 wide on this page. Handle 4, the bottom right corner, lands at
  // 200 with four copies across, and that also shows the image starting at 0 rather than at the
  // earlier rectangle's corner.
  o.GetProp().dpi = 300;
  o.GetProp().repeatx = 4;
  EXPECT_EQ(o.GetHandlePoint(4).x, 200.0);
  EXPECT_EQ(o.GetHandlePoint(4).y, 100.0);
}

TEST(VectorGeometry, OffsetAndScale) {
  CMangaVector frame;
  frame.SetFramePath({{10, 10}, {20, 30}}, 3);
  // With true as the last argument the top left stays where it is: (20, 30) is 10 and 20 away from
  // (10, 10), so it goes to (30, 50). The width follows the mean of both factors, 3 * 2 = 6.
  frame.Scale(2, 2, true);
  EXPECT_EQ(Flat(frame.GetPoints()), Flat(Pts{{10, 10}, {30, 50}}));
  EXPECT_EQ(frame.GetProp().width, 6);
  // With false the coordinates themselves are multiplied, so the frame also moves: x goes from 10
  // and 30 to 5 and 15.
  frame.Scale(0.5, 1, false);
  EXPECT_EQ(Flat(frame.GetPoints()), Flat(Pts{{5, 10}, {15, 50}}));
  EXPECT_EQ(frame.GetProp().width, 4);  // trunc(6 * 0.75)
  frame.Offset(-5, 1);
  EXPECT_EQ(Flat(frame.GetPoints()), Flat(Pts{{0, 11}, {10, 51}}));

  CMangaVector empty;
  // An object without points has nothing to scale from, and its width stays as it was instead of
  // doubling to 10.
  empty.SetLine({}, false, 1, 5);
  empty.Scale(2, 2, true);
  EXPECT_EQ(empty.GetProp().width, 5);

  CMangaVector stroke;
  stroke.SetStroke({{4, 4, 1}, {6, 8, 1}}, 2, 0, true);
  // The leftmost sample at 4 stays, so the second goes to 4 + 2 * 3 = 10. The mean factor (3 + 1)
  // / 2 doubles the width.
  stroke.Scale(3, 1, true);
  EXPECT_EQ(stroke.GetStrokePoints()[1].x, 10.0);
  EXPECT_EQ(stroke.GetProp().width, 4);
  stroke.Offset(1, 1);
  EXPECT_EQ(stroke.GetStrokePoints()[0].x, 5.0);

  CMangaVector box;
  box.SetRect(10, 11, 20, 21);
  // A rectangle holds integers, so position and size are truncated separately: 11 * 0.5 = 5.5
  // becomes 5 and 21 * 0.5 = 10.5 becomes 10.
  box.Scale(1.5, 0.5, false);
  EXPECT_EQ(box.GetRect(), NRECT(15, 5, 30, 10));
  box.Scale(2, 2, true);
  EXPECT_EQ(box.GetRect(), NRECT(15, 5, 60, 20));

  CMangaVector image;
  image.SetImage(CImage32(4, 4), 11);
  image.SetPosition(10, 10);
  // An image takes the factors into its zoom and keeps its rectangle, which goes on holding the
  // size of the bitmap.
  image.Scale(2, 3, true);
  EXPECT_EQ(image.GetRect(), NRECT(10, 10, 4, 4));
  EXPECT_EQ(image.GetProp().zoomx, 2.0);
  EXPECT_EQ(image.GetProp().zoomy, 3.0);

  CMangaVector guide;
  guide.SetComicGuide("g");
  guide.Offset(5, 5);
  EXPECT_EQ(guide.GetRect(), NRECT());
}

TEST(VectorGeometry, RotatePathTurnsOnlyPaths) {
  CMangaVector line;
  line.SetLine({{20, 10}}, false, 1, 1);
  // A quarter turn by a positive angle takes the point right of the centre to the one below it,
  // since y grows downwards. The cosine of pi / 2 isn't exactly zero in doubles, hence the
  // tolerance.
  line.RotatePath(std::numbers::pi / 2, 10, 10);
  EXPECT_NEAR(line.GetPoints()[0].x, 10, 1e-12);
  EXPECT_NEAR(line.GetPoints()[0].y, 20, 1e-12);
  CMangaVector box;
  box.SetRect(20, 10, 5, 5);
  box.RotatePath(1.0, 0, 0);
  EXPECT_EQ(box.GetRect(), NRECT(20, 10, 5, 5));
  EXPECT_EQ(box.GetRotation(), 0.0);
}

TEST(VectorGeometry, SnapToGrid) {
  CMangaAlign align;
  align.SetGridMode(CMangaAlign::kGridRulerCm);  // 236.22 pixels at 600 dpi
  TGridSettings grid;
  CMangaVector box, line, stroke;
  box.SetRect(250.0, 100.0, 5, 5);
  line.SetLine({{250.0, 130.0}}, false, 1, 1);
  stroke.SetStroke({{250.0, 130.0, 1}}, 1, 0, true);
  // Grid lines lie at 0, 236.22 and so on. 250 and 130 are nearest to 236.22, stored as 236, while
  // 100 is under half a step of 118.11 and goes to 0.
  for (CMangaVector* o : {&box, &line, &stroke}) o->SnapToGrid(&align, &grid, 600);
  EXPECT_EQ(box.GetRect(), NRECT(236, 0, 5, 5));
  EXPECT_EQ(line.GetPoints()[0].x, 236.0);
  EXPECT_EQ(line.GetPoints()[0].y, 236.0);
  EXPECT_EQ(stroke.GetStrokePoints()[0].x, 250.0);  // samples stay
  // Without snap settings nothing moves.
  box.SnapToGrid(nullptr, nullptr, 600);
  line.SnapToGrid(nullptr, &grid, 600);
  EXPECT_EQ(box.GetRect(), NRECT(236, 0, 5, 5));
  EXPECT_EQ(line.GetPoints()[0].x, 236.0);
}

TEST(VectorGeometry, CanvasTurns) {
  CMangaVector box;
  box.SetRect(10, 20, 30, 40);
  // Turning clockwise puts the old bottom edge on the left: x becomes 200 - 20 - 40 = 140, y takes
  // the old x, and width and height trade places.
  box.RotateCanvasCW90(300, 200);
  EXPECT_EQ(box.GetRect(), NRECT(140, 10, 40, 30));

  // 100 pixels at 350 dpi on a 600 dpi page draw 171.43 wide.
  Page page(1000, 800, 600);
  CMangaVector image;
  image.SetDocument(&page.engine);
  image.SetImage(CImage32(100, 50), 11);
  image.GetProp().dpi = 350;
  // The drawn width is what gets mirrored, not the 100 bitmap pixels: 1000 - 171.43 = 828.57,
  // truncated to 828.
  image.MirrorCanvas(1000, 800);
  EXPECT_EQ(image.GetRect().x, 828);
  // A strip of copies mirrors as a whole, staying on the page.
  image.SetPosition(0, 0);
  image.GetProp().repeatx = 3;
  image.MirrorCanvas(1000, 800);
  EXPECT_EQ(image.GetRect().x, 485);  // 1000 - 514.29

  CMangaVector guide;
  guide.SetComicGuide("g");
  guide.GetRect() = NRECT(1, 2, 3, 4);
  guide.RotateCanvasCW90(100, 100);
  EXPECT_EQ(guide.GetRect(), NRECT(1, 2, 3, 4));
}

TEST(VectorGeometry, FourQuarterTurnsGiveTheObjectBack) {
  // Odd, unequal sides make a mix-up of width and height, or a lost half pixel, show in the
  // result.
  const int W = 301, H = 197;
  CMangaVector box, poly, stroke;
  box.SetRect(10, 20, 33, 47);
  poly.SetPolygon({{0.1, 2.7}, {120.3, 5.9}, {77.7, 190.2}}, false, 1);
  stroke.SetStroke({{3.3, 4.4, 0.5}, {9.1, 1.2, 1}}, 3, 0, true);
  const Pts polyBefore = poly.GetPoints();
  const auto strokeBefore = stroke.GetStrokePoints();
  for (int turn = 0; turn < 4; ++turn) {
    // Each quarter turn swaps the sides of the canvas, and the calls want the size before the
    // turn: 301 x 197 on even turns and 197 x 301 on odd ones. Two turns clockwise are then undone
    // by two the other way.
    const bool upright = turn % 2 == 0;
    for (CMangaVector* o : {&box, &poly, &stroke})
      turn < 2 ? o->RotateCanvasCW90(upright ? W : H, upright ? H : W)
               : o->RotateCanvasCCW90(upright ? W : H, upright ? H : W);
  }
  EXPECT_EQ(box.GetRect(), NRECT(10, 20, 33, 47));
  for (size_t i = 0; i < polyBefore.size(); ++i) {
    EXPECT_NEAR(poly.GetPoints()[i].x, polyBefore[i].x, 1e-9);
    EXPECT_NEAR(poly.GetPoints()[i].y, polyBefore[i].y, 1e-9);
  }
  for (size_t i = 0; i < strokeBefore.size(); ++i) {
    EXPECT_NEAR(stroke.GetStrokePoints()[i].x, strokeBefore[i].x, 1e-9);
    EXPECT_NEAR(stroke.GetStrokePoints()[i].y, strokeBefore[i].y, 1e-9);
  }
  // Going round in one direction has to close as well. The box is compared exactly because its
  // integers pick up no rounding error.
  for (int turn = 0; turn < 4; ++turn) {
    const bool upright = turn % 2 == 0;
    box.RotateCanvasCW90(upright ? W : H, upright ? H : W);
  }
  EXPECT_EQ(box.GetRect(), NRECT(10, 20, 33, 47));
}

// A zoomed and repeated image turned with the canvas covers the turned area
// with the turned bitmap.
TEST(VectorGeometry, ImageTurnsAsAPicture) {
  Page page(400, 300, 600);
  CImage32 picture(4, 2);
  picture.Fill(0);
  // One marked pixel in a corner of an oblong bitmap tells a turn from a mirror or a mere swap of
  // sizes.
  picture.SetPixel(0, 0, 0xFFFF0000);
  CMangaVector image;
  image.SetDocument(&page.engine);
  image.SetImage(picture, 11);
  image.SetPosition(10, 20);
  image.GetProp().zoomx = 2;
  image.GetProp().repeatx = 3;
  EXPECT_EQ(image.GetBounds(), NRECT(10, 20, 24, 2));
  // The bitmap itself is turned to 2 x 4, so the zoom and the repeat count move from x to y with
  // it: 4 * 2 * 3 = 24 is now the height.
  image.RotateCanvasCW90(400, 300);
  // The area (10, 20, 24, 2) turned on a canvas 300 high.
  EXPECT_EQ(image.GetBounds(), NRECT(300 - 22, 10, 2, 24));
  EXPECT_EQ(image.GetRect().width, 2);
  EXPECT_EQ(image.GetRect().height, 4);
  EXPECT_EQ(image.GetProp().zoomy, 2.0);
  EXPECT_EQ(image.GetProp().repeaty, 3);
  // The top-left pixel went to the top right.
  EXPECT_EQ(image.GetImageTiles32().GetPixel(1, 0), 0xFFFF0000u);
  EXPECT_EQ(image.GetImageTiles32().GetPixel(0, 0), 0u);
  image.RotateCanvasCCW90(300, 400);
  EXPECT_EQ(image.GetBounds(), NRECT(10, 20, 24, 2));
  EXPECT_EQ(image.GetImageTiles32().GetPixel(0, 0), 0xFFFF0000u);
}

// Shortest distance from a point to a closed outline, the last point being joined to the first.
// Clamping t keeps the foot of the perpendicular on the segment, and a segment of no length counts
// as its start point. An empty outline returns 1e300.
double PointToSegments(const CVector2<double>& p, const Pts& poly) {
  double best = 1e300;
  for (size_t i = 0; i < poly.size(); ++i) {
    const CVector2<double> a = poly[i], b = poly[(i + 1) % poly.size()];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t =
        len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

TEST(VectorGeometry, BuildOutline) {
  CImage32 target(200, 200);
  TVectorDrawParam param;

  // A band thinner than a pixel is built a pixel wide.
  CMangaVector frame;
  frame.SetFrameRect(10, 10, 50, 40, 0);
  // Zero is written to the property directly, so the minimum is applied while the outline is
  // built.
  frame.GetProp().width = 0;
  EXPECT_EQ(frame.BuildOutline(target, param), 1);
  ASSERT_EQ(frame.GetBandOutlines().size(), 2u);
  for (const auto& p : frame.GetBandOutlines()[0])
    EXPECT_NEAR(PointToSegments(p, frame.GetBandOutlines()[1]), 1.0, 1e-9);

  // A rectangle's drawn angle turns its fill outline.
  CMangaVector box;
  box.SetRect(50, 50, 20, 20);
  box.SetRotation(std::numbers::pi / 4);
  box.BuildOutline(target, param);
  ASSERT_EQ(box.GetFillOutline().size(), 4u);
  double minX = 1e9, maxX = -1e9;
  for (const auto& p : box.GetFillOutline()) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
  EXPECT_NEAR(maxX - minX, 20 * std::sqrt(2.0), 1e-9);

  // Placement: origin, then scale, then offset; handles get the origin only.
  param.originX = 5;
  param.scaleX = param.scaleY = 2;
  param.offsetX = -100;
  param.withHandles = 1;
  box.SetRotation(0);
  box.BuildOutline(target, param);
  double x0 = 1e9, y0 = 1e9;
  for (const auto& p : box.GetFillOutline()) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
  // Handles stay in page units: x is 50 + 5 = 55 for them, while the fill starts at 10. Nine are
  // expected because the first of the eight is repeated to close the loop.
  EXPECT_NEAR(x0, (50 + 5) * 2 - 100, 1e-9);
  EXPECT_NEAR(y0, 100, 1e-9);
  ASSERT_EQ(box.GetHandles().size(), 9u);
  EXPECT_EQ(box.GetHandles()[0].x, 55.0);
  EXPECT_EQ(box.GetHandles()[8].x, 55.0);
  EXPECT_EQ(box.GetHandles()[4].x, 75.0);

  CMangaVector poly;
  poly.SetPolygon({{0, 0}, {10, 0}, {10, 10}}, false, 1);
  poly.BuildOutline(target, param);
  EXPECT_EQ(poly.GetHandles().size(), 4u);  // closed: the first again
  CMangaVector line;
  line.SetLine({{0, 0}, {10, 0}, {10, 10}}, false, 1, 2);
  line.BuildOutline(target, param);
  EXPECT_EQ(line.GetHandles().size(), 3u);
  // An open line gets two outline points for each of its three points, one on either side.
  EXPECT_EQ(line.GetFillOutline().size(), 6u);

  // Strokes: an outline when they reach the target, none when they don't.
  param.Init();
  CMangaVector stroke;
  std::vector<CStrokePoint> samples;
  for (int i = 0; i < 20; ++i) samples.push_back({10.0 + i * 5, 50.0 + (i % 3), 0.5});
  stroke.SetStroke(samples, 6, 0.2, true);
  EXPECT_EQ(stroke.BuildOutline(target, param), 1);
  EXPECT_GT(stroke.GetFillOutline().size(), 20u);
  // The stroke now lies below the 200 pixel target. At angle 0 the call still returns 1 with an
  // empty outline, while a turned stroke that is skipped returns 0.
  stroke.Offset(0, 1000);
  EXPECT_EQ(stroke.BuildOutline(target, param), 1);
  EXPECT_TRUE(stroke.GetFillOutline().empty());
  stroke.SetRotation(0.1);
  EXPECT_EQ(stroke.BuildOutline(target, param), 0);
}

TEST(VectorGeometry, PointListHelpers) {
  Pts list = {{1, 2}, {-3, 4}};
  // Arguments are offset, origin, then scale. For (1, 2): 100 + (1 + 1) * 2 = 104 and 200 + (2 -
  // 2) * 3 = 200.
  TransformPointList(list, 100, 200, 1, -2, 2, 3);
  EXPECT_EQ(Flat(list), Flat(Pts{{104, 200}, {96, 206}}));

  const struct {
    CVector2<double> p[4];
    bool want;
  } cases[] = {
      {{{1, 2}, {11, 2}, {11, 7}, {1, 7}}, true},  // across first
      {{{1, 2}, {1, 7}, {11, 7}, {11, 2}}, true},  // down first
      {{{1, 2}, {11, 3}, {11, 7}, {1, 7}}, false},
      {{{0, 0}, {5, 5}, {10, 0}, {5, -5}}, false},
  };
  for (const auto& c : cases) {
    double x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(IsAxisAlignedRect(c.p, x, y, w, h), c.want);
    // The outputs are compared just for accepted rectangles; nothing is promised about them after
    // a false result.
    if (c.want) {
      EXPECT_EQ((std::vector<double>{x, y, w, h}), (std::vector<double>{1, 2, 10, 5}));
    }
  }
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// The outlines of every drawn kind filled into one picture, for review by
// eye; written to $KV_SHEET_DIR/vector_outlines.png when that is set.
TEST(VectorGeometry, OutlineSheet) {
  CImage32 sheet(480, 160);
  sheet.Fill(0xFFFFFFFF);
  std::vector<std::unique_ptr<CMangaVector>> objects;
  // The pointer handed back stays good while more objects are added: growing the vector moves the
  // unique_ptrs, not the objects they own.
  const auto add = [&] { return objects.emplace_back(std::make_unique<CMangaVector>()).get(); };
  CMangaVector* box = add();
  box->SetRect(20, 30, 60, 30);
  box->SetRotation(std::numbers::pi / 6);
  add()->SetEllipse(100, 20, 60, 40);
  CMangaVector* round = add();
  round->SetRect(180, 20, 60, 40);
  round->GetProp().round = 1;
  round->GetProp().roundRate = 0.6;
  add()->SetPolygon({{260, 20}, {320, 30}, {300, 70}, {250, 60}}, true, 1.0);
  add()->SetFrameRect(340, 20, 60, 40, 4);
  add()->SetFramePath({{410, 20}, {470, 25}, {440, 70}}, 3);
  add()->SetLine({{20, 100}, {80, 90}, {120, 140}}, false, 1, 6);
  std::vector<CStrokePoint> samples;
  for (int k = 0; k <= 60; ++k)
    samples.push_back(
        {150 + k * 5.0, 120 + std::sin(k * 0.2) * 20, 0.2 + 0.8 * std::sin(k * 0.05)});
  add()->SetStroke(samples, 12, 0.1, true);

  TVectorDrawParam param;
  for (const auto& o : objects) {
    ASSERT_EQ(o->BuildOutline(sheet, param), 1) << o->GetType();
    TPolyFillOptions options;
    // A built object has either a fill outline or band outlines. Bands go through FillPolygons as
    // a set, because the inner outline has to cut the hole in the outer one.
    if (!o->GetFillOutline().empty())
      EXPECT_TRUE(FillPolygonNonZero(sheet, o->GetFillOutline(), 0xFF204080, 255, options));
    else
      EXPECT_TRUE(FillPolygons(sheet, o->GetBandOutlines(), 0xFF802020, 255, options));
  }
  // The fills above are checked with or without the variable; just the writing depends on it.
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/vector_outlines.png", sheet));
  }
}

}  // namespace
}  // namespace gesk
