// The concentration, speed and flash line generators: their geometry from
// the walk, the seeded generator, the clip test and the drawing per depth.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "filters/ConcentLine.h"
#include "filters/RyusenLine.h"
#include "filters/UniLine.h"
#include "image/Random.h"

namespace gesk {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint32_t kSeed = 12345;
constexpr int kW = 240, kH = 160;

// Where the generator stands after `draws` values from the reseeded state.
uint32_t StateAfter(int draws) {
  ReseedRandom(kSeed);
  for (int i = 0; i < draws; ++i) CrtRand();
  return CrtRandState();
}

// Squared elliptical radius of p around c with semi-axes (ax, ay).
double EllipseRadius2(const Vector2d& p, double cx, double cy, double ax, double ay) {
  const double dx = (p.x - cx) / ax, dy = (p.y - cy) / ay;
  return dx * dx + dy * dy;
}

double Dist(const Vector2d& p, const Vector2d& q) { return std::hypot(p.x - q.x, p.y - q.y); }

TEffectLines WalkConcent(CConcentLine& line, double cx = kW / 2, double cy = kH / 2) {
  NRECT area(0, 0, kW, kH);
  ReseedRandom(kSeed);
  return line.Walk(&area, 1.0, cx, cy);
}

TEST(ConcentLine, OuterEndsFollowTheAspect) {
  const double r = std::hypot(kW / 2, kH / 2);
  struct Case {
    double aspect, ax, ay;
  } cases[] = {{0.0, r, r}, {1.0, 1.5 * r, 0.75 * r}, {-1.0, 0.75 * r, 1.5 * r}};
  for (const Case& c : cases) {
    CConcentLine line;
    line.aspect = c.aspect;
    const TEffectLines lines = WalkConcent(line);
    ASSERT_FALSE(lines.items.empty());
    for (const TEffectLineItem& item : lines.items)
      EXPECT_NEAR(EllipseRadius2(item.a, kW / 2, kH / 2, c.ax, c.ay), 1.0, 1e-9) << c.aspect;
  }
}

TEST(ConcentLine, InnerEndsOfTheWave) {
  const double r = std::hypot(kW / 2, kH / 2);
  // Amplitude 0 leaves every inner end on one circle.
  CConcentLine flat;
  flat.waveCount = 3;
  flat.waveAmplitude = 0.0;
  flat.lengthRandom = 0.0;
  for (const TEffectLineItem& item : WalkConcent(flat).items)
    EXPECT_NEAR(Dist(item.b, {kW / 2, kH / 2}), 0.5 * r, 1e-9);

  // An amplitude that pushes b below 0 clamps it at the centre.
  CConcentLine deep;
  deep.waveCount = 3;
  deep.waveAmplitude = 0.5;
  int atCentre = 0;
  for (const TEffectLineItem& item : WalkConcent(deep).items) {
    EXPECT_LE(Dist(item.b, {kW / 2, kH / 2}), r + 1e-9);
    if (Dist(item.b, {kW / 2, kH / 2}) < 1e-9) ++atCentre;
  }
  EXPECT_GT(atCentre, 0);
}

TEST(ConcentLine, LineCountAndThreeDrawsPerLine) {
  // Default record: N = 2 pi R / 10 x 0.5, rounded up.
  CConcentLine line;
  const TEffectLines lines = WalkConcent(line);
  const double n = 2 * kPi * std::hypot(kW / 2, kH / 2) / 10 * 0.5;
  EXPECT_EQ(lines.count, int(n));
  EXPECT_EQ(int(lines.items.size()), int(std::ceil(n)));
  EXPECT_EQ(CrtRandState(), StateAfter(3 * int(std::ceil(n))));

  // R = 0: the centre on the corner of an empty area draws nothing.
  CConcentLine none;
  NRECT empty(0, 0, 0, 0);
  EXPECT_TRUE(none.Walk(&empty, 1.0, 0, 0).items.empty());

  // N below 1 still draws one line.
  CConcentLine wide;
  wide.halfWidth = 1e4;
  EXPECT_EQ(WalkConcent(wide).items.size(), 1u);
}

// A record the dialogs never give: no line count can be had from it, so it
// draws nothing rather than looping without end or filling NaN outlines.
TEST(EffectLine, UnusableRecordDrawsNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(CEffectLine&)> spoil;
    double cx;
  } cases[] = {
      {"zero half-width", [](CEffectLine& l) { l.halfWidth = 0; }, 10},
      {"negative half-width", [](CEffectLine& l) { l.halfWidth = -3; }, 10},
      {"NaN half-width", [nan](CEffectLine& l) { l.halfWidth = nan; }, 10},
      {"infinite half-width", [inf](CEffectLine& l) { l.halfWidth = inf; }, 10},
      {"tiny half-width", [](CEffectLine& l) { l.halfWidth = 1e-300; }, 10},
      {"zero density", [](CEffectLine& l) { l.density = 0; }, 10},
      {"NaN density", [nan](CEffectLine& l) { l.density = nan; }, 10},
      {"infinite density", [inf](CEffectLine& l) { l.density = inf; }, 10},
      {"NaN length", [nan](CEffectLine& l) { l.length = nan; }, 10},
      {"NaN centre", [](CEffectLine&) {}, nan},
      {"infinite centre", [](CEffectLine&) {}, inf},
  };
  for (const Case& c : cases) {
    CImageTile8 target;
    ASSERT_TRUE(target.Resize(64, 64));
    CConcentLine concent;
    c.spoil(concent);
    NRECT area(0, 0, 64, 64);
    concent.Draw8(&target, &area, 1.0, c.cx, 20, 255);
    CUniLine uni;
    c.spoil(uni);
    area = NRECT(0, 0, 64, 64);
    uni.Draw8(&target, &area, 1.0, c.cx, 20, 255);
    if (std::isfinite(c.cx)) {
      CRyusenLine ryusen;
      c.spoil(ryusen);
      area = NRECT(0, 0, 64, 64);
      ryusen.Draw8(&target, &area, 1.0, 255);
    }
    EXPECT_FALSE(target.HasAnyTile()) << c.what;
  }
}

