/*
 * Draws dabs, filled circles and copying dabs on tiled images of 32, 8 and 1 bit and compares
 * pixels, bounds and tile counts with values worked out by hand, by a slow coverage count in
 * doubles or by the single-pixel blend helpers. A test typically takes its parameter record from
 * Mask or Colour, changes the few fields it is about, draws into a freshly resized image and reads
 * pixels back. The random sequence and the noise plane are shared state, so the tests that use
 * them seed them first.
 */
#include "brush/TileDab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "base/CrtRandom.h"
#include "image/BlendPixel.h"
#include "image/NoisePlane.h"
#include "image/PixelValue.h"

namespace gesk {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Value 255 drawn on an empty 8-bit image leaves the coverage itself in the pixel, which many
// tests rely on. Tests on 1-bit images set value to 1 instead.
TDabParam8 Mask(int grid = 5) {
  TDabParam8 p;
  p.Init();
  p.value = 255;
  p.grid = grid;
  return p;
}

TDabParam Colour(uint32_t colour) {
  TDabParam p;
  p.Init();
  p.color = colour;
  return p;
}

// A straightforward reference in doubles. A pixel of a dab larger than 3
// is whole when its four corners lie inside the circle and untouched when
// none does, the circle taken to 1/32 pixel (centre and radius truncated);
// any other pixel counts the samples of its grid x grid points (every
// stepX-th column, stepY-th row) inside the circle taken to 1/grid pixel.
// Distances are measured in those units, where every position is a whole
// number, so points lying exactly on the circle are decided exactly.
int ReferenceCoverage(double cx, double cy, double r, int grid, int stepX, int stepY, int x,
                      int y) {
  // Whether the point (px, py), given in 1/unit pixel, lies inside.
  const auto inside = [&](double unit, double px, double py) {
    // Truncation puts the circle on the same whole-number lattice as the points: in 1/32 pixel a
    // centre of 10.52 becomes 336 and a radius of 4 becomes 128. The comparison is strict, so a
    // point exactly on the circle is outside.
    const double dx = px - std::trunc(unit * cx), dy = py - std::trunc(unit * cy);
    const double radius = std::trunc(unit * r);
    return dx * dx + dy * dy < radius * radius;
  };
  // A radius of exactly 3 still goes straight to the samples. A small circle can lie inside a
  // pixel without reaching a corner, so corners could not rule the pixel out.
  if (r > 3) {
    int corners = 0;
    for (const int py : {y, y + 1}) {
      for (const int px : {x, x + 1}) corners += inside(32, 32.0 * px, 32.0 * py);
    }
    // For a larger dab this also drops a pixel whose side the circle bulges across between two
    // outside corners, even if a sample would lie inside.
    if (corners == 0) return 0;
    if (corners == 4) return 255;
  }
  int in = 0, taken = 0;
  // The steps thin out the grid without changing its spacing: grid 25 with stepX 5 and stepY 1
  // takes 5 x 25 = 125 samples.
  for (int sy = 0; sy < grid; sy += stepY) {
    for (int sx = 0; sx < grid; sx += stepX) {
      in += inside(grid, double(grid) * x + sx, double(grid) * y + sy);
      ++taken;
    }
  }
  // The division rounds down: 9 of 25 samples give 2295 / 25 = 91. Sample (0, 0) is taken for a
  // grid of at least 1, so taken is not zero.
  return in * 255 / taken;
}

// Covers radii that are zero, negative, too large or not finite, and centres that are not finite
// or too far off for the dab to touch the image. A value such as 1e300 does not fit an int, so it
// has to be refused before any conversion to pixel positions.
TEST(DrawTileDab, RefusesBadRadiiAndCentresBeforeDrawing) {
  const struct {
    double cx, cy, r;
  } cases[] = {
      {50, 50, 0},     {50, 50, -2},  {50, 50, 600}, {50, 50, kNaN},        {50, 50, kInf},
      {kNaN, 50, 4},   {50, kNaN, 4}, {kInf, 50, 4}, {50, -kInf, 4},        {1e300, 50, 4},
      {50, -1e300, 4}, {-50, 50, 4},  {50, 500, 4},  {1e300, 1e300, 1e300},
  };
  for (const auto& c : cases) {
    CImageTile32 t32;
    CImageTile8 t8;
    CImageTile1 t1;
    t32.Resize(100, 100);
    t8.Resize(100, 100);
    t1.Resize(100, 100);
    TDabParam8 bit = Mask();
    bit.value = 1;
    EXPECT_FALSE(DrawTileDab32(t32, nullptr, 0, 0, c.cx, c.cy, c.r, Colour(0xFF000000)));
    EXPECT_FALSE(DrawTileDab8(t8, nullptr, 0, 0, c.cx, c.cy, c.r, Mask()));
    EXPECT_FALSE(DrawTileDab1(t1, nullptr, 0, 0, c.cx, c.cy, c.r, bit));
    EXPECT_FALSE(FillTileCircle1(t1, nullptr, 0, 0, c.cx, c.cy, c.r, bit));
    EXPECT_FALSE(DrawCopyDab8(t8, nullptr, 0, 0, c.cx, c.cy, c.r, Mask(), 5, 5));
    EXPECT_FALSE(DrawCopyDab1(t1, nullptr, 0, 0, c.cx, c.cy, c.r, bit, 5, 5));
    EXPECT_EQ(t32.CountTiles() + t8.CountTiles() + t1.CountTiles(), 0)
        << c.cx << "," << c.cy << " r " << c.r;
  }
}

// Coverage of every pixel against the reference, for small and large
// radii, centres on and off the pixel grid, and the samplings the stroke
// renderer and the script circles use; and the covered area against the
// disc's.
TEST(DrawTileDab8, CoverageAgreesWithADoublePrecisionReference) {
  const struct {
    double r;
    int grid, stepX, stepY;
  } dabs[] = {{0.5, 5, 1, 1},   {0.8, 9, 1, 1},   {1.5, 9, 1, 1},  {2.5, 7, 1, 1},
              {3.0, 5, 1, 1},   {4.0, 5, 1, 1},   {6.3, 4, 1, 1},  {12.7, 25, 5, 1},
              {40.2, 25, 1, 5}, {97.5, 11, 1, 1}, {300, 16, 4, 1}, {300, 16, 1, 4}};
  CrtSrand(17);
  for (const auto& d : dabs) {
    for (int n = 0; n < 4; ++n) {
      // Centres lie in 320 to 320.999 and 330 to 330.999, so even radius 300 ends near 631 and
      // stays inside the 660 pixel image. The fixed seed above gives the same centres on each run.
      const double cx = 320 + (CrtRand() % 1000) / 1000.0, cy = 330 + (CrtRand() % 1000) / 1000.0;
      CImageTile8 t;
      t.Resize(660, 660);
      TDabParam8 p = Mask(d.grid);
      p.stepX = d.stepX;
      p.stepY = d.stepY;
      ASSERT_TRUE(DrawTileDab8(t, nullptr, 0, 0, cx, cy, d.r, p));
      int worst = 0, covered = 0;
      const int x0 = int(cx - d.r) - 2, y0 = int(cy - d.r) - 2, side = int(2 * d.r) + 6;
      for (int y = y0; y < y0 + side; ++y) {
        for (int x = x0; x < x0 + side; ++x) {
          const int want = ReferenceCoverage(cx, cy, d.r, d.grid, d.stepX, d.stepY, x, y);
          const int got = t.GetPixel(x, y);
          worst = std::max(worst, std::abs(got - want));
          covered += got;
        }
      }
      EXPECT_LE(worst, 1) << "r " << d.r << " at " << cx << "," << cy;
      // The covered area stays within a pixel's width around the circle.
      const double area = covered / 255.0, exact = M_PI * d.r * d.r;
      // The tolerance is a quarter pixel along the circumference plus half a pixel: about 6.8 for
      // radius 4, whose area is about 50.3.
      EXPECT_NEAR(area, exact, 2 * M_PI * d.r * 0.25 + 0.5) << "r " << d.r;
    }
  }
}

// The three depths paint the same coverage: 32-bit black's alpha and the
// 8-bit value are the coverage, the bit is set where it reaches 128.
TEST(DrawTileDab, DepthsAgreeOnCoverage) {
  for (double r : {0.5, 2.2, 7.5, 30.25}) {
    CImageTile32 t32;
    CImageTile8 t8;
    CImageTile1 t1;
    t32.Resize(80, 80);
    t8.Resize(80, 80);
    t1.Resize(80, 80);
    TDabParam8 bit = Mask();
    bit.value = 1;
    ASSERT_TRUE(DrawTileDab32(t32, nullptr, 0, 0, 40.3, 39.6, r, Colour(0xFF000000)));
    ASSERT_TRUE(DrawTileDab8(t8, nullptr, 0, 0, 40.3, 39.6, r, Mask()));
    ASSERT_TRUE(DrawTileDab1(t1, nullptr, 0, 0, 40.3, 39.6, r, bit));
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 80; ++x) {
        const int v = t8.GetPixel(x, y);
        ASSERT_EQ(t32.GetPixel(x, y), v ? 0x000000u | uint32_t(v) << 24 : 0u) << x << "," << y;
        ASSERT_EQ(t1.GetPixel(x, y), v >= 128) << x << "," << y << " r " << r;
      }
    }
  }
}

