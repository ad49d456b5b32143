#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "brush/BrushBitmap.h"
#include "brush/BrushInfo.h"
#include "brush/ColourMix.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptApi.h"
#include "brush/Stroke.h"
#include "brush/StrokeFinish.h"
#include "image/PixelValue.h"
#include "image/TileBlit.h"
#include "image/TileImageCopy.h"

namespace gesk {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGrey = 0xFFB0B0B0u;

// The images one stroke is drawn with, for every depth: layer, before-edit
// copy, masks, stroke image and effect image, all w x h.
struct Targets {
  static constexpr int kW = 96, kH = 64;
  CImageTile32 layer32, before32, image32, effect32;
  CImageTile8 layer8, before8, effect8, mask, mask2, selection;
  CImageTile1 layer1, before1;

  Targets() {
    for (CImageTile32* t : {&layer32, &before32, &image32, &effect32}) t->Resize(kW, kH);
    for (CImageTile8* t : {&layer8, &before8, &effect8, &mask, &mask2, &selection})
      t->Resize(kW, kH);
    layer1.Resize(kW, kH);
    before1.Resize(kW, kH);
  }
  // The before-edit copies take the layers as they are now.
  void Snapshot() {
    before32.Assign(layer32);
    before8.Assign(layer8);
    before1.Assign(layer1);
  }
  void Aim(CMangaBrush& r, int depth, bool withSelection = false) {
    CImageTile8* sel = withSelection ? &selection : nullptr;
    if (depth == 32) r.SetTarget32(&layer32, &before32, &mask, &mask2, &image32, sel, &effect32);
    if (depth == 8) r.SetTarget8(&layer8, &before8, &mask, &mask2, sel, &effect8);
    if (depth == 1) r.SetTarget1(&layer1, &before1, &mask, &mask2, sel);
  }
};

// A straight stroke of n samples from (x0, y0) to (x1, y1).
CBrushStroke Line(CBrushInfo& brush, double x0, double y0, double x1, double y1, int n,
                  double pressure = 1.0, bool curve = false) {
  CBrushStroke stroke;
  stroke.SetBrush(&brush);
  stroke.lagOnePoint = curve ? 1 : 0;
  for (int i = 0; i < n; ++i) {
    TStrokePoint s;
    s.x = x0 + (x1 - x0) * i / (n - 1);
    s.y = y0 + (y1 - y0) * i / (n - 1);
    s.pressure = pressure;
    stroke.points.push_back(s);
  }
  return stroke;
}

// One dab: a stroke of two samples on the same spot.
CBrushStroke Spot(CBrushInfo& brush, double x, double y, double pressure = 1.0) {
  CBrushStroke stroke = Line(brush, x, y, x + 1, y, 2, pressure);
  stroke.points[1] = stroke.points[0];
  return stroke;
}

TBrushDrawParams Params(double width, uint32_t colour = kBlack) {
  TBrushDrawParams p;
  InitBrushDrawParams(p);
  p.width = width;
  p.colour = colour;
  return p;
}

// A brush of the kind with its preset (the older watercolour and airbrush
// codes take the preset of their newer ones).
CBrushInfo Preset(int kind) {
  CBrushInfo brush;
  switch (kind) {
    case kBrushEdge:
      brush.SetKindEdge();
      break;
    case kBrushBlur:
      brush.SetKindBlur();
      break;
    case kBrushWatercolorOld:
    case kBrushWatercolor:
      brush.SetKindWatercolor();
      break;
    case kBrushRound:
      brush.SetKindRound();
      break;
    case kBrushBitmap:
      brush.SetKindBitmap();
      break;
    case kBrushProgram:
      brush.SetKindProgram();
      break;
    default:
      break;
  }
  brush.kind = kind;
  return brush;
}

std::vector<uint32_t> Pixels(const CImageTile32& image) {
  std::vector<uint32_t> v;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) v.push_back(image.GetPixel(x, y));
  return v;
}

TEST(ColourMix, StartOfAStroke) {
  struct Case {
    const char* name;
    uint32_t picked, colour;
    double keep;
    double red, green, blue;
  };
  const Case cases[] = {
      // Over a transparent canvas the paint is the drawing colour.
      {"transparent", 0x00000000u, 0xFF204060u, 0.5, 0x20, 0x40, 0x60},
      // An opaque canvas at the default refill: halfway.
      {"opaque half", 0xFFFFFFFFu, kBlack, 0.5, 127.5, 127.5, 127.5},
      // Refill 100: exactly the drawing colour.
      {"refill 100", 0xFFFFFFFFu, kBlack, 0.0, 0, 0, 0},
      // Refill 0: the picked colour, weighted by its alpha.
      {"refill 0", 0x80FF0000u, 0xFF0000FFu, 1.0, 255 * 128 / 255.0, 0, 255 - 255 * 128 / 255.0},
  };
  for (const Case& c : cases) {
    ColourMix mix;
    ColourMix::Start32(mix, c.picked, c.colour, c.keep);
    EXPECT_EQ(mix.base, c.colour) << c.name;
    EXPECT_DOUBLE_EQ(mix.red, c.red) << c.name;
    EXPECT_DOUBLE_EQ(mix.green, c.green) << c.name;
    EXPECT_DOUBLE_EQ(mix.blue, c.blue) << c.name;
  }
  // 8 bits: the base density is 255 - luma of the colour.
  ColourMix mix;
  ColourMix::Start8(mix, 200, 0xFFFFFFFFu, 0.5);
  EXPECT_EQ(mix.base, 0u);
  EXPECT_DOUBLE_EQ(mix.red, 100);
}