// The three generators behind one signature: walk only, or draw into the
// target with the clip rectangle.
using DrawFn = std::function<TEffectLines(CImageTile8*, const NRECT& clip, bool walkOnly)>;

DrawFn ConcentDraw() {
  return [](CImageTile8* t, const NRECT& clip, bool walkOnly) {
    CConcentLine l;
    l.widthRandom = 0.3;
    l.clipRect = clip;
    NRECT area(0, 0, kW, kH);
    ReseedRandom(kSeed);
    if (walkOnly) return l.Walk(&area, 1.0, 90, 70);
    l.Draw8(t, &area, 1.0, 90, 70, 255);
    return TEffectLines{};
  };
}
DrawFn RyusenDraw() {
  return [](CImageTile8* t, const NRECT& clip, bool walkOnly) {
    CRyusenLine l;
    l.angle = 0.4;
    l.length = 0.9;
    l.widthRandom = 0.3;
    l.clipRect = clip;
    NRECT area(0, 0, kW, kH);
    ReseedRandom(kSeed);
    if (walkOnly) return l.Walk(&area, 1.0);
    l.Draw8(t, &area, 1.0, 255);
    return TEffectLines{};
  };
}
DrawFn UniDraw() {
  return [](CImageTile8* t, const NRECT& clip, bool walkOnly) {
    CUniLine l;
    l.widthRandom = 0.3;
    l.offsetRandom = 0.2;
    l.clipRect = clip;
    NRECT area(0, 0, kW, kH);
    ReseedRandom(kSeed);
    if (walkOnly) return l.Walk(&area, 1.0, kW / 2, kH / 2);
    l.Draw8(t, &area, 1.0, kW / 2, kH / 2, 255);
    return TEffectLines{};
  };
}