TEST(DrawTileDab8, HalfPixelDabIsSampledThoughNoCornerIsInside) {
  CImageTile8 t;
  t.Resize(24, 24);
  // In fifths of a pixel the centre truncates from 52.5 to 52 and the radius from 2.5 to 2. The
  // samples run from 50 to 54 on both axes, and those with dx * dx + dy * dy < 4 are the 3 x 3
  // block around 52, hence 9. The pixel's corners are about 0.71 from the centre, beyond the
  // radius.
  ASSERT_TRUE(DrawTileDab8(t, nullptr, 0, 0, 10.5, 10.5, 0.5, Mask()));
  EXPECT_EQ(t.GetPixel(10, 10), 91);  // 9 of 25 samples
  EXPECT_EQ(t.GetContentBounds(), NRECT(10, 10, 1, 1));
}

TEST(DrawTileDab8, WithoutAntiAliasEdgePixelsAreWholeOrNothing) {
  for (double r : {2.6, 9.4}) {
    CImageTile8 aa, hard;
    aa.Resize(32, 32);
    hard.Resize(32, 32);
    TDabParam8 p = Mask();
    ASSERT_TRUE(DrawTileDab8(aa, nullptr, 0, 0, 15.3, 15.7, r, p));
    p.antiAlias = 0;
    ASSERT_TRUE(DrawTileDab8(hard, nullptr, 0, 0, 15.3, 15.7, r, p));
    int partial = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const int v = aa.GetPixel(x, y);
        partial += v > 0 && v < 255;
        ASSERT_EQ(hard.GetPixel(x, y), v >= 128 ? 255 : 0) << x << "," << y;
      }
    }
    EXPECT_GT(partial, 4);
  }
}

