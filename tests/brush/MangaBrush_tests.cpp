/*
 * Exercises CMangaBrush one call at a time, without strokes: defaults, target setters, polygon and
 * rectangle fills, circle dabs and single pixels. The fixture CAimed owns a layer of each depth
 * and points its renderer at one of them, so one set of expectations can run on 32, 8 and 1 bit by
 * reading GetPixelAlpha instead of raw storage. A target has to be set before drawing; selection,
 * layer offset and alpha lock are renderer state that later calls pick up. The drawing calls also
 * report the touched area in scriptRect, which several tests compare with exact bounds.
 */
#include "brush/MangaBrush.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "brush/TileDab.h"
#include "image/PixelValue.h"
#include "platform/Platform.h"

namespace gesk {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr uint32_t kBlack = 0xFF000000u;

TEST(CMangaBrush, FreshRendererAndDrawDefaults) {
  const CMangaBrush b;
  EXPECT_EQ(b.GetKind(), 16);
  EXPECT_EQ(b.depth, 0);
  EXPECT_EQ(b.target32.layer, nullptr);
  EXPECT_EQ(b.canvasWidth, 1);
  EXPECT_EQ(b.canvasHeight, 1);
  EXPECT_EQ(b.canvasDpi, 600);
  EXPECT_EQ(b.baseX, -1.0);
  EXPECT_EQ(b.baseY, -1.0);
  EXPECT_EQ(b.layerOffsetX, 0);
  EXPECT_EQ(b.layerOffsetY, 0);
  EXPECT_TRUE(b.firstDab);
  EXPECT_EQ(b.stampHistory.column, -99999);
  EXPECT_EQ(b.stampHistory.threshold, 1);

  TBrushDrawParams p;
  // Two fields are moved off their defaults first, so the checks below show that
  // InitBrushDrawParams resets a used struct. It returns its own argument, not a copy.
  p.width = 7;
  p.noise = 1;
  TBrushDrawParams& same = InitBrushDrawParams(p);
  EXPECT_EQ(&same, &p);
  EXPECT_EQ(p.width, 1.0);
  EXPECT_EQ(p.colour, kBlack);
  EXPECT_EQ(p.colour2, 0xFFFFFFFFu);
  EXPECT_FALSE(p.wideFirstRect);
  EXPECT_TRUE(p.antiAlias);
  EXPECT_FALSE(p.noise);

  // The second argument is a floor and the third scales what is left above it: 10 * (0.2 + 0.8 *
  // 0.5) gives 6.
  EXPECT_DOUBLE_EQ(ScaleByRatio(10, 0.2, 0.5), 10 * (0.2 + 0.8 * 0.5));
}

TEST(CMangaBrush, EachTargetSetterClearsTheOtherSets) {
  CImageTile32 l32;
  CImageTile8 l8;
  CImageTile1 l1;
  CMangaBrush b;
  // Three setters run in a row without ClearTargets between them. Only the last, for 8 bits, may
  // remain, or drawing could go to a layer of the wrong depth.
  b.SetTarget32(&l32, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  b.SetTarget1(&l1, nullptr, nullptr, nullptr, nullptr);
  b.SetTarget8(&l8, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(b.depth, 8);
  EXPECT_EQ(b.target8.layer, &l8);
  EXPECT_EQ(b.target32.layer, nullptr);
  EXPECT_EQ(b.target1.layer, nullptr);
  b.ClearTargets();
  EXPECT_EQ(b.depth, 0);
  EXPECT_EQ(b.target8.layer, nullptr);
  // With no target, reading a pixel gives 0 and follows no null layer pointer.
  EXPECT_EQ(b.GetPixel(0, 0), 0u);
}

TEST(CMangaBrush, SettersStoreTheirValues) {
  CHeadlessPlatform headless;
  // MarkStrokeStart takes its time from the platform services, so the headless clock makes the
  // tick predictable. The scope is declared after the platform and is therefore destroyed before
  // it.
  CPlatformScope scope(headless.Services());
  headless.tick.Set(1234);
  CImage8 pattern(4, 4);
  CMangaBrush b;
  b.SetKind(12);
  b.SetLayerOffset(-64, 3);
  b.SetProtectAlpha(true);
  b.SetPattern(nullptr, &pattern, nullptr);
  b.SetCanvasInfo(800, 600, 350, 0.5);
  b.MarkStrokeStart();
  EXPECT_EQ(b.GetKind(), 12);
  EXPECT_EQ(b.layerOffsetX, -64);
  EXPECT_EQ(b.layerOffsetY, 3);
  EXPECT_TRUE(b.protectAlpha);
  EXPECT_EQ(b.pattern8, &pattern);
  EXPECT_EQ(b.canvasWidth, 800);
  EXPECT_EQ(b.canvasHeight, 600);
  EXPECT_EQ(b.canvasDpi, 350);
  EXPECT_EQ(b.canvasAngle, 0.5);
  EXPECT_EQ(b.strokeStartTick, 1234u);
}

TEST(CMangaBrush, AllowedOnDepth) {
  // Kinds 8 and 5 are refused on 1 bit but accepted on 8 and 32 bits respectively, so the answer
  // depends on the pair and not on the kind alone.
  const struct {
    int kind, depth;
    bool allowed;
  } cases[] = {{8, 1, false}, {5, 1, false}, {2, 1, false}, {8, 8, true},
               {14, 1, true}, {0, 1, true},  {5, 32, true}};
  for (const auto& c : cases)
    EXPECT_EQ(CMangaBrush::AllowedOnDepth(c.kind, c.depth), c.allowed) << c.kind << "/" << c.depth;
}

// A five-pointed star drawn in one stroke: its outline crosses itself, and
// the pentagon in the middle has winding number 2.
std::vector<Vector2d> Star(double cx, double cy, double r) {
  std::vector<Vector2d> p;
  for (int i = 0; i < 5; ++i) {
    // Each step turns 4/5 of pi, which is 144 degrees, so an edge skips the neighbouring point and
    // the outline crosses itself. The start at -90 degrees is straight up, because y grows
    // downwards: Star(32, 32, 25) begins at (32, 7).
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

// One renderer aimed at a fresh layer of one depth.

class CAimed {
 public:
  // All three layers get the same size, but only the one matching depth_ becomes the target. The
  // renderer keeps pointers to these members, so they must stay in place while it draws.
  explicit CAimed(int depth, int w = 64, int h = 64) : depth_(depth) {
    l32.Resize(w, h);
    l8.Resize(w, h);
    l1.Resize(w, h);
    Aim(nullptr);
  }
  // Can be called again to change the selection while keeping the layer. The selection's place
  // differs by setter: sixth argument for 32 bits, fifth for 8 and 1.
  void Aim(CImageTile8* selection) {
    if (depth_ == 32)
      brush.SetTarget32(&l32, nullptr, nullptr, nullptr, nullptr, selection, nullptr);
    if (depth_ == 8) brush.SetTarget8(&l8, nullptr, nullptr, nullptr, selection, nullptr);
    if (depth_ == 1) brush.SetTarget1(&l1, nullptr, nullptr, nullptr, selection);
  }
  // Whether black ink covers the pixel fully.
  bool Inked(int x, int y) const { return brush.GetPixelAlpha(x, y) == 255; }
  // Not the opposite of Inked: a partly covered pixel fails both.
  bool Blank(int x, int y) const { return brush.GetPixelAlpha(x, y) == 0; }

  CMangaBrush brush;
  CImageTile32 l32;
  CImageTile8 l8;
  CImageTile1 l1;

 private:
  int depth_;
};

TEST(CMangaBrushFill, StarFillsItsCentreByTheWindingRule) {
  for (int depth : {32, 8, 1}) {
    for (uint8_t aa : {0, 1}) {
      CAimed t(depth);
      t.brush.antiAlias = aa;
      const NRECT r = t.brush.FillPolygon(Star(32, 32, 25), kBlack, 255);
      // Winding number 2 is not zero, so the centre is filled; an even-odd rule would leave it
      // empty.
      EXPECT_TRUE(t.Inked(32, 32)) << depth;       // the pentagon
      EXPECT_TRUE(t.Inked(32, 12)) << depth;       // a point
      EXPECT_TRUE(t.Blank(10, 52)) << depth;       // beside the points
      EXPECT_EQ(r, NRECT(6, 5, 52, 50)) << depth;  // the points' bounds grown by 2
    }
  }
}

TEST(CMangaBrushFill, PathsRunningTheOtherWayCutHoles) {
  for (int depth : {32, 8, 1}) {
    CAimed t(depth);
    // At (30, 30) the outer square counts one way and the inner one the other, giving 0 and a
    // hole; at (15, 30) only the outer one counts. The two-point path must not widen scriptRect
    // either: 10..50 grown by 2 on each side is 8..52, hence a width of 44.
    const std::vector<std::vector<Vector2d>> paths = {
        {{10, 10}, {50, 10}, {50, 50}, {10, 50}},
        {{20, 20}, {20, 40}, {40, 40}, {40, 20}},  // reversed: a hole
        {{0, 0}, {60, 60}},                        // too short, left out
    };
    t.brush.FillPolygons(paths, kBlack, 255);
    EXPECT_TRUE(t.Inked(15, 30)) << depth;
    EXPECT_TRUE(t.Blank(30, 30)) << depth;
    EXPECT_TRUE(t.Blank(55, 55)) << depth;
    EXPECT_EQ(t.brush.scriptRect, NRECT(8, 8, 44, 44)) << depth;
  }
}

TEST(CMangaBrushFill, RectAndInkPerDepth) {
  CAimed t32(32), t8(8), t1(1);
  t32.brush.FillRect(4, 5, 10, 3, 0xFF336699u, 128);
  t8.brush.FillRect(4, 5, 10, 3, 0xFF336699u, 128);
  t1.brush.FillRect(4, 5, 10, 3, 0xFF336699u, 128);
  // Opacity goes into alpha, 128 being 0x80, while the colour bytes stay unscaled. The rectangle
  // covers columns 4..13 and rows 5..7, so (13, 7) is its last pixel, and (14, 5) and (4, 8) lie
  // just outside. Unlike a polygon's, its reported bounds are not grown.
  EXPECT_EQ(t32.l32.GetPixel(4, 5), 0x80336699u);
  EXPECT_EQ(t8.l8.GetPixel(13, 7), InkDensity(0xFF336699u) * 128 / 255);
  EXPECT_EQ(t1.l1.GetPixel(13, 7), 1);  // dark: the bit, whatever the opacity
  for (CAimed* t : {&t32, &t8, &t1}) {
    EXPECT_TRUE(t->Blank(14, 5));
    EXPECT_TRUE(t->Blank(4, 8));
    EXPECT_EQ(t->brush.scriptRect, NRECT(4, 5, 10, 3));
  }
  // A light colour clears bits.
  t1.brush.FillRect(0, 0, 64, 64, 0xFFE0E0E0u, 255);
  EXPECT_EQ(t1.l1.GetPixel(13, 7), 0);
}

TEST(CMangaBrushFill, SelectionLimitsEveryAreaOperation) {
  // The layer sits 8 pixels right of the canvas: layer x reads selection
  // x + 8. Selected: canvas columns 20..39, fully on rows below 32, at 100
  // on the rows from 32.
  CImageTile8 selection;
  selection.Resize(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 20; x < 40; ++x) selection.SetPixel(x, y, y < 32 ? 255 : 100);
  for (int depth : {32, 8, 1}) {
    CAimed t(depth);
    t.Aim(&selection);
    t.brush.SetLayerOffset(8, 0);
    t.brush.FillRect(0, 0, 64, 16, kBlack, 255);
    t.brush.FillPolygon({{0, 16}, {64, 16}, {64, 48}, {0, 48}}, kBlack, 255);
    t.brush.DrawCircleDab(30, 56, 7, kBlack, 255, true, 1.0);
    // One row for each operation: 3 lies in the rectangle, 20 in the polygon and 56 in the circle.
    // Canvas columns 20..39 become layer columns 12..31, so 11 and 32 are the first ones outside.
    // Row 56 is excused from full ink because the selection holds only 100 there.
    for (int y : {3, 20, 56}) {
      EXPECT_TRUE(t.Blank(11, y)) << depth << " " << y;
      EXPECT_TRUE(t.Inked(12, y) || y == 56) << depth << " " << y;
      EXPECT_TRUE(t.Inked(31, y) || y == 56) << depth << " " << y;
      EXPECT_TRUE(t.Blank(32, y)) << depth << " " << y;
    }
    // Where the selection holds 100, 32 and 8 bits take 100 of the ink, the
    // bit takes none.
    const int partial = depth == 1 ? 0 : 100;
    EXPECT_EQ(t.brush.GetPixelAlpha(25, 40), partial) << depth;
    EXPECT_EQ(t.brush.GetPixelAlpha(27, 56), partial) << depth;
    EXPECT_EQ(t.brush.GetPixelAlpha(33, 56), 0) << depth;  // in the circle, not selected
  }
}

TEST(CMangaBrushFill, AlphaLockRecoloursOnlyWhatShows) {
  CAimed t(32);
  // One half-opaque white row is the only content. The fill turns it blue and leaves its alpha at
  // 0x80; the other shapes and the single pixel fall on transparent ground and must leave nothing.
  for (int x = 0; x < 64; ++x) t.l32.SetPixel(x, 10, 0x80FFFFFFu);
  t.brush.SetProtectAlpha(true);
  t.brush.FillRect(0, 0, 64, 20, 0xFF0000FFu, 255);
  t.brush.FillPolygon({{0, 30}, {64, 30}, {64, 40}}, kBlack, 255);
  t.brush.DrawCircleDab(40, 50, 6, kBlack, 255, true, 1.0);
  t.brush.SetPixel(5, 5, 255, 0, 0, 255);
  EXPECT_EQ(t.l32.GetPixel(5, 10), 0x800000FFu);
  // Transparent pixels keep no colour either, and no tile appears for them.
  for (const auto& [x, y] : {std::pair{5, 9}, {5, 5}, {60, 35}, {40, 50}})
    EXPECT_EQ(t.l32.GetPixel(x, y), 0u) << x << "," << y;
  EXPECT_EQ(t.l32.GetContentBounds(), NRECT(0, 10, 64, 1));
}

TEST(CMangaBrushFill, TooManyCrossingsStopKeepingTheRowsAbove) {
  // A comb whose 140 teeth give 280 crossings from row 20 down; above that
  // a plain bar.
  std::vector<Vector2d> comb = {{0, 0}, {300, 0}, {300, 40}};
  // Walks the lower edge from right to left, cutting a notch from y 40 up to y 20 at each step.
  // The centre of pixel (100, 30) is at x 100.5, in solid comb between two notches, so finding it
  // blank shows that the fill gave up on that row. Row 10 meets just the two outer sides and stays
  // inked.
  for (int i = 139; i >= 0; --i) {
    comb.push_back({i * 2 + 1.5, 40});
    comb.push_back({i * 2 + 1.0, 20});
    comb.push_back({i * 2 + 0.5, 40});
  }
  comb.push_back({0, 40});
  for (int depth : {32, 8, 1}) {
    CAimed t(depth, 300, 60);
    t.brush.antiAlias = 0;
    t.brush.FillPolygon(comb, kBlack, 255);
    EXPECT_TRUE(t.Inked(100, 10)) << depth;
    EXPECT_TRUE(t.Blank(100, 30)) << depth;
  }
}

TEST(CMangaBrush, CircleDabGridsByRadius) {
  // Smaller dabs get a finer grid. The pairs 1.99 and 2, and 4 and 5, sit on either side of a
  // change.
  const struct {
    double r;
    int grid;
  } cases[] = {{0.5, 9}, {1.5, 9}, {1.99, 9}, {2, 7}, {2.5, 7}, {3, 5}, {4, 5}, {5, 4}, {6, 4}};
  for (const auto& c : cases) EXPECT_EQ(CMangaBrush::CircleDabGrid(c.r), c.grid) << c.r;
  // The circle draws with that grid.
  for (double r : {1.5, 2.5, 4.0}) {
    CAimed t(8);
    t.brush.DrawCircleDab(20.3, 20.7, r, kBlack, 255, true, 1.0);
    CImageTile8 want;
    want.Resize(64, 64);
    TDabParam8 p;
    p.value = 255;
    p.grid = CMangaBrush::CircleDabGrid(r);
    DrawTileDab8(want, nullptr, 0, 0, 20.3, 20.7, r, p);
    // The window 10..29 holds the largest circle here, radius 4 around (20.3, 20.7), with room to
    // spare.
    for (int y = 10; y < 30; ++y)
      for (int x = 10; x < 30; ++x) ASSERT_EQ(t.l8.GetPixel(x, y), want.GetPixel(x, y)) << r;
  }
}

TEST(CMangaBrush, LargeBitCircleIsSpansWithoutSelectionSampledWithOne) {
  CImageTile8 everything;
  everything.Resize(64, 64);
  everything.FillAll(255);
  TDabParam8 p;
  p.value = 1;
  p.grid = 4;
  CImageTile1 spans, sampled;
  spans.Resize(64, 64);
  sampled.Resize(64, 64);
  FillTileCircle1(spans, nullptr, 0, 0, 30.4, 30.6, 12, p);
  DrawTileDab1(sampled, nullptr, 0, 0, 30.4, 30.6, 12, p);
  // A selection of 255 everywhere removes no ink, so the two results can differ only by the
  // drawing method. Without a selection the dab must match FillTileCircle1, with one DrawTileDab1.
  for (CImageTile8* selection : {static_cast<CImageTile8*>(nullptr), &everything}) {
    CAimed t(1);
    t.Aim(selection);
    t.brush.DrawCircleDab(30.4, 30.6, 12, kBlack, 255, true, 1.0);
    const CImageTile1& want = selection ? sampled : spans;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(t.l1.GetPixel(x, y), want.GetPixel(x, y));
  }
  EXPECT_NE(spans.GetContentBounds(), NRECT());
  // The two references must differ somewhere, or the comparison above could not tell which method
  // was used.
  int differ = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) differ += spans.GetPixel(x, y) != sampled.GetPixel(x, y);
  EXPECT_GT(differ, 0);
}

TEST(CMangaBrush, PixelsAsColours) {
  CAimed t8(8), t1(1), t32(32);
  // An 8-bit layer stores ink, not brightness: 255 reads back as opaque black and 0 as opaque
  // white, while GetPixelAlpha returns the ink itself.
  t8.l8.SetPixel(1, 1, 255);
  EXPECT_EQ(t8.brush.GetPixel(1, 1), 0xFF000000u);
  EXPECT_EQ(t8.brush.GetPixel(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(t8.brush.GetPixelAlpha(1, 1), 255);
  t8.brush.SetPixel(3, 3, 0, 0, 0, 128);
  EXPECT_EQ(t8.l8.GetPixel(3, 3), 128);

  t1.brush.SetPixel(4, 4, 10, 20, 30, 10);  // dark at a low opacity still sets
  EXPECT_EQ(t1.brush.GetPixel(4, 4), 0xFF000000u);
  EXPECT_EQ(t1.brush.GetPixelAlpha(4, 4), 255);
  EXPECT_EQ(t1.brush.GetPixel(5, 4), 0xFFFFFFFFu);

  t32.brush.SetPixel(6, 6, 255, 0, 0, 255);
  t32.brush.SetPixel(-1, 6, 255, 0, 0, 255);
  EXPECT_EQ(t32.brush.GetPixel(6, 6), 0xFFFF0000u);
  EXPECT_EQ(t32.brush.GetPixel(-1, 6), 0u);
  // The pixel at x -1 is outside the layer and reads as 0, yet it still counts in scriptRect:
  // columns -1..6 make a width of 8.
  EXPECT_EQ(t32.brush.scriptRect, NRECT(-1, 6, 8, 1));
}

TEST(CMangaBrush, SetPixelUnderASelection) {
  CImageTile8 selection;
  selection.Resize(64, 64);
  // 128 and 127 straddle the cut for bits: the first lets the bit be set, the second blocks it.
  // The deeper layers take the selection value as their ink.
  selection.SetPixel(10, 10, 128);
  selection.SetPixel(11, 10, 127);
  for (int depth : {32, 8, 1}) {
    CAimed t(depth);
    t.Aim(&selection);
    for (int x = 9; x <= 11; ++x) t.brush.SetPixel(x, 10, 0, 0, 0, 255);
    EXPECT_EQ(t.brush.GetPixelAlpha(9, 10), 0) << depth;
    EXPECT_EQ(t.brush.GetPixelAlpha(10, 10), depth == 1 ? 255 : 128) << depth;
    EXPECT_EQ(t.brush.GetPixelAlpha(11, 10), depth == 1 ? 0 : 127) << depth;
  }
}

// Scripts can hand the area operations any number at all.
TEST(CMangaBrush, HostileNumbersDrawNothingOrStayInside) {
  const double bad[] = {kNaN, kInf, -kInf, 1e300, -1e300, 1e18};
  for (int depth : {32, 8, 1}) {
    CAimed t(depth);
    CImageTile8 selection;
    selection.Resize(64, 64);
    selection.FillAll(255);
    for (int pass = 0; pass < 2; ++pass) {
      for (double v : bad) {
        // Cleared for each value, so the check after the next three calls covers them alone. Each
        // has an unusable centre or radius and must not even touch the rectangle.
        t.brush.scriptRect.Clear();
        t.brush.DrawCircleDab(v, 10, 5, kBlack, 255, true, 1.0);
        t.brush.DrawCircleDab(10, v, 5, kBlack, 255, false, v);
        t.brush.DrawCircleDab(10, 10, v, kBlack, 255, true, 1.0);
        EXPECT_EQ(t.brush.scriptRect, NRECT()) << v;
        // Here only the hardness is extreme, so the dab may draw. This call and the fills after it
        // have no expected result; they just have to return.
        t.brush.DrawCircleDab(10, 10, 5, kBlack, 255, false, v);  // any hardness
        t.brush.FillPolygon({{v, 0}, {30, v}, {v, v}}, kBlack, 200);
        t.brush.FillPolygon({{0, 0}, {v, 20}, {20, 40}}, kBlack, 200);
        t.brush.FillPolygons({{{0, 0}, {40, v}, {-v, 40}}, {{v, v}, {v, 1}, {2, 2}}}, kBlack, 77);
      }
      for (int i : {INT_MIN, -1, 0, INT_MAX}) {
        // INT_MAX as both position and size makes the far edge overflow int if it is added without
        // care.
        t.brush.FillRect(i, i, i, i, kBlack, i);
        t.brush.FillRect(INT_MAX - 5, 0, INT_MAX, 10, kBlack, 255);
        t.brush.SetPixel(i, i, i, i, i, i);
        t.brush.GetPixel(i, INT_MIN);
      }
      // Prepares the second pass, which repeats everything with a selection, alpha lock and an
      // offset at the int limits, where adding any positive layer x would overflow.
      t.Aim(&selection);
      t.brush.SetLayerOffset(INT_MAX, INT_MIN);
      t.brush.SetProtectAlpha(true);
    }
  }
}

}  // namespace
}  // namespace gesk