// One seed with and without a clip rectangle: the same pixels inside the
// rectangle shrunk by the widest line, fewer lines walked, and the generator
// left where the unclipped render leaves it.
TEST(EffectLine, ClipRectKeepsThePixelsInside) {
  const NRECT clip(110, 30, 110, 100);
  const int widest = int(std::ceil(10.0 * (1 + 3 * 0.3))) + 1;
  for (const auto& [name, draw] :
       {std::pair{"concent", ConcentDraw()}, std::pair{"ryusen", RyusenDraw()},
        std::pair{"uni", UniDraw()}}) {
    const size_t all = draw(nullptr, NRECT(), true).items.size();
    const uint32_t stateAll = CrtRandState();
    const size_t kept = draw(nullptr, clip, true).items.size();
    EXPECT_EQ(CrtRandState(), stateAll) << name;
    EXPECT_LT(kept, all) << name;
    EXPECT_GT(kept, 0u) << name;

    CImageTile8 full, clipped;
    ASSERT_TRUE(full.Resize(kW, kH));
    ASSERT_TRUE(clipped.Resize(kW, kH));
    draw(&full, NRECT(), false);
    draw(&clipped, clip, false);
    int inked = 0;
    for (int y = clip.y + widest; y < clip.y + clip.height - widest; ++y)
      for (int x = clip.x + widest; x < clip.x + clip.width - widest; ++x) {
        ASSERT_EQ(full.GetPixel(x, y), clipped.GetPixel(x, y)) << name << " " << x << "," << y;
        inked += full.GetPixel(x, y) != 0;
      }
    EXPECT_GT(inked, 0) << name;
  }
}

TEST(RyusenLine, AngleSetsTheWideEnd) {
  const double r = std::hypot(kW / 2, kH / 2);
  struct Case {
    double degrees;
    Vector2d start;  // where every wide end lies on its edge line, as (dx, dy)
  } cases[] = {{90, {0, -1}}, {0, {-1, 0}}, {-90, {0, 1}}};
  for (const Case& c : cases) {
    CRyusenLine line;
    line.angle = c.degrees * kPi / 180;
    NRECT area(0, 0, kW, kH);
    ReseedRandom(kSeed);
    const TEffectLines lines = line.Walk(&area, 1.0);
    ASSERT_FALSE(lines.items.empty());
    for (const TEffectLineItem& item : lines.items) {
      // The wide end on the start edge line, the line running away from it.
      const double along = (item.a.x - kW / 2) * c.start.x + (item.a.y - kH / 2) * c.start.y;
      EXPECT_NEAR(along, r, 1e-6) << c.degrees;
      const double towards = (item.b.x - item.a.x) * c.start.x + (item.b.y - item.a.y) * c.start.y;
      EXPECT_LT(towards, 0) << c.degrees;
      // Tapered: a wedge pointed at the far end.
      ASSERT_EQ(item.outline.points.size(), 3u);
      EXPECT_NEAR(Dist(item.outline.points[2], item.b), 0, 1e-9);
    }
  }
}

TEST(RyusenLine, LineScreenPresetGivesEvenFullBars) {
  CRyusenLine line;
  line.length = 1.0;
  line.halfWidth = 25 * 0.25;
  line.density = 0.25;
  line.lengthRandom = 0;
  line.spacingRandom = 0;
  line.taper = false;
  NRECT area(0, 0, kW, kH);
  ReseedRandom(kSeed);
  const TEffectLines lines = line.Walk(&area, 1.0);
  const double d = 2 * std::hypot(kW / 2, kH / 2), spacing = 6.25 / 0.25;
  ASSERT_GT(lines.items.size(), 2u);
  for (size_t i = 0; i < lines.items.size(); ++i) {
    const TEffectLineItem& item = lines.items[i];
    EXPECT_NEAR(item.b.x - item.a.x, d, 1e-9);
    EXPECT_NEAR(item.a.y, item.b.y, 1e-9);
    if (i > 0) {
      EXPECT_NEAR(item.a.y - lines.items[i - 1].a.y, spacing, 1e-9);
    }
    // A bar 2 x halfWidth wide along its whole length.
    const auto& p = item.outline.points;
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(Dist(p[0], p[1]), 2 * 6.25, 1e-9);
    EXPECT_NEAR(Dist(p[2], p[3]), 2 * 6.25, 1e-9);
  }
}