TEST(DrawTileDab8, BlendModes) {
  const struct {
    const char* name;
    uint8_t maxMode, overBlend;
    // The lerp case is 45340 / 255, about 177.8. The over case is (25600 + 25500 - 100 * 100) /
    // 255, about 161. At opacity 255 the over formula would give about 118 for 30 on 100, but the
    // value is stored as it is, so 30 is expected and the pixel gets darker.
    int before, value, opacity, after;
  } cases[] = {
      {"lerp", 0, 0, 100, 255, 128, div255(255 * 128 + 100 * 127)},
      {"lerp to 0", 0, 0, 100, 0, 64, div255(100 * 191)},
      {"full opacity stores", 0, 1, 100, 30, 255, 30},
      {"max keeps the larger", 1, 0, 100, 255, 60, 100},
      {"max raises", 1, 0, 100, 255, 160, 160},
      {"over", 0, 1, 100, 200, 128, div255(200 * 128 + 100 * 255 - 100 * div255(200 * 128))},
  };
  for (const auto& c : cases) {
    CImageTile8 t;
    t.Resize(40, 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) t.SetPixel(x, y, uint8_t(c.before));
    TDabParam8 p = Mask();
    p.value = uint8_t(c.value);
    p.opacity = uint8_t(c.opacity);
    p.maxMode = c.maxMode;
    p.overBlend = c.overBlend;
    ASSERT_TRUE(DrawTileDab8(t, nullptr, 0, 0, 20, 20, 10, p));
    // The centre pixel is fully covered, so it shows the blend alone; (2, 2) lies outside the dab
    // and has to keep its value.
    EXPECT_EQ(t.GetPixel(20, 20), c.after) << c.name;
    EXPECT_EQ(t.GetPixel(2, 2), c.before) << c.name;
  }
}

