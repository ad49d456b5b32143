#include "image/AffineBlit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/Parallel.h"
#include "image/BltParam.h"
#include "image/Image32.h"

namespace gesk {
namespace {

// A source whose every pixel differs: opaque, colour from the position.
void FillPattern(CImage32& im) {
  for (int y = 0; y < im.Height(); ++y) {
    for (int x = 0; x < im.Width(); ++x) im.SetPixel(x, y, 0xFF000000u | (y * 16 + x) * 0x010203u);
  }
}

constexpr uint32_t kOld = 0x12345678u;

TEST(AffineBlit32, IdentityCopiesPixelForPixel) {
  CImage32 src(6, 5), dst(6, 5);
  FillPattern(src);
  dst.Fill(kOld);
  AffineBlitFull32(dst, src, 0, 1, false, nullptr, 3, 2);  // 5 / 2 halves to 2
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.GetPixel(x, y), src.GetPixel(x, y)) << x << "," << y;
  }
}

TEST(AffineBlit32, HalfTurnMirrorsBothAxes) {
  CImage32 src(4, 4), dst(4, 4);
  FillPattern(src);
  dst.Fill(kOld);
  AffineBlitFull32(dst, src, M_PI, 1, false, nullptr, 2, 2);
  // Target (X, Y) samples the source at (4.5 - X, 4.5 - Y): row and column
  // 0 fall outside and keep their value.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const uint32_t want = x == 0 || y == 0 ? kOld : src.GetPixel(4 - x, 4 - y);
      ASSERT_EQ(dst.GetPixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(AffineBlit32, BilinearNeedsTheWholeNeighbourhood) {
  CImage32 src(4, 4), dst(4, 4);
  FillPattern(src);
  src.SetPixel(0, 0, 0x80FFFFFFu);
  dst.Fill(kOld);
  AffineBlitFull32(dst, src, 0, 1, true, nullptr, 2, 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dst.GetPixel(3, i), kOld) << i;  // right-most source column
    EXPECT_EQ(dst.GetPixel(i, 3), kOld) << i;  // bottom row
  }
  // Positions on pixel corners weight the pixel itself fully (the mix
  // rounds up by about one), and mixed neighbourhoods come out opaque.
  for (int shift : {0, 8, 16}) {
    EXPECT_NEAR(int(dst.GetPixel(1, 1) >> shift & 255), int(src.GetPixel(1, 1) >> shift & 255), 2);
  }
  EXPECT_EQ(dst.GetPixel(0, 0), 0xFFFFFFFFu);

  CImage32 flat(4, 4);
  flat.Fill(0x80102030u);
  dst.Fill(kOld);
  AffineBlitFull32(dst, flat, 0.3, 1.7, true, nullptr, 2, 2);
  EXPECT_EQ(dst.GetPixel(2, 2), 0x80102030u);  // uniform: copied with its alpha
}

TEST(AffineBlit32, ScaleZeroOrEmptyRectDrawsNothing) {
  CImage32 src(4, 4), dst(4, 4);
  FillPattern(src);
  dst.Fill(kOld);
  AffineBlitFull32(dst, src, 0, 0, false, nullptr, 2, 2);
  AffineBlit32(dst, src, 0, 1, false, nullptr, NRECT(10, 10, 3, 3), {2, 2});
  EXPECT_TRUE(dst.IsAll(kOld));
  // Absurd steps and angles give some picture, but no undefined arithmetic.
  AffineBlitFull32(dst, src, 0.2, 1e-300, true, nullptr, 2, 2);
  AffineBlitFull32(dst, src, NAN, 1, false, nullptr, 2, 2);
  dst.Fill(kOld);
  AffineBlit32(dst, src, 0, 1, false, nullptr, NRECT(3, 3, -2, -2), {2, 2});  // normalised
  EXPECT_EQ(dst.GetPixel(1, 1), src.GetPixel(1, 1));
  EXPECT_EQ(dst.GetPixel(3, 3), kOld);
}

TEST(AffineBlit32, ScaleVectorStretchesTheRows) {
  CImage32 src(8, 2), dst(8, 2);
  FillPattern(src);
  dst.Fill(kOld);
  const Vector2d stretch(0.5, 1);
  AffineBlitFull32(dst, src, 0, 1, false, &stretch, 4, 1);
  // Half a source pixel per target pixel from source x 2.5.
  EXPECT_EQ(dst.GetPixel(0, 0), src.GetPixel(2, 0));
  EXPECT_EQ(dst.GetPixel(1, 0), src.GetPixel(3, 0));
  EXPECT_EQ(dst.GetPixel(2, 0), src.GetPixel(3, 0));
  EXPECT_EQ(dst.GetPixel(3, 0), src.GetPixel(4, 0));
}

TEST(AffineBlit32, WideImagesKeepTheirPositions) {
  // 40000 x 65536 no longer fits 32 bits: positions are stepped in 64.
  constexpr int kWide = 40000;
  CImage32 src(kWide, 2), dst(kWide, 2);
  src.Fill(0xFF000000u);
  src.SetPixel(kWide - 3, 1, 0xFFFFFFFFu);
  dst.Fill(kOld);
  AffineBlit32(dst, src, 0, 1, false, nullptr, NRECT(kWide - 5, 0, 5, 2), {kWide / 2, 1});
  EXPECT_EQ(dst.GetPixel(kWide - 3, 1), 0xFFFFFFFFu);
  EXPECT_EQ(dst.GetPixel(kWide - 4, 1), 0xFF000000u);
  EXPECT_EQ(dst.GetPixel(kWide - 6, 1), kOld);
}

TEST(ScaledRows, KindsOfOneAndEightBitSources) {
  const uint8_t bits[] = {0b00000101};
  const uint8_t bytes[] = {0, 255, 128};
  TBltParam32 p;
  p.color = 0xFF0000FFu;
  uint32_t row[4];

  p.kind = 0;
  ScaledRow1To32(p, bits, row, 0, 4, 0, 1 << 16);
  EXPECT_EQ(row[0], 0xFF000000u);
  EXPECT_EQ(row[1], 0xFFFFFFFFu);
  EXPECT_EQ(row[2], 0xFF000000u);
  ScaledRow1To32(p, bits, row, 0, 4, 0, 1 << 15);  // each bit twice
  EXPECT_EQ(row[1], 0xFF000000u);
  EXPECT_EQ(row[2], 0xFFFFFFFFu);

  p.kind = 6;
  std::fill_n(row, 4, 0xFFFFFFFFu);
  ScaledRow1To32(p, bits, row, 0, 2, 0, 1 << 16);
  EXPECT_EQ(row[0], 0xFF0000FFu);
  EXPECT_EQ(row[1], 0xFFFFFFFFu);

  p.kind = 0;
  ScaledRow8To32(p, bytes, row, 1, 3, 0, 1 << 16);
  EXPECT_EQ(row[1], 0x000000FFu);
  EXPECT_EQ(row[2], 0xFF0000FFu);
  EXPECT_EQ(row[3], 0x800000FFu);

  p.kind = 22;
  std::fill_n(row, 4, 0u);
  ScaledRow8To32(p, bytes, row, 0, 3, 0, 1 << 16);
  EXPECT_EQ(row[0], 0u);
  EXPECT_EQ(row[1], 0xFF0000FFu);
  EXPECT_EQ(row[2] >> 24, 128u);

  const uint32_t src[] = {1, 2, 3};
  p.kind = 0;
  GatherRowByStep(p, src, row, 0, 4, 1 << 15, 3 << 14);  // 0.5, 1.25, 2, 2.75
  EXPECT_EQ(row[0], 1u);
  EXPECT_EQ(row[1], 2u);
  EXPECT_EQ(row[2], 3u);
  EXPECT_EQ(row[3], 3u);
  p.kind = 6;
  row[0] = 9;
  GatherRowByStep(p, src, row, 0, 1, 0, 1 << 16);
  EXPECT_EQ(row[0], 9u);
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// Quarter turns and mirrors, unsmoothed: target pixel p shows the source
// pixel under (c + 0.5) + R(angle) (F(p) - centre), all in whole pixels,
// where a mirror F takes column x to 7 - x (row y to 5 - y) of the 8 x 6
// target, so that the mirrored picture is the unmirrored one flipped.
TEST(TransformImage, QuarterTurnsAndMirrorsMapPixelForPixel) {
  struct TCase {
    int quarter;
    double mx, my;
  } const cases[] = {{0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
                     {1, 1, 1}, {1, -1, 1}, {2, 1, 1},  {3, -1, 1}};
  const int cos4[] = {1, 0, -1, 0}, sin4[] = {0, 1, 0, -1};
  CImage32 src(12, 10);
  FillPattern(src);
  for (const TCase& c : cases) {
    CImage32 dst(8, 6);
    dst.Fill(kOld);
    TransformImage(dst, src, c.quarter * M_PI / 2, 1, false, c.mx, c.my, 6, 5);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int dx = (c.mx < 0 ? 7 - x : x) - 4, dy = (c.my < 0 ? 5 - y : y) - 3;
        const int co = cos4[c.quarter], si = sin4[c.quarter];
        const double sx = 6.5 + co * dx - si * dy, sy = 5.5 + si * dx + co * dy;
        ASSERT_EQ(dst.GetPixel(x, y), src.GetPixel(int(std::floor(sx)), int(std::floor(sy))))
            << "quarter " << c.quarter << " mirror " << c.mx << "," << c.my << " at " << x << ","
            << y;
      }
    }
  }
}

TEST(TransformImage, RectLimitsTheDrawAndScaleHalvesTheStep) {
  CImage32 src(16, 16), dst(8, 8);
  FillPattern(src);
  dst.Fill(kOld);
  TransformImageRect(dst, NRECT(2, 2, 3, 3), src, 0, 0.5, false, 1, 1, 8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 2 && y < 5;
      const uint32_t want = inside ? src.GetPixel(8 + 2 * (x - 4), 8 + 2 * (y - 4)) : kOld;
      ASSERT_EQ(dst.GetPixel(x, y), want) << x << "," << y;
    }
  }
}