TEST(UniLine, SpikesLieBetweenTheEllipses) {
  const double hx = kW / 2, hy = kH / 2;
  struct Case {
    double length, lengthRandom, inner;  // inner: the inner ends' elliptic radius
  } cases[] = {{0.5, 0.0, 0.5}, {1.0, 0.0, 0.0}};
  for (const Case& c : cases) {
    CUniLine line;
    line.length = c.length;
    line.lengthRandom = c.lengthRandom;
    NRECT area(0, 0, kW, kH);
    ReseedRandom(kSeed);
    const TEffectLines lines = line.Walk(&area, 1.0, hx, hy);
    ASSERT_FALSE(lines.items.empty());
    for (const TEffectLineItem& item : lines.items) {
      EXPECT_NEAR(EllipseRadius2(item.a, hx, hy, hx, hy), 1.0, 1e-9);
      EXPECT_NEAR(std::sqrt(EllipseRadius2(item.b, hx, hy, hx, hy)), c.inner, 1e-9);
    }
  }
}

TEST(UniLine, LengthJitterShortensBothEndsAlike) {
  const double hx = kW / 2, hy = kH / 2;
  CUniLine line;
  line.lengthRandom = 0.2;
  NRECT area(0, 0, kW, kH);
  ReseedRandom(kSeed);
  double longest = 0;
  for (const TEffectLineItem& item : line.Walk(&area, 1.0, hx, hy).items) {
    const double outerLoss = 1 - std::sqrt(EllipseRadius2(item.a, hx, hy, hx, hy));
    const double innerLoss = std::sqrt(EllipseRadius2(item.b, hx, hy, hx, hy)) - 0.5;
    EXPECT_NEAR(outerLoss, innerLoss, 1e-9);
    EXPECT_LE(outerLoss, 0.05 + 1e-9);
    longest = std::max(longest, outerLoss);
  }
  EXPECT_GT(longest, 0.045);  // some spike lost nearly its 5 % at each end
}

TEST(UniLine, TaperBoxesChooseTheOutline) {
  struct Case {
    bool outer, inner;
    size_t points;
    int pointedEnd;  // 0 none, 1 the inner end B, 2 the outer end A
  } cases[] = {{false, true, 3, 1}, {true, false, 3, 2}, {false, false, 4, 0}, {true, true, 4, 0}};
  for (const Case& c : cases) {
    CUniLine line;
    line.outerTaper = c.outer;
    line.innerTaper = c.inner;
    line.taperCentre = 0.25;
    line.lengthRandom = 0;
    NRECT area(0, 0, kW, kH);
    ReseedRandom(kSeed);
    for (const TEffectLineItem& item : line.Walk(&area, 1.0, kW / 2, kH / 2).items) {
      const auto& p = item.outline.points;
      ASSERT_EQ(p.size(), c.points);
      if (c.pointedEnd == 1) {
        EXPECT_NEAR(Dist(p[2], item.b), 0, 1e-9);
      }
      if (c.pointedEnd == 2) {
        EXPECT_NEAR(Dist(p[2], item.a), 0, 1e-9);
      }
      if (c.pointedEnd != 0) {
        EXPECT_NEAR(Dist(p[0], p[1]), 2 * item.w, 1e-9);
      }
      if (!c.outer && !c.inner) {
        EXPECT_NEAR(Dist(p[0], p[1]), 2 * item.w, 1e-9);
        EXPECT_NEAR(Dist(p[2], p[3]), 2 * item.w, 1e-9);
      }
      if (c.outer && c.inner) {
        // A diamond from A to B, widest a quarter of the way in.
        EXPECT_NEAR(Dist(p[0], item.a), 0, 1e-9);
        EXPECT_NEAR(Dist(p[2], item.b), 0, 1e-9);
        const Vector2d m{item.a.x + 0.25 * (item.b.x - item.a.x),
                         item.a.y + 0.25 * (item.b.y - item.a.y)};
        EXPECT_NEAR(Dist(p[1], m), item.w, 1e-9);
        EXPECT_NEAR(Dist(p[3], m), item.w, 1e-9);
      }
    }
  }
}