TEST(DrawTileDab8, MaxModeRepeatsWithoutBuildingUpAndLerpBuildsUp) {
  for (uint8_t maxMode : {1, 0}) {
    CImageTile8 once, twice;
    once.Resize(40, 40);
    twice.Resize(40, 40);
    TDabParam8 p = Mask();
    p.opacity = 100;
    p.maxMode = maxMode;
    DrawTileDab8(once, nullptr, 0, 0, 20.4, 19.8, 8.3, p);
    DrawTileDab8(twice, nullptr, 0, 0, 20.4, 19.8, 8.3, p);
    DrawTileDab8(twice, nullptr, 0, 0, 20.4, 19.8, 8.3, p);
    int grown = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) grown += twice.GetPixel(x, y) != once.GetPixel(x, y);
    if (maxMode) {
      EXPECT_EQ(grown, 0);
    } else {
      // At opacity 100 a fully covered pixel goes to 100 and then, by lerp, to about 160. The disc
      // covers some 216 pixels, so more than 150 have to differ.
      EXPECT_GT(grown, 150);
    }
  }
}

TEST(DrawTileDab, SelectionScalesTheOpacityAndClips) {
  // The selection lies 10 pixels right of the layer: layer pixel x reads
  // selection pixel x + 10. Its left half holds 128, its right half 0.
  CImageTile8 selection;
  selection.Resize(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 30; ++x) selection.SetPixel(x, y, 128);
  CImageTile8 t8;
  CImageTile32 t32;
  CImageTile1 t1;
  t8.Resize(64, 64);
  t32.Resize(64, 64);
  t1.Resize(64, 64);
  TDabParam8 bit = Mask();
  bit.value = 1;
  ASSERT_TRUE(DrawTileDab8(t8, &selection, 10, 0, 20, 20, 12, Mask()));
  ASSERT_TRUE(DrawTileDab32(t32, &selection, 10, 0, 20, 20, 12, Colour(0xFF000000)));
  ASSERT_TRUE(DrawTileDab1(t1, &selection, 10, 0, 20, 20, 12, bit));
  // Layer pixel 15 reads selection pixel 25, which holds 128: 256 * 128 >> 8 is 128, half
  // strength. Layer pixel 20 reads selection pixel 30, the first that is 0.
  EXPECT_EQ(t8.GetPixel(15, 20), (255 + 1) * 128 >> 8);
  EXPECT_EQ(t32.GetPixel(15, 20) >> 24, 128u);
  EXPECT_EQ(t1.GetPixel(15, 20), 1);
  for (int x = 20; x < 40; ++x) {
    EXPECT_EQ(t8.GetPixel(x, 20), 0) << x;
    EXPECT_EQ(t32.GetPixel(x, 20), 0u) << x;
    EXPECT_EQ(t1.GetPixel(x, 20), 0) << x;
  }
  // Below 128 the bit dab draws nothing at all.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 30; ++x) selection.SetPixel(x, y, 127);
  CImageTile1 none;
  none.Resize(64, 64);
  // The result is true although no pixel changes: it reports that the dab was accepted, not that
  // it drew something.
  ASSERT_TRUE(DrawTileDab1(none, &selection, 10, 0, 20, 20, 12, bit));
  EXPECT_EQ(none.CountTiles(), 0);
}