TEST(ColourMix, DabsMixTowardWhatLiesUnderAndRefill) {
  ColourMix mix;
  mix.red = 200;
  mix.green = 100;
  mix.blue = 0;
  mix.base = 0xFF0000FFu;
  // Over transparent pixels only the refill moves the paint.
  const uint32_t clear[4] = {0, 0, 0, 0};
  ColourMix::Mix32(mix, clear, 0.11, 0.075);
  EXPECT_DOUBLE_EQ(mix.red, 200 - 0.075 * 200);
  EXPECT_DOUBLE_EQ(mix.green, 100 - 0.075 * 100);
  EXPECT_DOUBLE_EQ(mix.blue, 0.075 * 255);
  // Two opaque white samples and two transparent ones: half strength
  // toward white (the transparent ones weigh nothing in the target).
  ColourMix m2;
  m2.base = 0xFF000000u;
  const uint32_t half[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
  ColourMix::Mix32(m2, half, 0.2, 0.0);
  EXPECT_DOUBLE_EQ(m2.red, 0.5 * 0.2 * 255);
  // 8 bits: the plain mean of the four values.
  ColourMix m8;
  m8.red = 0;
  m8.base = 0;
  const int values[4] = {100, 100, 0, 0};
  ColourMix::Mix8(m8, values, 0.5, 0.0);
  EXPECT_DOUBLE_EQ(m8.red, 25);
  // The colour is always opaque and truncates.
  ColourMix t;
  t.red = 127.9;
  t.green = 0.99;
  t.blue = 255;
  EXPECT_EQ(ColourMix::Colour32(t), 0xFF7F00FFu);
  EXPECT_EQ(ColourMix::Value8(t), 127);
}

TEST(CMangaBrush, PickUpMeansOfTheGrid) {
  std::vector<Vector2d> grid;
  SampleGrid17(grid, 10, 20, 16);
  ASSERT_EQ(grid.size(), 289u);
  const auto at = [&](size_t i) { return std::make_pair(grid[i].x, grid[i].y); };
  EXPECT_EQ(at(0), std::make_pair(2.0, 12.0));
  EXPECT_EQ(at(1), std::make_pair(3.0, 12.0));
  EXPECT_EQ(at(17), std::make_pair(2.0, 13.0));
  EXPECT_EQ(at(288), std::make_pair(18.0, 28.0));

  CImageTile32 image;
  image.Resize(32, 32);
  EXPECT_EQ(CMangaBrush::PickColour32(image, grid), 0u);  // nothing shows
  // Left half opaque red, right half half-transparent blue: the colour is
  // weighted by alpha, the alpha is the plain mean.
  FillRect(image, 0, 0, 16, 32, 0xFFFF0000u);
  FillRect(image, 16, 0, 16, 32, 0x800000FFu);
  const std::vector<Vector2d> two = {{1, 1}, {20, 1}};
  EXPECT_EQ(CMangaBrush::PickColour32(image, two), uint32_t((255 + 128) / 2) << 24 |
                                                       uint32_t(255 * 255 / 383) << 16 |
                                                       uint32_t(128 * 255 / 383));

  CImageTile8 values;
  values.Resize(8, 8);
  values.SetPixel(1, 1, 90);
  EXPECT_EQ(CMangaBrush::PickValue8(values, {{1, 1}, {2, 2}, {1.9, 1.9}}), 60);
  EXPECT_EQ(CMangaBrush::PickValue8(values, {}), 0);
}

TEST(CMangaBrush, WatercolourPicksUpTheCanvasAtTheStart) {
  Targets t;
  FillRect(t.layer32, 0, 0, Targets::kW, Targets::kH, kWhite);
  t.Snapshot();
  CBrushInfo brush;
  brush.SetKindWatercolor();
  CBrushStroke stroke = Line(brush, 20, 30, 70, 30, 6);
  CMangaBrush r;
  r.SetKind(kBrushWatercolor);
  t.Aim(r, 32);
  NRECT out;
  ASSERT_TRUE(r.RenderSegment(stroke, out, Params(10), 0, 5));
  // The mix began halfway between black and white and stayed grey.
  EXPECT_GT(brush.colourMix.red, 60);
  EXPECT_LT(brush.colourMix.red, 200);
  const uint32_t mid = t.layer32.GetPixel(45, 30);
  EXPECT_EQ(AlphaOf(mid), 255);
  EXPECT_GT(RedOf(mid), 40);
  EXPECT_LT(RedOf(mid), 220);

  // Over a transparent canvas it paints the drawing colour.
  Targets clear;
  CMangaBrush r2;
  r2.SetKind(kBrushWatercolor);
  clear.Aim(r2, 32);
  CBrushStroke s2 = Spot(brush, 40, 30);
  r2.RenderSegment(s2, out, Params(10, 0xFF204060u), 0, 1);
  EXPECT_EQ(clear.layer32.GetPixel(40, 30), 0xFF204060u);
}

TEST(CMangaBrush, OpacityFromAlphaAndPressure) {
  struct Case {
    double alpha;
    bool pressTrans;
    double pressure;
    int expected;
  };
  // An alpha out of range is held to 0..255 rather than wrapping (510 would
  // have painted 254).
  const Case cases[] = {
      {0.5, false, 1.0, 127}, {0.5, true, 0.5, 63},  {1.0, false, 1.0, 255},
      {2.0, false, 1.0, 255}, {-0.5, false, 1.0, 0}, {1.0, true, 0.0, 0},
  };
  for (const Case& c : cases) {
    Targets t;
    CBrushInfo brush;
    brush.alpha = c.alpha;
    brush.pressTrans = c.pressTrans;
    brush.pressWidth = 0;
    CBrushStroke stroke = Spot(brush, 40.5, 30.5, c.pressure);
    CMangaBrush r;
    r.SetKind(kBrushPen);
    t.Aim(r, 32);
    NRECT out;
    r.RenderSegment(stroke, out, Params(20), 0, 1);
    EXPECT_EQ(t.mask.GetPixel(40, 30), c.expected) << c.alpha << " " << c.pressure;
    EXPECT_EQ(brush.alpha, c.alpha);  // the stored value stays
  }
}

TEST(CMangaBrush, DabRadiusByKind) {
  // One dab at full pressure reports its square of half-side K grown by 2.
  struct Case {
    int kind;
    double width;
    bool softEdge;
    int side;
  };
  const Case cases[] = {
      {kBrushPen, 10, false, 14},     // K = 5
      {kBrushAir, 10, false, 18},     // K = 5 x 1.4 = 7
      {kBrushAirOld, 10, false, 18},  //
      {kBrushErase, 10, true, 18},    // soft eraser
      {kBrushErase, 10, false, 14},   //
      {kBrushRound, 20, false, 32},   // always Kmax x 1.2 + 2 = 14
  };
  for (const Case& c : cases) {
    Targets t;
    CBrushInfo brush;
    brush.kind = c.kind;
    brush.softEdge = c.softEdge;
    CBrushStroke stroke = Spot(brush, 50.5, 30.5);
    CMangaBrush r;
    r.SetKind(c.kind);
    t.Aim(r, 32);
    NRECT out;
    EXPECT_TRUE(r.RenderSegment(stroke, out, Params(c.width), 0, 1)) << c.kind;
    EXPECT_EQ(out.width, c.side) << c.kind;
    EXPECT_EQ(out.x, int(50.5 - (c.side - 4) / 2.0 - 2)) << c.kind;
    EXPECT_EQ(stroke.bounds, out);
  }
}

TEST(CMangaBrush, RenderLatestNeedsEnoughSamples) {
  struct Case {
    bool curve;
    int points;
    bool draws;
  };
  const Case cases[] = {{false, 2, false}, {false, 3, true}, {true, 3, false}, {true, 4, true}};
  for (const Case& c : cases) {
    Targets t;
    CBrushInfo brush;
    CBrushStroke stroke = Line(brush, 10, 30, 10 + 20 * (c.points - 1), 30, c.points, 1.0, c.curve);
    CMangaBrush r;
    r.SetKind(kBrushPen);
    t.Aim(r, 32);
    NRECT out(1, 1, 1, 1);
    EXPECT_EQ(r.RenderLatest(stroke, out, Params(6), false), c.draws);
    if (!c.draws) {
      EXPECT_TRUE(out.IsEmpty());
      EXPECT_FALSE(t.layer32.HasAnyTile());
    } else {
      // The segment from the fourth-newest (third-newest) sample: 10..30.
      EXPECT_LT(out.x, 10);
      EXPECT_LT(out.x + out.width, 40);
    }
  }
  // With smoothing asked for, the segment's end sample is smoothed first.
  CBrushInfo brush;
  CBrushStroke stroke = Line(brush, 10, 30, 70, 30, 4, 1.0, true);
  stroke.points[1].y = 36;
  Targets t;
  CMangaBrush r;
  r.SetKind(kBrushPen);
  t.Aim(r, 32);
  NRECT out;
  EXPECT_TRUE(r.RenderLatest(stroke, out, Params(6), true));
  EXPECT_DOUBLE_EQ(stroke.points[1].y, 32);
}

TEST(CMangaBrush, SegmentBeforeThePreviousEndRestartsTheStroke) {
  // The first dab of a stroke reports the full-pressure square plus 32 when
  // asked, so a restart shows in the rectangle.
  Targets t;
  CBrushInfo brush;
  CBrushStroke stroke = Line(brush, 20, 30, 80, 30, 4);
  CMangaBrush r;
  r.SetKind(kBrushPen);
  t.Aim(r, 32);
  TBrushDrawParams params = Params(6);
  params.wideFirstRect = 1;
  NRECT out;
  r.RenderSegment(stroke, out, params, 1, 2);
  EXPECT_EQ(out.y, int(30 - 35 - 2));
  r.RenderSegment(stroke, out, params, 2, 3);
  EXPECT_EQ(out.y, int(30 - 3 - 2));
  EXPECT_EQ(r.segmentRect, out);
  r.RenderSegment(stroke, out, params, 0, 1);
  EXPECT_EQ(out.y, int(30 - 35 - 2));
  EXPECT_EQ(r.lastEnd, 1);
}

// Re-rendering a stroke over the same masks: the kinds that keep the
// largest coverage end where they were, the ones that paint straight into
// the layer or blend their masks build up.
TEST(CMangaBrush, ReRenderingAStroke) {
  CMangaBrushBitmap tip;
  tip.GetImage().Resize(8, 8);
  tip.GetImage().Fill(255);
  tip.GetMipmap().SetSource(&tip.GetImage());
  tip.GetMipmap().BuildAll();
  CImage32 pattern(2, 2);
  pattern.Fill(0xFF3060C0u);
  struct Case {
    int kind;
    bool same;
  };
  const Case cases[] = {
      {kBrushPen, true},
      {kBrushEdge, true},
      {kBrushRound, true},
      {kBrushErase, true},
      {kBrushAirOld, false},
      {kBrushAir, false},
      {kBrushWatercolorOld, false},
      {kBrushPattern, false},
      {kBrushBitmap, false},
      {kBrushOffsetCopy, false},
  };
  for (const Case& c : cases) {
    Targets t;
    FillRect(t.layer32, 0, 40, Targets::kW, 24, kGrey);
    if (c.kind == kBrushErase) FillRect(t.layer32, 0, 0, Targets::kW, Targets::kH, kGrey);
    t.Snapshot();
    CBrushInfo brush = Preset(c.kind);
    brush.alpha = 0.4;
    brush.bitmap = &tip;
    brush.copyOffsetY = 20;
    CBrushStroke stroke = Line(brush, 10, 25, 80, 30, 6, 0.8, true);
    CMangaBrush r;
    r.SetKind(c.kind);
    r.SetPattern(&pattern, nullptr, nullptr);
    t.Aim(r, 32);
    NRECT out;
    const TBrushDrawParams params = Params(c.kind == kBrushRound ? 24 : 12);
    ASSERT_TRUE(r.RenderSegment(stroke, out, params, 0, 5)) << c.kind;
    const std::vector<uint32_t> once = Pixels(t.layer32);
    r.RenderSegment(stroke, out, params, 0, 5);
    EXPECT_EQ(Pixels(t.layer32) == once, c.same) << c.kind;
  }
}

TEST(CMangaBrush, BristleLayoutFollowsTheStartTick) {
  const auto render = [](uint32_t tick) {
    Targets t;
    CBrushInfo brush;
    brush.SetKindRound();
    CBrushStroke stroke = Line(brush, 15, 32, 80, 32, 5);
    CMangaBrush r;
    r.SetKind(kBrushRound);
    r.strokeStartTick = tick;
    t.Aim(r, 32);
    NRECT out;
    r.RenderSegment(stroke, out, Params(40), 0, 4);
    return Pixels(t.layer32);
  };
  const std::vector<uint32_t> a = render(1000);
  EXPECT_EQ(render(1000), a);
  EXPECT_NE(render(2000), a);

  // Two dabs of one stroke, 30 pixels apart, lay the same bristles.
  Targets t;
  CBrushInfo brush;
  brush.SetKindRound();
  CBrushStroke stroke = Line(brush, 25, 32, 55, 32, 4);
  stroke.points[1] = stroke.points[0];
  stroke.points[2] = stroke.points[3];
  CMangaBrush r;
  r.SetKind(kBrushRound);
  r.strokeStartTick = 77;
  t.Aim(r, 32);
  NRECT out;
  r.RenderSegment(stroke, out, Params(24), 0, 1);
  r.RenderSegment(stroke, out, Params(24), 2, 3);
  int covered = 0;
  for (int y = 16; y < 48; ++y) {
    for (int x = 10; x < 40; ++x) {
      EXPECT_EQ(t.mask.GetPixel(x, y), t.mask.GetPixel(x + 30, y));
      covered += t.mask.GetPixel(x, y) != 0;
    }
  }
  EXPECT_GT(covered, 20);
}

TEST(CMangaBrush, ScriptThatDoesNotLoadDrawsRedCrosses) {
  Targets t;
  CBrushInfo brush;
  brush.SetKindProgram();
  brush.scriptFile = "/nonexistent/folder/missing.lua";
  CBrushStroke stroke = Line(brush, 10, 32, 90, 32, 5);
  CMangaBrush r;
  r.SetKind(kBrushProgram);
  t.Aim(r, 32);
  const int32_t strokes = scriptStrokeCount;
  NRECT out;
  ASSERT_TRUE(r.RenderSegment(stroke, out, Params(10), 0, 4));
  EXPECT_EQ(scriptStrokeCount, strokes + 1);
  // At least 20 pixels in radius: the arms of the first cross reach 0.35 x 20
  // out diagonally and are still whole there.
  EXPECT_EQ(t.layer32.GetPixel(10, 32), kRed);
  EXPECT_EQ(t.layer32.GetPixel(10 + 7, 32 - 7), kRed);
  EXPECT_EQ(t.layer32.GetPixel(10 - 7, 32 + 7), kRed);
  // Along the stroke each cross leaves a run of red about its centre; the
  // centres lie more than 1.3 x 20 apart.
  std::vector<double> centres;
  for (int x = 0; x < Targets::kW;) {
    if (t.layer32.GetPixel(x, 32) != kRed) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < Targets::kW && t.layer32.GetPixel(x, 32) == kRed) ++x;
    centres.push_back((start + x - 1) / 2.0);
  }
  ASSERT_GE(centres.size(), 3u);
  for (size_t i = 1; i < centres.size(); ++i) EXPECT_GT(centres[i] - centres[i - 1], 26 - 1);
  // Nothing else than red was drawn.
  for (uint32_t p : Pixels(t.layer32)) EXPECT_TRUE(p == 0 || RedOf(p) == 255);
}