// The rows of a turn and of a stretch go to the threads in bands: any count
// gives the pixels one thread gives, over tall targets, random turns,
// scales, mirrors, rects and stretches (enlargements as the canvas view
// replicates pixels, odd sizes, clipped edges).
TEST(TransformImage, AnyThreadCountGivesTheSamePixels) {
  std::mt19937 rng(11);
  const auto real = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  const auto integer = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  for (int c = 0; c < 24; ++c) {
    const int srcWidth = integer(1, 300);
    const int srcHeight = integer(1, 900);
    CImage32 src(srcWidth, srcHeight);
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) src.SetPixel(x, y, uint32_t(rng()) | 0xFF000000u);
    const int baseWidth = integer(50, 260);
    const int baseHeight = integer(400, 1200);
    CImage32 base(baseWidth, baseHeight);
    base.Fill(kOld);
    const double angle = c % 3 == 0 ? 0 : real(0, 6.3), scale = real(0.3, 3);
    const double mx = rng() % 2 ? 1 : -1, my = rng() % 4 ? 1 : -1;
    const bool smooth = rng() % 2;
    const auto rectX = integer(-20, 40);
    const auto rectY = integer(-20, 200);
    const auto w = integer(1, 300);
    const auto h = integer(1, 1300);
    const NRECT rect(rectX, rectY, w, h);
    const int g = 1 << integer(0, 4);
    const int dx = integer(-30, 30), dy = integer(-30, 30);
    CImage32 turned[2] = {CImage32(base), CImage32(base)};
    CImage32 stretched[2] = {CImage32(base), CImage32(base)};
    for (int t = 0; t < 2; ++t) {
      SetThreadCap(t == 0 ? 1 : 3);
      TransformImageRect(turned[t], rect, src, angle, scale, smooth, mx, my, src.Width() / 2,
                         src.Height() / 2);
      stretched[t].StretchBlitRect(TBltParam32{}, dx, dy, src.Width() * g, src.Height() * g, src, 0,
                                   0, src.Width(), src.Height());
    }
    SetThreadCap(0);
    for (int i = 0; i < 2; ++i) {
      const CImage32& a = i ? stretched[0] : turned[0];
      const CImage32& b = i ? stretched[1] : turned[1];
      for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
          ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y))
              << (i ? "stretch" : "turn") << " case " << c << " at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace gesk