TEST(DrawTileDab, SoftDabFollowsTheProfileToRadiusPlusOne) {
  CImageTile8 t;
  t.Resize(64, 64);
  TDabParam8 p = Mask();
  p.softFalloff = 1;
  ASSERT_TRUE(DrawTileDab8(t, nullptr, 0, 0, 32, 32, 10, p));
  // The array from BuildDabProfile belongs to the caller and is released with free, so the
  // unique_ptr needs this deleter in place of delete.
  struct FreeDeleter {
    void operator()(int* q) const { std::free(q); }
  };
  std::unique_ptr<int, FreeDeleter> profile(BuildDabProfile(10, 255, 1.0));
  EXPECT_EQ(t.GetPixel(32, 32), profile.get()[0]);
  EXPECT_EQ(t.GetPixel(37, 32), profile.get()[20]);  // five pixels: 20 quarter pixels
  EXPECT_EQ(t.GetPixel(40, 32), profile.get()[32]);
  EXPECT_EQ(t.GetPixel(42, 32), profile.get()[40]);
  EXPECT_EQ(t.GetPixel(44, 32), 0);  // beyond r + 1
  for (int x = 33; x < 44; ++x) EXPECT_LE(t.GetPixel(x, 32), t.GetPixel(x - 1, 32));
}

TEST(DrawTileDab, GrainDrawsCoveredPixelsWholeOrNotAtAll) {
  FillNoisePlane(7);
  for (double r : {1.7, 14.2}) {
    CImageTile8 plain, grain;
    plain.Resize(40, 40);
    grain.Resize(40, 40);
    TDabParam8 p = Mask();
    p.opacity = 128;
    DrawTileDab8(plain, nullptr, 0, 0, 20.2, 20.6, r, p);
    p.noise = 1;
    DrawTileDab8(grain, nullptr, 0, 0, 20.2, 20.6, r, p);
    int drawn = 0, inside = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        const int v = plain.GetPixel(x, y), g = grain.GetPixel(x, y);
        inside += v != 0;
        if (v == 0) {
          ASSERT_EQ(g, 0) << x << "," << y;
        } else {
          // The plain dab's coverage times opacity is the threshold: with v 128, a noise value of
          // 100 draws the pixel at 255 and one of 200 leaves it out.
          ASSERT_EQ(g, v >= GetNoisePixel(x, y) ? 255 : 0) << x << "," << y;
          drawn += g != 0;
        }
      }
    }
    // Both bounds are needed: with noise that let through all pixels or none, the comparison above
    // would still pass.
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, inside);
  }
}

TEST(DrawTileDab32, BlendsNormallyOrWithTheAlphaLocked) {
  const uint32_t colour = 0xC0204080u;
  const uint32_t targets[] = {0u, 0x00FFFFFFu, 0xFF808080u, 0x80FF0000u};
  for (uint8_t locked : {0, 1}) {
    for (uint32_t before : targets) {
      CImageTile32 t;
      t.Resize(40, 40);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) t.SetPixel(x, y, before);
      TDabParam p = Colour(colour);
      p.opacity = 200;
      p.fullBlend = locked ? 0 : 1;
      ASSERT_TRUE(DrawTileDab32(t, nullptr, 0, 0, 20, 20, 10, p));
      uint32_t want = BlendPixelNormal(before, colour, 200);
      // A pixel with alpha 0 stays as it is when the alpha is locked. The target 0x00FFFFFF checks
      // that its colour bits survive too, not just that the alpha stays 0.
      if (locked) want = (before >> 24) == 0 ? before : BlendPixelOverOpaque(before, colour, 200);
      EXPECT_EQ(t.GetPixel(20, 20), want) << std::hex << before << " locked " << int(locked);
    }
  }
}