TEST(CMangaBrush, PickMipLevel) {
  struct Case {
    double s;
    int level;
    double levelScale, residual;
  };
  const Case cases[] = {{2.0, 0, 1.0, 2.0}, {0.75, 0, 1.0, 0.75},      {0.5, 1, 0.5, 1.0},
                        {0.3, 1, 0.5, 0.6}, {0.01, 6, 1 / 64.0, 0.64}, {1 / 128.0, -1, 7, 7}};
  for (const Case& c : cases) {
    double scale = 7, residual = 7;
    EXPECT_EQ(CMangaBrush::PickMipLevel(c.s, scale, residual), c.level) << c.s;
    EXPECT_DOUBLE_EQ(scale, c.levelScale) << c.s;
    EXPECT_DOUBLE_EQ(residual, c.residual) << c.s;
  }
}

// A bitmap tip of a horizontal bar drawn along a vertical stroke: it stays
// flat without rotation and stands up along the stroke with it.
TEST(CMangaBrush, BitmapTipTurnsWithTheStrokeWhenAsked) {
  CMangaBrushBitmap tip;
  CImage8& bar = tip.GetImage();
  bar.Resize(32, 32);
  bar.Fill(0);
  for (int y = 13; y < 19; ++y)
    for (int x = 0; x < 32; ++x) bar.SetPixel(x, y, 255);
  tip.GetMipmap().SetSource(&bar);
  tip.GetMipmap().BuildAll();
  for (int rotate : {0, 1}) {
    Targets t;
    CBrushInfo brush;
    brush.SetKindBitmap();
    brush.bitmap = &tip;
    brush.property.values[1] = rotate;
    CBrushStroke stroke = Line(brush, 48, 10, 48, 54, 3);
    CMangaBrush r;
    r.SetKind(kBrushBitmap);
    t.Aim(r, 32);
    NRECT out;
    ASSERT_TRUE(r.RenderSegment(stroke, out, Params(24), 0, 1));
    // The bar reaches 12 pixels sideways only when it lies flat.
    EXPECT_EQ(t.layer32.GetPixel(48 - 10, 22) != 0, rotate == 0);
    EXPECT_NE(t.layer32.GetPixel(48, 22), 0u);
    // Turned, the reported square grows by 1.42.
    const double half = rotate ? 12 * 1.42 : 12;
    EXPECT_EQ(out.x, int(48 - half - 2)) << rotate;
  }
}

