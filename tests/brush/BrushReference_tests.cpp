// Brush settings, pen strokes and stroke outlines against the plain
// restatements in support/StrokeReference.h and support/GeometryReference.h
// on seeded random input.
#include <gtest/gtest.h>

#include <random>

#include "base/TextConvert.h"
#include "brush/BezierBrush.h"
#include "brush/BrushInfo.h"
#include "brush/Stroke.h"
#include "image/PixelValue.h"
#include "platform/Platform.h"
#include "support/StrokeReference.h"

namespace gesk {
namespace {

using ref::RBrush;
using ref::RSample;
using ref::RStroke;

// Feeds the same random edits, pen samples and paths to the brush classes and to their reference
// versions, and compares the two after each round. A random value is drawn once and handed to both
// sides, so a difference comes from the rules and not from the input. The draws of a test form one
// sequence, so adding, removing or moving one changes the cases after it. Most values are compared
// exactly, while extrapolated, curve and outline results go through ExpectNear.
struct CRandom {
  explicit CRandom(uint32_t seed) : rng(seed) {}
  std::mt19937 rng;
  // Both ends are included, so Int(0, 9) has ten outcomes, and lo must not exceed hi. Real is
  // defined to stop short of its upper end.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
};

// The names reach the members of RPresetNames by position, so their order matters. They are
// converted because slot names are later compared byte for byte.
ref::RPresetNames PresetNames() {
  return {Utf8ToSjis("周辺影響"), Utf8ToSjis("色補充"),   Utf8ToSjis("ふち幅"),
          Utf8ToSjis("ぼかし量"), Utf8ToSjis("描画間隔"), Utf8ToSjis("回転"),
          Utf8ToSjis("密度"),     Utf8ToSjis("太さ"),     Utf8ToSjis("濃さ")};
}

// The checks are non-fatal, so one run lists all differing members. colourMix is left out because
// copying a brush does not carry it; the copy step of the test checks it separately.
void ExpectSameBrush(const CBrushInfo& b, const RBrush& r, int c) {
  EXPECT_EQ(b.kind, r.kind) << c;
  EXPECT_EQ(b.name, r.name) << c;
  EXPECT_EQ(b.width, r.width) << c;
  EXPECT_EQ(b.R, r.R) << c;
  EXPECT_EQ(b.alpha, r.alpha) << c;
  EXPECT_EQ(b.minR, r.minR) << c;
  // The brush flags are reduced to bool first, so any non-zero value counts as set.
  EXPECT_EQ(bool(b.pressWidth), r.pressWidth) << c;
  EXPECT_EQ(bool(b.pressTrans), r.pressTrans) << c;
  EXPECT_EQ(b.control, r.control) << c;
  EXPECT_EQ(bool(b.softEdge), r.softEdge) << c;
  EXPECT_EQ(b.copyOffsetX, r.copyOffsetX) << c;
  EXPECT_EQ(b.copyOffsetY, r.copyOffsetY) << c;
  EXPECT_EQ(b.pixelOption, r.pixelOption) << c;
  EXPECT_EQ(b.scriptFile, r.scriptFile) << c;
  EXPECT_EQ(bool(b.useBase), r.useBase) << c;
  EXPECT_EQ(b.bitmapFile, r.bitmapFile) << c;
  EXPECT_EQ(b.property.count, r.prop.count) << c;
  // All ten slots are compared, not just the first count, so a leftover in an unused slot shows up
  // too.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(b.property.names[size_t(i)], r.prop.names[i]) << c << " slot " << i;
    EXPECT_EQ(b.property.hints[size_t(i)], r.prop.hints[i]) << c << " slot " << i;
    EXPECT_EQ(b.property.values[size_t(i)], r.prop.values[i]) << c << " slot " << i;
    EXPECT_EQ(b.property.mins[size_t(i)], r.prop.mins[i]) << c << " slot " << i;
    EXPECT_EQ(b.property.maxs[size_t(i)], r.prop.maxs[i]) << c << " slot " << i;
  }
}

// The two brushes are kept through all 30 steps of a case, so each edit acts on whatever the
// earlier ones left behind.
TEST(BrushReference, SettingsFollowTheRulesThroughRandomEdits) {
  const ref::RPresetNames names = PresetNames();
  CRandom g(1621);
  // These nine kinds have a setter of their own. Other numbers, such as 2 or 3, are reached only
  // where a later step assigns kind directly.
  const int kinds[] = {0, 1, 4, 5, 8, 9, 13, 14, 15};
  for (int c = 0; c < 500; ++c) {
    CBrushInfo b;
    RBrush r;
    ExpectSameBrush(b, r, c);
    for (int step = 0; step < 30; ++step) {
      // Cases 0 and 1 share a body, which makes a change of kind twice as likely as any other
      // edit; default stands for 9 alone.
      switch (g.Int(0, 9)) {
        case 0:
        case 1: {
          const int k = kinds[g.Int(0, 8)];
          switch (k) {
            case 0:
              b.SetKindPen();
              break;
            case 1:
              b.SetKindErase();
              break;
            case 4:
              b.SetKindEdge();
              break;
            case 5:
              b.SetKindBlur();
              break;
            case 8:
              b.SetKindWatercolor();
              break;
            case 9:
              b.SetKindAir();
              break;
            case 13:
              b.SetKindRound();
              break;
            case 14:
              b.SetKindProgram();
              break;
            default:
              b.SetKindBitmap();
              break;
          }
          r.SetKind(k, names);
          break;
        }
        case 2: {
          // Half the widths are whole numbers from 0 to 30, so small, exact values and zero come
          // up often. The others start at -10, which covers negative widths.
          const double w = g.Int(0, 1) ? g.Real(-10, 900) : g.Int(0, 30);
          b.SetWidth(w), r.SetWidth(w);
          break;
        }
        case 3: {
          // The range runs past 0 and 1 on both sides, so out-of-range input is compared as well.
          const double m = g.Real(-0.5, 1.5);
          b.SetMinR(m), r.SetMinR(m);
          break;
        }
        case 4: {
          // Named locals fix the order of the draws and let both brushes use the same values.
          // Drawing inside the calls would leave the order to the compiler.
          const double w = g.Real(0, 40), m = g.Real(0, 1);
          const bool pw = g.Int(0, 1), pt = g.Int(0, 1);
          b.SetBasics(w, pw, pt, m), r.SetBasics(w, pw, pt, m);
          break;
        }
        case 5: {
          // Free edits of the kind's parameters, then the clamp.
          const int i = g.Int(0, 9);
          // The ranges for lo and hi overlap, so a slot can end up with lo 60 and hi 40; both
          // sides must treat such a pair alike.
          const int v = g.Int(-20, 120), lo = g.Int(-10, 70), hi = g.Int(30, 110);
          b.property.values[size_t(i)] = r.prop.values[i] = v;
          b.property.mins[size_t(i)] = r.prop.mins[i] = lo;
          b.property.maxs[size_t(i)] = r.prop.maxs[i] = hi;
          b.property.hints[size_t(i)] = r.prop.hints[i] = "tip";
          // The clamp runs only half the time, so values outside their limits can last into later
          // steps.
          if (g.Int(0, 1)) b.property.ClampValues(), r.prop.ClampValues();
          break;
        }
        case 6: {
          // Slots run from 0 to 9, so -2, -1, 10 and 11 test an index outside the table.
          const int i = g.Int(-2, 11);
          b.property.ResetSlot(i), r.prop.ResetSlot(i);
          break;
        }
        case 7: {
          // Real(0, 1) practically never gives exactly 1, so full alpha is chosen explicitly half
          // the time.
          b.alpha = r.alpha = g.Int(0, 1) ? 1.0 : g.Real(0, 1);
          b.control = r.control = g.Real(0.2, 3);
          b.softEdge = r.softEdge = g.Int(0, 1);
          b.pressTrans = r.pressTrans = g.Int(0, 1);
          b.kind = r.kind = g.Int(0, 15);  // a kind set straight, as a file may
          break;
        }
        case 8: {
          // A copy carries everything but the carried paint.
          CBrushInfo copy;
          copy.colourMix = {1, 2, 3, 4};
          copy = b;
          EXPECT_EQ(copy.colourMix.base, 4u);
          b.colourMix = {9, 9, 9, 9};
          // Copying back makes the next comparison cover both directions: a setting lost either
          // way shows as a difference. The 9 must stay although copy holds 4.
          b = copy;
          EXPECT_EQ(b.colourMix.base, 9u);
          // The copy constructor is separate from assignment, so it gets a comparison of its own.
          const CBrushInfo made(b);
          ExpectSameBrush(made, r, c);
          break;
        }
        default:
          b.property.Clear(), r.prop.Clear();
          break;
      }
      ExpectSameBrush(b, r, c);
      // The derived answers are asked after every step, so they are also checked for mixed
      // settings that no single setter produces.
      const double p = g.Real(0, 1), v = g.Real(0, 100);
      EXPECT_EQ(b.PressureCurve(p), r.PressureCurve(p));
      EXPECT_EQ(b.ScaleByPressure(v, p), r.ScaleByPressure(v, p));
      EXPECT_EQ(b.WidthAtPressure(p), r.WidthAtPressure(p));
      EXPECT_EQ(b.GetMinWidth(), r.MinWidth());
      EXPECT_EQ(b.GetMinMinR(), r.MinMinR());
      EXPECT_EQ(b.HasSoftEdge(), r.HasSoftEdge()) << b.kind;
      EXPECT_EQ(b.IsSoftKind(), r.IsSoftKind()) << b.kind;
      EXPECT_EQ(b.IsPenOrEdge(), r.IsPenOrEdge());
      EXPECT_EQ(b.IsNotProgram(), r.IsNotProgram());
      EXPECT_EQ(b.IsBlur(), r.IsBlur());
      EXPECT_EQ(b.IsPlainOpaque(), r.IsPlainOpaque());
    }
  }
  for (uint32_t colour :
       {0xFF000000u, 0x00FFFFFFu, 0xFF7F8080u, 0xFF808080u, 0x12345678u, 0xFFFF0000u}) {
    // The top byte is dropped and the rest is red, green, blue: 0x12345678 gives 0x34, 0x56 and
    // 0x78.
    const uint8_t red = uint8_t(colour >> 16), green = uint8_t(colour >> 8), blue = uint8_t(colour);
    EXPECT_EQ(InkDensity(colour), ref::RInkDensity(red, green, blue)) << std::hex << colour;
    EXPECT_EQ(IsDarkColour(colour), ref::RIsDark(red, green, blue)) << std::hex << colour;
  }
}

TStrokePoint ToPoint(const RSample& s) {
  TStrokePoint p;
  p.x = s.x, p.y = s.y, p.pressure = s.pressure, p.azimuth = s.azimuth;
  p.altitude = s.altitude, p.twist = s.twist, p.time = s.time;
  return p;
}

// Equality is exact here, so a sample has to be stored or averaged with identical rounding on both
// sides.
void ExpectSamePoint(const TStrokePoint& p, const RSample& s, int c, const char* what) {
  EXPECT_EQ(p.x, s.x) << what << " case " << c;
  EXPECT_EQ(p.y, s.y) << what << " case " << c;
  EXPECT_EQ(p.pressure, s.pressure) << what << " case " << c;
  EXPECT_EQ(p.azimuth, s.azimuth) << what << " case " << c;
  EXPECT_EQ(p.altitude, s.altitude) << what << " case " << c;
  EXPECT_EQ(p.twist, s.twist) << what << " case " << c;
  EXPECT_EQ(p.time, s.time) << what << " case " << c;
}

// The tolerance grows with the reference value: 1e-9 when b is 0, about 1e-6 when b is 1000.
void ExpectNear(double a, double b, int c, const char* what) {
  EXPECT_NEAR(a, b, 1e-9 * (1 + std::fabs(b))) << what << " case " << c;
}

TEST(BrushReference, StrokesThinAverageAndAnswerLikeTheRules) {
  CHeadlessPlatform headless;
  // The stroke takes its time from the installed platform, while the reference gets now as an
  // argument. The scope therefore has to cover all the AddPoint calls.
  CPlatformScope scope(headless.Services());
  CRandom g(1622);
  for (int c = 0; c < 1500; ++c) {
    CStroke stroke;
    RStroke r;
    stroke.pointCounter = r.pointCounter = g.Int(0, 3) ? 0 : g.Int(-1, 4);
    stroke.minTime = r.minTime = uint32_t(g.Int(0, 80));
    stroke.minDistance = r.minDistance = g.Real(0, 8);
    stroke.keepDuplicates = r.keepDuplicates = g.Int(0, 3) == 0;
    // The high start lies 256 ticks below the 32-bit limit. Up to 40 offers of up to 30 ticks each
    // can carry it past zero.
    uint32_t now = uint32_t(g.Int(0, 1)) ? 0xFFFFFF00u : 1000u;  // sometimes across the wrap
    const int offers = g.Int(0, 40);
    RSample s;
    for (int k = 0; k < offers; ++k) {
      now += uint32_t(g.Int(0, 30));
      // The clock must be set before AddPoint, or the two sides would judge the sample at
      // different times.
      headless.tick.Set(now);
      // One offer in five keeps the last position, so repeated points are common. The whole steps
      // of -3 to 3 often fall below minDistance, which goes up to 8.
      if (g.Int(0, 4)) {
        s.x += g.Int(0, 2) ? g.Int(-3, 3) : g.Real(-10, 10);
        s.y += g.Int(0, 2) ? g.Int(-3, 3) : g.Real(-10, 10);
      }
      s.pressure = g.Real(0, 1), s.azimuth = g.Real(0, 1), s.altitude = g.Real(-1, 1),
      s.twist = g.Real(0, 1);
      // The sample may be up to 20 ticks older than the clock. The subtraction wraps as well: now
      // 5 less 20 gives 4294967281.
      s.time = now - uint32_t(g.Int(0, 20));
      const double scale = g.Int(0, 1) ? 1.0 : g.Real(0.1, 4);
      const bool force = g.Int(0, 5) == 0, pad = g.Int(0, 5) == 0;
      // Each side gets its own copy, so a change made to the offered sample is compared and does
      // not leak into the next offer through s.
      TStrokePoint offered = ToPoint(s);
      RSample roffered = s;
      EXPECT_EQ(stroke.AddPoint(offered, scale, force, pad),
                r.AddPoint(roffered, scale, force, pad, now))
          << c;
      ExpectSamePoint(offered, roffered, c, "offered");
    }
    // This check is fatal because the loop below indexes both lists by the reference's size.
    ASSERT_EQ(stroke.points.size(), r.points.size()) << c;
    for (size_t i = 0; i < r.points.size(); ++i)
      ExpectSamePoint(stroke.points[i], r.points[i], c, "stored");
    // The steps below need at least one point; with n at 0 the clamp would get an upper bound of
    // -1.
    if (r.points.empty()) continue;

    const int n = int(r.points.size());
    // The index goes four places before the first point and four past the last, to compare what
    // both sides answer beyond the ends.
    for (int i = -4; i < n + 4; ++i) {
      ExpectSamePoint(stroke.GetPoint(i), r.Get(i), c, "point");
      const TStrokePoint e = stroke.GetPointExtrapolated(i);
      const RSample re = r.Extrapolated(i);
      ExpectNear(e.x, re.x, c, "extrapolated x");
      ExpectNear(e.y, re.y, c, "extrapolated y");
      ExpectNear(e.pressure, re.pressure, c, "extrapolated pressure");
      ExpectNear(e.azimuth, re.azimuth, c, "extrapolated azimuth");
      ExpectNear(e.altitude, re.altitude, c, "extrapolated altitude");
      ExpectNear(e.twist, re.twist, c, "extrapolated twist");
      EXPECT_EQ(e.time, re.time) << c;
      // Half the time t is a quarter step, so the exact ends 0 and 1 are met, which random draws
      // would hardly hit.
      const double t = g.Int(0, 1) ? g.Real(0, 1) : g.Int(0, 4) / 4.0;
      double x, y, pr, d;
      RSample want;
      ASSERT_TRUE(stroke.InterpolateLinear(i, t, x, y, pr, d));
      double rd = r.Linear(i, t, want);
      EXPECT_EQ(x, want.x);
      EXPECT_EQ(y, want.y);
      EXPECT_EQ(pr, want.pressure);
      EXPECT_EQ(d, rd);
      ASSERT_TRUE(stroke.InterpolateCurve(i, t, x, y, pr, d));
      rd = r.Curve(i, t, want);
      ExpectNear(x, want.x, c, "curve x");
      ExpectNear(y, want.y, c, "curve y");
      EXPECT_EQ(pr, want.pressure);
      EXPECT_EQ(d, rd);
    }
    for (int k = 0; k < 6; ++k) {
      const int i = g.Int(-2, n + 1);
      ExpectSamePoint(stroke.AverageOf3(i), r.AverageOf3(i), c, "average");
      // The renderer smooths samples inside the stroke only.
      const int j = std::clamp(i, 0, n - 1);
      // Smoothing changes the stored point, so later rounds average points that are already
      // smoothed. Both sides must smooth the same index in the same order.
      stroke.SmoothPoint(j);
      r.SmoothPoint(j);
    }
    for (size_t i = 0; i < r.points.size(); ++i)
      ExpectSamePoint(stroke.points[i], r.points[i], c, "smoothed");
  }
}

TEST(BrushReference, StrokeOutlinesMatchAlongRandomPaths) {
  CRandom g(1623);
  int crossedWithoutWideMend = 0;
  for (int c = 0; c < 2000; ++c) {
    CBezierBrush path;
    ref::RPath r;
    const int segments = g.Int(0, 5);
    // Half the coordinates are multiples of 10 from -100 to 100, so coinciding points and level or
    // upright lines turn up often.
    auto coord = [&] { return g.Int(0, 1) ? double(g.Int(-10, 10) * 10) : g.Real(-300, 300); };
    for (int k = 0; k < segments; ++k) {
      const double a = coord(), b = coord(), x = coord(), y = coord(), e = coord(), f = coord();
      // Cases 2 and 3 both fall to default, so about half the segments are straight lines.
      switch (g.Int(0, 3)) {
        case 0:
          path.CurveTo(a, b, x, y, e, f), r.CurveTo(a, b, x, y, e, f);
          break;
        case 1:
          path.CurveToY(a, b, e, f), r.CurveToY(a, b, e, f);
          break;
        default:
          path.LineTo(e, f), r.LineTo(e, f);
          break;
      }
    }
    if (g.Int(0, 3) == 0) {
      const int w = g.Int(1, 200);
      const int h = g.Int(1, 200);
      const NRECT clip(0, 0, w, h);
      path.SetClipRect(clip);
      r.clip = clip;
    }
    if (g.Int(0, 4) == 0) path.SetQuality(1), r.quality = 1;
    std::vector<double> pressures;
    // Six times in seven there is one pressure for each segment plus one. Otherwise the count is
    // free, so lists that are too short, too long or empty are covered.
    const int np = g.Int(0, 6) ? segments + 1 : g.Int(0, 6);
    for (int k = 0; k < np; ++k) pressures.push_back(g.Real(-0.2, 1.2));
    const double width = g.Real(0, 30), minR = g.Real(0, 1);
    // Both lists start with a point already in them, so the comparison also shows whether old
    // contents are treated alike.
    std::vector<Vector2d> out = {{3, 3}};
    std::vector<ref::RPt> rout = {{3, 3}};
    const int count = path.BuildOutline(out, width, minR, pressures);
    ASSERT_EQ(count, r.BuildOutline(rout, width, minR, pressures, ref::RPath::kEndStep)) << c;
    ASSERT_EQ(out.size(), rout.size()) << c;
    for (size_t i = 0; i < out.size(); ++i) {
      ExpectNear(out[i].x, rout[i].x, c, "outline x");
      ExpectNear(out[i].y, rout[i].y, c, "outline y");
    }
    std::vector<ref::RPt> strict;
    // The same path is outlined again under the other end rule, and a case counts once if any
    // point moves by more than 1e-6. The final check then proves that the random paths reach the
    // situation where the two rules differ.
    r.BuildOutline(strict, width, minR, pressures, ref::RPath::kEndOnly);
    for (size_t i = 0; i < strict.size(); ++i)
      if (std::fabs(strict[i].x - rout[i].x) + std::fabs(strict[i].y - rout[i].y) > 1e-6) {
        ++crossedWithoutWideMend;
        break;
      }
  }
  // Accumulated steps often stop just short of t = 1, where a straight
  // segment's direction already turns back.
  EXPECT_GT(crossedWithoutWideMend, 0);
}

}  // namespace
}  // namespace gesk