TEST(DrawTileDab, PatternsGiveTheColourValueOrBit) {
  CImage32 p32(2, 1);
  p32.SetPixel(0, 0, 0xFFFF0000u);
  p32.SetPixel(1, 0, 0x80000000u);
  CImage8 p8(2, 1);
  p8.SetPixel(0, 0, 200);
  p8.SetPixel(1, 0, 10);
  CImage1 p1;
  p1.Resize(2, 1);
  p1.SetBit(0, 0, 1);
  p1.SetBit(1, 0, 0);

  CImageTile32 t32;
  t32.Resize(40, 40);
  TDabParam c = Colour(0xFF00FF00u);
  c.pattern32 = &p32;
  DrawTileDab32(t32, nullptr, 0, 0, 20, 20, 8, c);
  EXPECT_EQ(t32.GetPixel(20, 20), 0xFFFF0000u);
  EXPECT_EQ(t32.GetPixel(21, 20), 0x80000000u);
  c.pattern8 = &p8;  // a later pattern wins
  // pattern32 is still set, so this shows pattern8 taking precedence, as pattern1 does over both
  // further on. Pattern positions follow the image's x, modulo the width of 2: 20 reads column 0
  // and 21 column 1.
  DrawTileDab32(t32, nullptr, 0, 0, 20, 20, 8, c);
  EXPECT_EQ(t32.GetPixel(20, 20), 0xFF373737u);  // grey 255 - 200
  c.pattern1 = &p1;
  DrawTileDab32(t32, nullptr, 0, 0, 20, 20, 8, c);
  EXPECT_EQ(t32.GetPixel(22, 20), 0xFF000000u);  // pattern x 22 wraps to 0
  EXPECT_EQ(t32.GetPixel(-1 + 20, 20), 0xFFFFFFFFu);

  CImageTile8 t8;
  t8.Resize(40, 40);
  TDabParam8 v = Mask();
  v.pattern32 = &p32;
  DrawTileDab8(t8, nullptr, 0, 0, 20, 20, 8, v);
  EXPECT_EQ(t8.GetPixel(20, 20), 255 - LumaOfPixel(0xFFFF0000u));
  EXPECT_EQ(t8.GetPixel(21, 20), 255 * 0x80 / 255);  // black at half alpha
  v.pattern8 = &p8;
  DrawTileDab8(t8, nullptr, 0, 0, 20, 20, 8, v);
  EXPECT_EQ(t8.GetPixel(20, 20), 200);

  CImageTile1 t1;
  t1.Resize(40, 40);
  TDabParam8 b = Mask();
  // With value 0 a set bit in the result can come from the pattern alone.
  b.value = 0;
  b.pattern8 = &p8;
  DrawTileDab1(t1, nullptr, 0, 0, 20, 20, 8, b);
  EXPECT_EQ(t1.GetPixel(20, 20), 1);  // 200 >= 128
  EXPECT_EQ(t1.GetPixel(21, 20), 0);
}