TEST(CMangaBrush, OffsetCopyOnOneBitKeepsToTheSelection) {
  Targets t;
  FillRectValue(t.layer1, 0, 40, Targets::kW, 24, 1);
  t.Snapshot();
  FillRect(t.selection, 0, 0, 48, Targets::kH, 255);  // left half selected
  CBrushInfo brush;
  brush.copyOffsetY = 20;
  CBrushStroke stroke = Line(brush, 10, 25, 86, 25, 4);
  CMangaBrush r;
  r.SetKind(kBrushOffsetCopy);
  t.Aim(r, 1, true);
  NRECT out;
  ASSERT_TRUE(r.RenderSegment(stroke, out, Params(10), 0, 3));
  EXPECT_EQ(t.layer1.GetPixel(30, 25), 1);
  EXPECT_EQ(t.layer1.GetPixel(70, 25), 0);
}

TEST(CMangaBrush, BlurSegmentOverThePreviousRectangleChangesNothing) {
  Targets t;
  CImage32 checker(Targets::kW, Targets::kH);
  checker.FillChecker(kWhite, 0xFF404040u, 4);
  SetFromImage(t.layer32, checker);
  t.Snapshot();
  CBrushInfo brush;
  brush.SetKindBlur();
  // Three samples on one spot: both segments report the same rectangle.
  CBrushStroke stroke = Spot(brush, 40, 30);
  stroke.points.push_back(stroke.points[0]);
  CMangaBrush r;
  r.SetKind(kBrushBlur);
  t.Aim(r, 32);
  NRECT first, second;
  r.RenderSegment(stroke, first, Params(16), 0, 1);
  const std::vector<uint32_t> once = Pixels(t.layer32);
  EXPECT_NE(once, Pixels(t.before32));
  // Were the second segment finished, the pixel the mask no longer covers
  // would go back to the before-edit copy.
  ASSERT_NE(t.layer32.GetPixel(40, 30), t.before32.GetPixel(40, 30));
  t.mask.SetPixel(40, 30, 0);
  r.RenderSegment(stroke, second, Params(16), 1, 2);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Pixels(t.layer32), once);
}