// The 1-bit fill sets a pixel where the anti-aliased coverage of a line
// reaches 128 (four wide spikes that do not touch).
TEST(EffectLine, OneBitSetsWhereCoverageReachesHalf) {
  CUniLine line;
  line.length = 0.3;
  line.halfWidth = 40;
  line.density = 0.15;
  CImageTile8 coverage;
  CImageTile1 bits;
  ASSERT_TRUE(coverage.Resize(kW, kH));
  ASSERT_TRUE(bits.Resize(kW, kH));
  NRECT area(0, 0, kW, kH);
  ReseedRandom(kSeed);
  line.Draw8(&coverage, &area, 1.0, kW / 2, kH / 2, 255);
  CUniLine again;
  again.length = 0.3;
  again.halfWidth = 40;
  again.density = 0.15;
  area = NRECT(0, 0, kW, kH);
  ReseedRandom(kSeed);
  again.Draw1(&bits, &area, 1.0, kW / 2, kH / 2, 1);
  int set = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      EXPECT_EQ(bits.GetPixel(x, y), coverage.GetPixel(x, y) >= 128 ? 1 : 0)
          << x << "," << y << " " << int(coverage.GetPixel(x, y));
      set += bits.GetPixel(x, y);
    }
  EXPECT_GT(set, 100);
}

// Scale maps canvas to target pixels, the layer offset moves the lines.
TEST(EffectLine, ScaleAndLayerOffset) {
  CConcentLine line;
  line.SetMask(nullptr, 30, -20);
  NRECT area(0, 0, kW, kH);
  ReseedRandom(kSeed);
  const TEffectLines half = line.Walk(&area, 0.5, 100, 60);
  CConcentLine plain;
  area = NRECT(0, 0, kW, kH);
  ReseedRandom(kSeed);
  const TEffectLines full = plain.Walk(&area, 1.0, 100, 60);
  ASSERT_EQ(half.items.size(), full.items.size());
  for (size_t i = 0; i < full.items.size(); ++i) {
    EXPECT_NEAR(half.items[i].a.x, (full.items[i].a.x - 30) * 0.5, 1e-9);
    EXPECT_NEAR(half.items[i].b.y, (full.items[i].b.y + 20) * 0.5, 1e-9);
    EXPECT_NEAR(half.items[i].w, full.items[i].w * 0.5, 1e-9);
  }
}

// A mask replaces the area by the bounds of its content: the concentration
// radius reaches the farthest corner of those bounds.
TEST(ConcentLine, MaskBoundsReplaceTheArea) {
  CImageTile8 mask;
  ASSERT_TRUE(mask.Resize(kW, kH));
  for (int y = 40; y < 100; ++y)
    for (int x = 50; x < 130; ++x) mask.SetPixel(x, y, 255);
  CConcentLine line;
  line.SetMask(&mask, 0, 0);
  NRECT area(0, 0, kW, kH);
  ReseedRandom(kSeed);
  const TEffectLines lines = line.Walk(&area, 1.0, 90, 70);
  EXPECT_EQ(area.x, 50);
  EXPECT_EQ(area.width, 80);
  const double r = std::hypot(40, 30);
  for (const TEffectLineItem& item : lines.items) EXPECT_NEAR(Dist(item.a, {90, 70}), r, 1e-9);
}

}  // namespace
}  // namespace gesk