TEST(FillTileCircle1, HardSpansOrSelectedPixels) {
  CImageTile1 t;
  t.Resize(64, 64);
  TDabParam8 p = Mask();
  p.value = 1;
  ASSERT_TRUE(FillTileCircle1(t, nullptr, 0, 0, 30.5, 30.5, 12, p));
  for (int y = 0; y < 64; ++y) {
    // q is the squared half width of the row's span, 144 being the radius squared. Row 30 has q
    // 143.75 and spans x 18 to 42; row 18 has a negative q, and the q > 0 test keeps it from sqrt.
    // Rows 19 to 42 remain, which are the 24 rows in the bounds below.
    const double q = 144 - (y - 30.5) * (y - 30.5);
    for (int x = 0; x < 64; ++x) {
      const bool in = q > 0 && x >= int(30.5 - std::sqrt(q)) && x <= int(30.5 + std::sqrt(q));
      ASSERT_EQ(t.GetPixel(x, y), in) << x << "," << y;
    }
  }
  CImageTile8 selection;
  selection.Resize(64, 64);
  for (int y = 0; y < 64; ++y) selection.SetPixel(35, y, 200);
  CImageTile1 clipped;
  clipped.Resize(64, 64);
  ASSERT_TRUE(FillTileCircle1(clipped, &selection, 5, 0, 30.5, 30.5, 12, p));
  EXPECT_EQ(clipped.GetContentBounds(), NRECT(30, 19, 1, 24));
}

TEST(DrawCopyDab8, CopiesFromTheOffsetWrappedWithTheLevelCountedTwice) {
  CImageTile8 t;
  t.Resize(50, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) t.SetPixel(x, y, uint8_t(x < 10 ? 200 : 0));
  TDabParam8 p = Mask();
  // The source is the pixel plus the offset, wrapped at the image size: 45 + 10 = 55 becomes 5,
  // which holds 200.
  ASSERT_TRUE(DrawCopyDab8(t, nullptr, 0, 0, 45, 20, 4, p, 10, 0));  // reads x 5..9 after wrap
  EXPECT_EQ(t.GetPixel(45, 20), 200);
  p.opacity = 128;
  // Here 25 - 20 = 5, and 20 - 40 = -20 wraps to row 20. The opacity scales the level twice, 128 *
  // 128 / 255 = 64, so the copy is blended at 64 instead of 128.
  ASSERT_TRUE(DrawCopyDab8(t, nullptr, 0, 0, 25, 20, 4, p, -20, -40));
  EXPECT_EQ(t.GetPixel(25, 20), BlendValue8(0, 200, 128 * 128 / 255));
}

TEST(DrawCopyDab1, CopiesBitsOnlyWhereSelected) {
  CImageTile1 t;
  t.Resize(40, 40);
  for (int y = 0; y < 40; ++y) {
    t.SetPixel(2, y, 1);
    t.SetPixel(17, y, 1);
  }
  CImageTile8 selection;
  selection.Resize(40, 40);
  for (int x = 0; x < 40; ++x) selection.SetPixel(x, 20, 255);
  // The offset -16 makes x 18 read x 2 and x 17 read x 1, so the copy sets one bit and clears
  // another. Row 21 has no selection and keeps both as they were.
  ASSERT_TRUE(DrawCopyDab1(t, &selection, 0, 0, 20, 20, 6, Mask(), -16, 0));
  EXPECT_EQ(t.GetPixel(18, 20), 1);  // copied from x 2
  EXPECT_EQ(t.GetPixel(17, 20), 0);  // copied from x 1
  EXPECT_EQ(t.GetPixel(18, 21), 0);  // not selected
  EXPECT_EQ(t.GetPixel(17, 21), 1);
}

TEST(DrawTileDab, TilesAppearOnlyWhereTheDabDraws) {
  CImageTile8 t;
  t.Resize(1000, 1000);
  // The dab spans about x 680 to 720 and y 280 to 320, which lies within tile column 5 (640 to
  // 767) and row 2 (256 to 383).
  ASSERT_TRUE(DrawTileDab8(t, nullptr, 0, 0, 700, 300, 20, Mask()));
  EXPECT_EQ(t.CountTiles(), 1);
  EXPECT_TRUE(t.HasTile(5, 2));
}

}  // namespace
}  // namespace gesk