// Every kind draws on every depth it is offered for: a straight stroke
// through the middle of a small layer, looked at where it passes.
TEST(CMangaBrush, EveryKindPaintsOnEveryDepth) {
  CMangaBrushBitmap tip;
  tip.GetImage().Resize(16, 16);
  tip.GetImage().Fill(255);
  tip.GetMipmap().SetSource(&tip.GetImage());
  tip.GetMipmap().BuildAll();
  CImage32 pattern32(2, 2);
  pattern32.Fill(kRed);
  CImage8 pattern8(2, 2);
  pattern8.Fill(255);
  CImage1 pattern1;
  pattern1.Resize(2, 2);
  pattern1.Fill(1);

  enum Background { kNone, kFull, kLowerBand, kChecker };
  struct Case {
    int kind;
    Background background;
    // Whether the layer looks right after the stroke; (x, y) is on the
    // stroke, in the middle.
    std::function<bool(const Targets&)> check32, check8, check1;
  };
  const auto at32 = [](const Targets& t) { return t.layer32.GetPixel(48, 32); };
  const auto at8 = [](const Targets& t) { return int(t.layer8.GetPixel(48, 32)); };
  const auto at1 = [](const Targets& t) { return int(t.layer1.GetPixel(48, 32)); };
  const auto changed32 = [](const Targets& t) { return Pixels(t.layer32) != Pixels(t.before32); };
  const auto any8 = [](const Targets& t) {
    for (int y = 20; y < 44; ++y)
      for (int x = 36; x < 60; ++x)
        if (t.layer8.GetPixel(x, y) != 0) return true;
    return false;
  };
  const auto any1 = [](const Targets& t) {
    for (int y = 20; y < 44; ++y)
      for (int x = 36; x < 60; ++x)
        if (t.layer1.GetPixel(x, y) != 0) return true;
    return false;
  };
  const auto unchanged1 = [](const Targets& t) {
    for (int y = 0; y < Targets::kH; ++y)
      for (int x = 0; x < Targets::kW; ++x)
        if (t.layer1.GetPixel(x, y) != t.before1.GetPixel(x, y)) return false;
    return true;
  };
  const Case cases[] = {
      {kBrushPen, kNone, [&](auto& t) { return at32(t) == kBlack; },
       [&](auto& t) { return at8(t) == 255; }, [&](auto& t) { return at1(t) == 1; }},
      {kBrushErase, kFull, [&](auto& t) { return AlphaOf(at32(t)) == 0; },
       [&](auto& t) { return at8(t) == 0; }, [&](auto& t) { return at1(t) == 0; }},
      {kBrushWatercolorOld, kNone, [&](auto& t) { return at32(t) == kBlack; },
       [&](auto& t) { return at8(t) > 50; }, [&](auto& t) { return at1(t) == 1; }},
      {kBrushWatercolor, kNone, [&](auto& t) { return at32(t) == kBlack; },
       [&](auto& t) { return at8(t) > 50; }, [&](auto& t) { return at1(t) == 1; }},
      {kBrushAirOld, kNone, [&](auto& t) { return AlphaOf(at32(t)) > 200; },
       [&](auto& t) { return at8(t) > 200; }, [&](auto& t) { return at1(t) == 1; }},
      {kBrushAir, kNone, [&](auto& t) { return AlphaOf(at32(t)) > 200; },
       [&](auto& t) { return at8(t) > 200; }, [&](auto& t) { return at1(t) == 1; }},
      {kBrushEdge, kNone,
       [&](auto& t) { return at32(t) == kWhite && t.layer32.GetPixel(48, 32 + 5) == kBlack; },
       [&](auto& t) { return at8(t) == 0 && t.layer8.GetPixel(48, 32 + 5) == 255; },
       [&](auto& t) { return at1(t) == 0 && t.layer1.GetPixel(48, 32 + 5) == 1; }},
      {kBrushBlur, kChecker,
       [&](auto& t) {
         const int g = RedOf(at32(t));
         return g > 0x40 && g < 0xFF;
       },
       [&](auto& t) { return at8(t) > 0 && at8(t) < 0xBF; }, nullptr},
      {kBrushOffsetCopy, kLowerBand, [&](auto& t) { return at32(t) == kGrey; },
       [&](auto& t) { return at8(t) == 200; }, [&](auto& t) { return at1(t) == 1; }},
      {kBrushDotPen, kNone, [&](auto& t) { return at32(t) == kBlack; },
       [&](auto& t) { return at8(t) == 255; }, [&](auto& t) { return at1(t) == 1; }},
      {kBrushDotErase, kFull, [&](auto& t) { return AlphaOf(at32(t)) == 0; },
       [&](auto& t) { return at8(t) == 0; }, [&](auto& t) { return at1(t) == 0; }},
      {kBrushPattern, kNone, [&](auto& t) { return at32(t) == kRed; },
       [&](auto& t) { return at8(t) == 255; }, [&](auto& t) { return at1(t) == 1; }},
      {kBrushRound, kNone, changed32, any8, any1},
      {kBrushProgram, kNone, changed32, any8, any1},
      {kBrushBitmap, kNone, [&](auto& t) { return at32(t) == kBlack; },
       [&](auto& t) { return at8(t) == 255; }, [&](auto& t) { return at1(t) == 1; }},
  };
  for (const Case& c : cases) {
    for (int depth : {32, 8, 1}) {
      Targets t;
      if (c.background == kFull) {
        FillRect(t.layer32, 0, 0, Targets::kW, Targets::kH, kGrey);
        FillRect(t.layer8, 0, 0, Targets::kW, Targets::kH, 200);
        FillRectValue(t.layer1, 0, 0, Targets::kW, Targets::kH, 1);
      } else if (c.background == kLowerBand) {
        FillRect(t.layer32, 0, 48, Targets::kW, 16, kGrey);
        FillRect(t.layer8, 0, 48, Targets::kW, 16, 200);
        FillRectValue(t.layer1, 0, 48, Targets::kW, 16, 1);
      } else if (c.background == kChecker) {
        CImage32 checker(Targets::kW, Targets::kH);
        checker.FillChecker(kWhite, 0xFF404040u, 4);
        SetFromImage(t.layer32, checker);
        for (int y = 0; y < Targets::kH; ++y)
          for (int x = 0; x < Targets::kW; ++x) t.layer8.SetPixel(x, y, ((x ^ y) & 2) ? 0xBF : 0);
      }
      t.Snapshot();
      CBrushInfo brush = Preset(c.kind);
      if (c.kind == kBrushBitmap) brush.bitmap = &tip;
      brush.scriptFile = "/nonexistent/missing.lua";
      brush.copyOffsetY = 20;
      CBrushStroke stroke = Line(brush, 8, 32, 88, 32, 5);
      CMangaBrush r;
      r.SetKind(c.kind);
      r.SetPattern(&pattern32, &pattern8, &pattern1);
      if (depth == 32) r.SetPattern(&pattern32, nullptr, nullptr);
      if (depth == 8) r.SetPattern(nullptr, &pattern8, nullptr);
      if (depth == 1) r.SetPattern(nullptr, nullptr, &pattern1);
      t.Aim(r, depth);
      NRECT out;
      const bool drew = r.RenderSegment(stroke, out, Params(c.kind == kBrushRound ? 24 : 12), 0, 4);
      const auto& check = depth == 32 ? c.check32 : depth == 8 ? c.check8 : c.check1;
      if (!check) {
        // The blur has nothing to do on 1 bit.
        EXPECT_FALSE(drew);
        EXPECT_TRUE(unchanged1(t));
        continue;
      }
      EXPECT_TRUE(drew) << c.kind << " on " << depth;
      EXPECT_TRUE(check(t)) << c.kind << " on " << depth;
      EXPECT_EQ(stroke.bounds, out);
    }
  }
}

// The dot kinds stamp squares hanging right of and below the line. Drawn
// live, one segment at a time, squares of 14 pixels must come out whole on
// every depth (the finishing of the 32- and 8-bit layers works only inside
// the rect), and the rects must take in every pixel the stroke changed, so
// that the caller copies and records all of it.
TEST(CMangaBrush, DotSquaresComeOutWholeInsideTheReportedRects) {
  constexpr int kSide = 14;
  const NRECT square(10, 20, 70 + kSide - 10, kSide);  // what the line's squares cover
  for (int kind : {kBrushDotPen, kBrushDotErase}) {
    for (int depth : {32, 8, 1}) {
      for (int offset : {0, 5}) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << kind << " depth " << depth << " offset " << offset);
        Targets t;
        if (kind == kBrushDotErase) {
          FillRect(t.layer32, 0, 0, Targets::kW, Targets::kH, kGrey);
          FillRect(t.layer8, 0, 0, Targets::kW, Targets::kH, 200);
          FillRectValue(t.layer1, 0, 0, Targets::kW, Targets::kH, 1);
        }
        t.Snapshot();
        CBrushInfo brush = Preset(kind);
        brush.pixelOption = kSide;
        CBrushStroke stroke = Line(brush, 10.5, 20.5, 70.5, 20.5, 4);
        CMangaBrush r;
        r.SetKind(kind);
        r.SetLayerOffset(offset, offset / 2);
        t.Aim(r, depth);
        NRECT reported;
        for (int i = 0; i + 1 < 4; ++i) {
          NRECT out;
          EXPECT_TRUE(r.RenderSegment(stroke, out, Params(3), i, i + 1));
          reported.Union(out);
        }
        EXPECT_EQ(stroke.bounds, reported);
        for (int y = 0; y < Targets::kH; ++y)
          for (int x = 0; x < Targets::kW; ++x) {
            const bool in = square.Contains(x, y);
            bool painted = false, changed = false;
            if (depth == 32) {
              const uint32_t p = t.layer32.GetPixel(x, y);
              painted = kind == kBrushDotPen ? p == kBlack : AlphaOf(p) == 0;
              changed = p != t.before32.GetPixel(x, y);
            } else if (depth == 8) {
              const int v = t.layer8.GetPixel(x, y);
              painted = v == (kind == kBrushDotPen ? 255 : 0);
              changed = v != t.before8.GetPixel(x, y);
            } else {
              const int v = t.layer1.GetPixel(x, y);
              painted = v == (kind == kBrushDotPen ? 1 : 0);
              changed = v != t.before1.GetPixel(x, y);
            }
            ASSERT_EQ(painted, in) << x << "," << y;
            ASSERT_TRUE(!changed || reported.Contains(x, y)) << x << "," << y;
          }
      }
    }
  }
}

// Each stroke starts the dot kinds' memory of stamped pixels afresh: a
// stroke whose first segment lies off the image stamps its first square on
// the image even where the stroke before it ended.
TEST(CMangaBrush, DotStrokeStampsWhereTheStrokeBeforeEnded) {
  for (int depth : {32, 8, 1}) {
    SCOPED_TRACE(testing::Message() << "depth " << depth);
    CBrushInfo brush = Preset(kBrushDotPen);
    brush.pixelOption = 1;
    CMangaBrush r;
    r.SetKind(kBrushDotPen);
    NRECT out;
    Targets first;
    first.Aim(r, depth);
    CBrushStroke before = Line(brush, 20.5, 5.5, 0.5, 5.5, 2);
    ASSERT_TRUE(r.RenderSegment(before, out, Params(1), 0, 1));
    Targets second;
    second.Aim(r, depth);
    CBrushStroke stroke = Line(brush, -30.5, 5.5, -20.5, 5.5, 2);
    TStrokePoint end = stroke.points.back();
    end.x = 10.5;
    stroke.points.push_back(end);
    EXPECT_FALSE(r.RenderSegment(stroke, out, Params(1), 0, 1));
    EXPECT_TRUE(r.RenderSegment(stroke, out, Params(1), 1, 2));
    for (int x = 0; x <= 10; ++x) {
      const bool inked = depth == 32  ? second.layer32.GetPixel(x, 5) == kBlack
                         : depth == 8 ? second.layer8.GetPixel(x, 5) == 255
                                      : second.layer1.GetPixel(x, 5) == 1;
      EXPECT_TRUE(inked) << x;
    }
  }
}

// Callers skip comparing the layer with its copy where no tile of the
// stroke masks or the stroke image lies, for the kinds said to paint only
// through them. So for every such kind and depth, random strokes (live or
// whole, offset layers, selections, locked alpha, over content) may change
// a layer pixel only where a mask or the stroke image holds something.
TEST(CMangaBrush, KindsThatPaintThroughMasksChangeNothingElse) {
  EXPECT_TRUE(PaintsThroughMasks(kBrushPen, 32));
  EXPECT_FALSE(PaintsThroughMasks(kBrushPen, 1));  // a 1-bit pen draws straight in
  std::mt19937 rng(4471);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int kind = 0; kind <= kBrushBitmap; ++kind) {
    for (int depth : {32, 8, 1}) {
      if (!PaintsThroughMasks(kind, depth)) continue;
      for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " depth " << depth << " case " << n);
        Targets t;
        for (int y = 0; y < Targets::kH; ++y)
          for (int x = 0; x < Targets::kW; ++x) {
            if ((x / 12 + y / 9 + n) % 3 == 0) continue;
            t.layer32.SetPixel(x, y, 0x80000000u | uint32_t(rng() & 0x7FFFFFFF));
            t.layer8.SetPixel(x, y, uint8_t(rng()));
            t.layer1.SetPixel(x, y, rng() & 1);
          }
        for (int y = 0; y < Targets::kH; ++y)
          for (int x = 0; x < Targets::kW; ++x)
            t.selection.SetPixel(x, y, uint8_t(x < 60 ? 255 : rng()));
        t.Snapshot();
        CBrushInfo brush = Preset(kind);
        brush.softEdge = n % 2;
        brush.pixelOption = 1 + n * 3;
        brush.copyOffsetX = int(rng() % 21) - 10;
        brush.copyOffsetY = int(rng() % 21) - 10;
        CBrushStroke stroke;
        stroke.SetBrush(&brush);
        for (int i = 0; i < 4; ++i) {
          TStrokePoint p;
          p.x = unit(rng) * 110 - 7;
          p.y = unit(rng) * 80 - 8;
          p.pressure = unit(rng);
          stroke.points.push_back(p);
        }
        const int ox = n % 3 == 1 ? 4 : 0, oy = n % 3 == 1 ? -3 : 0;
        CMangaBrush r;
        r.SetKind(kind);
        r.SetLayerOffset(ox, oy);
        r.SetProtectAlpha(depth == 32 && n == 4);
        r.strokeStartTick = uint32_t(rng());
        t.Aim(r, depth, n % 2 == 1);
        const double width = 2 + unit(rng) * 30;
        const uint32_t colour = 0xFF000000u | uint32_t(rng());
        const TBrushDrawParams params = Params(width, colour);
        NRECT out;
        if (n < 3) {
          r.RenderSegment(stroke, out, params, 0, 3);
        } else {
          for (int i = 0; i < 3; ++i) r.RenderSegment(stroke, out, params, i, i + 1);
        }
        const auto held = [&](int x, int y) {
          const int cx = x + ox, cy = y + oy;
          return t.mask.GetPixel(cx, cy) != 0 || t.mask2.GetPixel(cx, cy) != 0 ||
                 t.image32.GetPixel(cx, cy) != 0;
        };
        for (int y = 0; y < Targets::kH; ++y)
          for (int x = 0; x < Targets::kW; ++x) {
            const bool changed = depth == 32 ? t.layer32.GetPixel(x, y) != t.before32.GetPixel(x, y)
                                 : depth == 8 ? t.layer8.GetPixel(x, y) != t.before8.GetPixel(x, y)
                                              : t.layer1.GetPixel(x, y) != t.before1.GetPixel(x, y);
            ASSERT_TRUE(!changed || held(x, y)) << x << "," << y;
          }
      }
    }
  }
}

TEST(CMangaBrush, UnaimedOrBrushlessRenderingDrawsNothing) {
  CBrushInfo brush;
  CBrushStroke stroke = Line(brush, 8, 32, 88, 32, 5);
  CMangaBrush r;
  r.SetKind(kBrushPen);
  NRECT out;
  EXPECT_FALSE(r.RenderSegment(stroke, out, Params(10), 0, 4));  // no target
  CBrushStroke bare;
  bare.points = stroke.points;
  Targets t;
  t.Aim(r, 32);
  EXPECT_FALSE(r.RenderSegment(bare, out, Params(10), 0, 4));  // no brush
  EXPECT_TRUE(out.IsEmpty());
  // A width that is not a number ends the walk instead of stalling it.
  r.RenderSegment(stroke, out, Params(std::nan("")), 0, 4);
  EXPECT_FALSE(t.layer32.HasAnyTile());
}

TEST(CMangaBrush, PreviewOfNoBrushIsTheCheckerboard) {
  CImage32 image(20, 10);
  CMangaBrush::DrawPreview(nullptr, image, 1, true);
  EXPECT_EQ(image.GetPixel(0, 0), kWhite);
  EXPECT_EQ(image.GetPixel(4, 0), 0xFFE8E8E8u);
  EXPECT_EQ(image.GetPixel(4, 4), kWhite);
  EXPECT_EQ(image.GetPixel(0, 5), 0xFFE8E8E8u);
}

TEST(CMangaBrush, PreviewShowsTheBrushAtWork) {
  CImage32 image(120, 40);
  CBrushInfo eraser;
  eraser.SetKindErase();
  eraser.width = 10;
  CMangaBrush::DrawPreview(&eraser, image, 1, true);
  EXPECT_EQ(image.GetPixel(2, 2), kGrey);    // the grey band
  EXPECT_NE(image.GetPixel(90, 25), kGrey);  // cut through where the stroke is widest
  EXPECT_EQ(AlphaOf(image.GetPixel(90, 25)), 255);

  CBrushInfo blur;
  blur.SetKindBlur();
  blur.width = 20;
  CMangaBrush::DrawPreview(&blur, image, 1, true);
  EXPECT_EQ(image.GetPixel(1, 1), kWhite);  // the dark checkerboard, sharp away from the stroke
  EXPECT_EQ(image.GetPixel(3, 1), 0xFF404040u);
  const uint32_t soft = image.GetPixel(90, 24);
  EXPECT_TRUE(RedOf(soft) > 0x40 && RedOf(soft) < 0xFF);

  // fit keeps a 500-wide pen within 1.3 x 60 = 78: the corners stay clear;
  // without it the whole image is covered.
  CImage32 tall(200, 60);
  CBrushInfo pen;
  pen.width = 500;
  CMangaBrush::DrawPreview(&pen, tall, 1, true);
  EXPECT_NE(tall.GetPixel(199, 0), kBlack);
  EXPECT_EQ(tall.GetPixel(100, 30), kBlack);
  CMangaBrush::DrawPreview(&pen, tall, 1, false);
  EXPECT_EQ(tall.GetPixel(199, 0), kBlack);
}

TEST(CMangaBrush, PreviewFollowsTheSeed) {
  const auto preview = [](CBrushInfo& brush, uint32_t seed) {
    CImage32 image(120, 40);
    CMangaBrush::DrawPreview(&brush, image, seed, true);
    std::vector<uint32_t> v;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) v.push_back(image.GetPixel(x, y));
    return v;
  };
  CBrushInfo round;
  round.SetKindRound();
  round.width = 30;
  EXPECT_EQ(preview(round, 5), preview(round, 5));
  EXPECT_NE(preview(round, 5), preview(round, 6));
}

}  // namespace
}  // namespace gesk
