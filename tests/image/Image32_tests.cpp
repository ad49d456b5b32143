#include "image/Image32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image/AALine.h"
#include "support/ImageGrid.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

TEST(CImage32, BlendPixelByTargetAlpha) {
  CImage32 img(3, 1);
  img.SetPixel(0, 0, 0x00000000u);
  img.SetPixel(1, 0, 0xFF000000u);
  img.SetPixel(2, 0, 0x80000000u);
  for (int x = 0; x < 3; ++x) img.BlendPixel(x, 0, 0xFFFFFFFFu, 128);
  EXPECT_EQ(img.GetPixel(0, 0), 0x80FFFFFFu);  // alpha 255 * 129 >> 8
  EXPECT_EQ(img.GetPixel(1, 0), 0xFF808080u);  // opaque stays opaque
  EXPECT_EQ(img.GetPixel(2, 0), 0xBFAAAAAAu);  // source-over of two halves
  img.BlendPixel(2, 0, 0xFF123456u, 255);
  EXPECT_EQ(img.GetPixel(2, 0), 0xFF123456u);
  img.BlendPixel(5, 0, 0xFF123456u, 255);  // outside: nothing
}

TEST(CImage32, SinglePixelBlendsKeepingAlpha) {
  CImage32 img(2, 1);
  img.SetPixel(0, 0, 0x00102030u);
  img.SetPixel(1, 0, 0x40102030u);
  img.BlendPixelInside(0, 0, 0xFFFFFFFFu, 255);
  img.BlendPixelInside(1, 0, 0xFFFFFFFFu, 255);
  EXPECT_EQ(img.GetPixel(0, 0), 0x00102030u);
  EXPECT_EQ(img.GetPixel(1, 0), 0x40FFFFFFu);
  img.BlendPixelOverOpaque(0, 0, 0xFFA0A0A0u, 255);
  EXPECT_EQ(img.GetPixel(0, 0), 0x00A0A0A0u);
  img.AddPixel(1, 0, 0xFF010203u, 255);
  EXPECT_EQ(img.GetPixel(1, 0), 0x40FFFFFFu);
}

TEST(CImage32, AverageAndLuma) {
  CImage32 img(3, 2);
  img.Fill(0);
  img.SetPixel(0, 0, 0xFFFF0000u);
  img.SetPixel(1, 0, 0xFF0000FFu);
  img.SetPixel(0, 1, 0x0000FF00u);
  EXPECT_EQ(img.Average2x2(0, 0), 0x7F7F007Fu);
  EXPECT_EQ(img.Average2x2(2, 0), 0u);  // block leaves the image
  EXPECT_EQ(img.LumaAt(0, 0), 76);
  EXPECT_EQ(img.LumaAt(-1, 0), 0);
}

TEST(CImage32, CheckerCells) {
  CImage32 img(16, 16);
  ASSERT_TRUE(img.FillChecker(0xFFFFFFFFu, 0xFFCCCCCCu, 8));
  EXPECT_EQ(img.GetPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(img.GetPixel(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(img.GetPixel(4, 0), 0xFFCCCCCCu);
  EXPECT_EQ(img.GetPixel(0, 4), 0xFFCCCCCCu);
  EXPECT_EQ(img.GetPixel(4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(img.GetPixel(8, 0), 0xFFFFFFFFu);
  // An offset shifts the pattern, negative offsets too.
  ASSERT_TRUE(img.FillCheckerOffset(1, 2, 4, -1, 0));
  // Offset -1 moves the pattern one column left: columns 0..3 read 1, 2, 2, 1.
  EXPECT_EQ(img.GetPixel(0, 0), 1u);
  EXPECT_EQ(img.GetPixel(1, 0), 2u);
  EXPECT_EQ(img.GetPixel(2, 0), 2u);
  EXPECT_EQ(img.GetPixel(3, 0), 1u);
  EXPECT_EQ(img.GetPixel(0, 2), 2u);
  EXPECT_FALSE(img.FillCheckerRect(16, 0, 4, 4, 1, 2, 4, 0, 0));
}

TEST(CImage32, FlattenOntoColour) {
  CImage32 img(3, 1);
  img.SetPixel(0, 0, 0xFF102030u);
  img.SetPixel(1, 0, 0x00102030u);
  img.SetPixel(2, 0, 0x80FF0000u);
  ASSERT_TRUE(img.FlattenOntoColor(0x40FFFFFFu));
  EXPECT_EQ(img.GetPixel(0, 0), 0xFF102030u);
  EXPECT_EQ(img.GetPixel(1, 0), 0x40FFFFFFu);  // the background whole, its alpha too
  // t = 255 * 127 + c * 128 + 1, channel (t + (t >> 8)) >> 8.
  EXPECT_EQ(img.GetPixel(2, 0), 0xFFFF7F7Fu);
  EXPECT_FALSE(img.FlattenRectOntoColor(0, 1, 3, 1, 0));
}

TEST(CImage32, FlattenOntoChecker) {
  CImage32 img(4, 1);
  img.Fill(0);
  img.SetPixel(3, 0, 0xFF000000u);
  ASSERT_TRUE(img.FlattenOntoChecker(0xFFFFFFFFu, 0xFF808080u, 4, 0, 0));
  EXPECT_EQ(img.GetPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(img.GetPixel(2, 0), 0xFF808080u);
  EXPECT_EQ(img.GetPixel(3, 0), 0xFF000000u);
}

// Pictures of opaque, transparent and part-covered runs of every length,
// flattened over checkers of several cells and offsets in random rects: each
// pixel inside is the rule's mix with its own square's colour (opaque ones
// unchanged, transparent ones that colour whole), each outside untouched.
TEST(CImage32, FlattenRectOntoCheckerMixesEachPixelWithItsSquare) {
  refrandom::Rng rng(31);
  const uint32_t light = 0xFFF8F8F8u, dark = 0xFFE8E8E8u;
  for (int n = 0; n < 60; ++n) {
    const auto [imgW, imgH] = rng.IntTwo(1, 90, 1, 12);
    CImage32 img(imgW, imgH);
    for (int y = 0; y < img.Height(); ++y) {
      for (int x = 0; x < img.Width();) {
        const int kind = rng.Int(0, 2);
        for (int run = rng.Int(1, 20); run > 0 && x < img.Width(); --run, ++x) {
          const uint32_t rgb = uint32_t(rng.Int(0, 0xFFFFFF));
          const uint32_t a = kind == 0 ? 255u : kind == 1 ? 0u : uint32_t(rng.Int(1, 254));
          img.SetPixel(x, y, a << 24 | rgb);
        }
      }
    }
    const CImage32 before(img);
    const int cell = 4 << rng.Int(0, 3);
    const int ox = rng.Int(-70, 70), oy = rng.Int(-70, 70);
    const auto [rx, ry] = rng.IntTwo(-10, img.Width(), -4, img.Height());
    const auto [rw, rh] = rng.IntTwo(0, 100, 0, 16);
    const NRECT r(rx, ry, rw, rh);
    img.FlattenRectOntoChecker(r.x, r.y, r.width, r.height, light, dark, cell, ox, oy);
    for (int y = 0; y < img.Height(); ++y) {
      for (int x = 0; x < img.Width(); ++x) {
        const uint32_t p = before.GetPixel(x, y);
        uint32_t want = p;
        if (r.Contains(x, y)) {
          const auto mod = [](int v, int m) { return ((v % m) + m) % m; };
          const bool col = mod(x - ox, cell) < cell / 2, row = mod(y - oy, cell) < cell / 2;
          const uint32_t square = col != row ? dark : light;
          const uint32_t a = p >> 24;
          if (a == 0) {
            want = square;
          } else if (a < 255) {
            want = 0xFF000000u;
            for (const int shift : {0, 8, 16}) {
              const uint32_t t =
                  ((square >> shift) & 255) * (255 - a) + ((p >> shift) & 255) * a + 1;
              want |= ((t + (t >> 8)) >> 8) << shift;
            }
          }
        }
        ASSERT_EQ(img.GetPixel(x, y), want) << "case " << n << " at " << x << "," << y;
      }
    }
  }
}

TEST(CImage32, BitOperations) {
  const struct {
    int op;
    uint32_t pixel, value, expected;
  } cases[] = {
      {0, 0xFF00FF00u, 0x0F0F0F0Fu, 0x0F000F00u}, {1, 0x00000000u, 0xFF000000u, 0xFF000000u},
      {2, 0xFFFFFFFFu, 0x0000FFFFu, 0xFFFF0000u}, {3, 0x12345678u, 0, 0xEDCBA987u},
      {4, 0x80FF0000u, 0x400000FFu, 0x4080007Fu},  // pixel over value, value's alpha
      {5, 0xFFFFFFFFu, 0x11223344u, 0x00223344u},  // white: no darkness
      {5, 0xFF000000u, 0x11223344u, 0xFF223344u},  // black: full
      {5, 0x80000000u, 0x11223344u, 0x80223344u},  // 255 * 129 >> 8
      {6, 0x12345678u, 0xFFFFFFFFu, 0x12345678u},  // unknown op: unchanged
  };
  for (const auto& c : cases) {
    CImage32 img(2, 2);
    img.Fill(c.pixel);
    ASSERT_TRUE(img.BitOpRect(1, 1, 5, 5, c.op, c.value)) << c.op;
    EXPECT_EQ(img.GetPixel(1, 1), c.expected) << "op " << c.op;
    EXPECT_EQ(img.GetPixel(0, 0), c.pixel) << "op " << c.op;
  }
  CImage32 img(2, 2);
  img.Fill(0x00123456u);
  EXPECT_FALSE(img.BitOpRect(2, 0, 1, 1, 0, 0));
  ASSERT_TRUE(img.BitOpAll(1, 0xFF000000u));
  EXPECT_TRUE(img.IsAll(0xFF123456u));
}

TEST(CImage32, UniformityTests) {
  CImage32 img(3, 3);
  img.Fill(0x00ABCDEFu);
  uint32_t v = 0;
  EXPECT_TRUE(img.IsUniform(v));
  EXPECT_EQ(v, 0x00ABCDEFu);
  EXPECT_TRUE(img.IsFullyTransparent());
  img.SetPixel(2, 2, 0x01ABCDEFu);
  EXPECT_FALSE(img.IsUniform(v));
  EXPECT_FALSE(img.IsAll(0x00ABCDEFu));
  EXPECT_FALSE(img.IsFullyTransparent());
}

TEST(CImage32, RectanglesOfOneColour) {
  CImage32 img(4, 3);
  img.Fill(0x80000000u);
  ASSERT_TRUE(img.FillRect(-1, -1, 3, 2, 0x11223344u));
  ASSERT_TRUE(img.BlendRect(2, 1, 9, 9, 0xFFFFFFFFu, 255));  // keeps alpha
  EXPECT_FALSE(img.FillRect(0, 3, 4, 1, 0));
  const uint32_t A = 0x11223344u, B = 0x80000000u, W = 0x80FFFFFFu;
  EXPECT_EQ(Grid(img),
            (std::vector<std::vector<uint32_t>>{{A, A, B, B}, {B, B, W, W}, {B, B, W, W}}));
}

TEST(CImage32, SpansClipAndBlendByAlpha) {
  CImage32 img(4, 2);
  img.Fill(0xFF000000u);
  img.SetPixel(0, 0, 0x00000000u);
  EXPECT_TRUE(img.BlendHLine(9, -3, 0, 0xFFFFFFFFu, 128));
  EXPECT_EQ(img.GetPixel(0, 0), 0x80FFFFFFu);  // source-over onto transparent
  EXPECT_EQ(img.GetPixel(3, 0), 0xFF808080u);  // opaque keeps alpha
  EXPECT_FALSE(img.BlendHLine(0, 3, 2, 0xFFFFFFFFu, 255));
  EXPECT_FALSE(img.BlendHLine(4, 9, 0, 0xFFFFFFFFu, 255));
  EXPECT_TRUE(img.BlendVLine(1, 5, 1, 0xFF0000FFu, 255));
  EXPECT_EQ(img.GetPixel(1, 1), 0xFF0000FFu);
  EXPECT_FALSE(img.BlendVLine(-1, 0, 1, 0xFF0000FFu, 255));
  EXPECT_TRUE(img.BlendHSpanAA(1.5, 2.0, 1, 0xFFFFFFFFu, 255));
  EXPECT_EQ(img.GetPixel(1, 1), 0xFF8080FFu);  // half covered (weight 128)
  EXPECT_EQ(img.GetPixel(2, 1), 0xFF000000u);  // x1 on its left edge: no cover
  EXPECT_FALSE(img.BlendHSpanAA(0, 3, -1, 0xFFFFFFFFu, 255));
}

TEST(CImage32, FrameCornersAreBlendedOnce) {
  CImage32 img(6, 5);
  img.Fill(0xFF000000u);
  ASSERT_TRUE(img.DrawRectFrame(1, 1, 4, 3, 0xFFFFFFFFu, 128));
  const uint32_t K = 0xFF000000u, G = 0xFF808080u;
  EXPECT_EQ(Grid(img), (std::vector<std::vector<uint32_t>>{{K, K, K, K, K, K},
                                                           {K, G, G, G, G, K},
                                                           {K, G, K, K, G, K},
                                                           {K, G, G, G, G, K},
                                                           {K, K, K, K, K, K}}));
  // Width 1 still draws its right edge one pixel further; height 1 likewise.
  img.Fill(0xFF000000u);
  ASSERT_TRUE(img.DrawRectFrame(0, 0, 1, 1, 0xFFFFFFFFu, 128));
  EXPECT_EQ(Grid(img)[0], (std::vector<uint32_t>{G, G, K, K, K, K}));
  EXPECT_EQ(Grid(img)[1], (std::vector<uint32_t>{G, G, K, K, K, K}));
  EXPECT_EQ(Grid(img)[2][0], K);
}

TEST(CImage32, LinesStepAlongTheMajorAxis) {
  CImage32 img(5, 3);
  img.Fill(0);
  ASSERT_TRUE(img.DrawLine(0, 0, 4, 2, 0xFFFFFFFFu, 255));
  const uint32_t W = 0xFFFFFFFFu, O = 0;
  // y = 0, 0.5, 1, 1.5, 2 rounded up at halves.
  EXPECT_EQ(Grid(img), (std::vector<std::vector<uint32_t>>{
                           {W, O, O, O, O}, {O, W, W, O, O}, {O, O, O, W, W}}));
  img.Fill(0);
  ASSERT_TRUE(img.DrawLine(1, 10, 1, -10, 0xFFFFFFFFu, 255));  // clipped, y-major
  for (int y = 0; y < 3; ++y) EXPECT_EQ(img.GetPixel(1, y), W);
  EXPECT_FALSE(img.DrawLine(-5, -1, 10, -2, W, 255));
  // Far-off ends: clipped along the major axis, nothing drawn off the image.
  img.Fill(0);
  EXPECT_TRUE(img.DrawLine(0, 1e12, 1e13, -1e12, W, 255));
  EXPECT_TRUE(img.IsAll(0));
}

// A line drawn into a frame, a rect of a larger image, is the line drawn
// into an image of the frame's size (cut to it the same way) placed there;
// drawn part by part, each part limiting the pixels, it is the same line.
TEST(CImage32, LinesInAFrameAndInPartsAreTheWholeLine) {
  std::mt19937 rnd(91);
  const auto real = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo * 8, hi * 8)(rnd) / 8.0;
  };
  for (int c = 0; c < 300; ++c) {
    const int frameX = int(real(0, 6));
    const int frameY = int(real(0, 6));
    const int w = int(real(1, 20));
    const int h = int(real(1, 20));
    const NRECT frame(frameX, frameY, w, h);
    CImage32 larger(30, 30), alone(frame.width, frame.height);
    larger.Fill(0xFF102030u);
    alone.Fill(0xFF102030u);
    const double x0 = real(-10, 30), y0 = real(-10, 30), x1 = real(-10, 30), y1 = real(-10, 30);
    alone.DrawLine(x0, y0, x1, y1, 0xFFFF0000u, 128);
    CImage32 want(larger);
    want.CopyImage(frame.x, frame.y, alone);
    larger.DrawLineWithin(x0, y0, x1, y1, 0xFFFF0000u, 128, frame, frame);
    EXPECT_EQ(Grid(larger), Grid(want)) << "case " << c;
    // In two parts split at a random column and row, and past the frame.
    CImage32 parts(30, 30);
    parts.Fill(0xFF102030u);
    const int sx = int(real(0, 30)), sy = int(real(0, 30));
    for (const NRECT& part :
         {NRECT(-5, -5, sx + 5, 40), NRECT(sx, -5, 40, sy + 5), NRECT(sx, sy, 40, 40)})
      parts.DrawLineWithin(x0, y0, x1, y1, 0xFFFF0000u, 128, frame, part);
    EXPECT_EQ(Grid(parts), Grid(want)) << "case " << c;
  }
}

TEST(CImage32, StretchBlitRect) {
  CImage32 src(2, 2);
  src.SetPixel(0, 0, 1);
  src.SetPixel(1, 0, 2);
  src.SetPixel(0, 1, 3);
  src.SetPixel(1, 1, 4);
  CImage32 dst(4, 4);
  dst.Fill(0);
  TBltParam32 blend;
  blend.kind = 22;
  EXPECT_TRUE(dst.StretchBlit(blend, 0, 0, 4, 4, src));  // only kind 0 writes
  EXPECT_TRUE(dst.IsAll(0));
  ASSERT_TRUE(dst.StretchImage(src));
  EXPECT_EQ(Grid(dst), (std::vector<std::vector<uint32_t>>{
                           {1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}}));
  dst.Fill(0);
  ASSERT_TRUE(dst.StretchImageTo(2, 2, 4, 4, src));  // clipped at the far edges
  EXPECT_EQ(Grid(dst), (std::vector<std::vector<uint32_t>>{
                           {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}}));
  dst.Fill(0);
  ASSERT_TRUE(dst.StretchImageTo(-2, 0, 4, 2, src));
  EXPECT_EQ(Grid(dst)[0], (std::vector<uint32_t>{2, 2, 0, 0}));
  // 186 source pixels onto 2 step exactly 93 << 16 (dw / sw = 1 / 93 has no
  // exact double, so the step must come from sw / dw, not its inverse).
  CImage32 wide(186, 186);
  for (int y = 0; y < 186; ++y)
    for (int x = 0; x < 186; ++x) wide.SetPixel(x, y, static_cast<uint32_t>(x + 1000 * y));
  CImage32 small(2, 2);
  ASSERT_TRUE(small.StretchImage(wide));
  EXPECT_EQ(Grid(small), (std::vector<std::vector<uint32_t>>{{0, 93}, {93000, 93093}}));
}

TEST(CImage32, StretchBlitRectOfNegativeWidthReadsOnlyTheSource) {
  // Target width -1 at x = -4 from 2 source columns: the clip leaves a
  // target of width 3 at 0 whose steps walk the source leftwards from
  // column 0, so only the first target column finds a source pixel.
  CImage32 src(4, 4), dst(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, static_cast<uint32_t>(10 * y + x + 1));
  dst.Fill(0);
  ASSERT_TRUE(dst.StretchBlitRect(TBltParam32{}, -4, 0, -1, 4, src, 0, 0, 2, 4));
  EXPECT_EQ(Grid(dst), (std::vector<std::vector<uint32_t>>{
                           {1, 0, 0, 0}, {11, 0, 0, 0}, {21, 0, 0, 0}, {31, 0, 0, 0}}));
  dst.Fill(0);
  EXPECT_FALSE(dst.StretchBlitRect(TBltParam32{}, 2, 0, -2, 4, src, 0, 0, 2, 4));
  EXPECT_TRUE(dst.IsAll(0));
}

std::vector<double> g_reported;
int32_t RecordProgress(TProgressInfo info) {
  g_reported.push_back(info.percent);
  return 1;
}
uint32_t g_now = 0;
uint32_t SteppingClock() { return g_now += 100; }  // every report is due

TEST(CImage32, StretchRectFromByKind) {
  CImage32 src(4, 2);
  // Left half opaque red and transparent green, right half opaque blue.
  src.Fill(0xFF0000FFu);
  src.SetPixel(0, 0, 0xFFFF0000u);
  src.SetPixel(1, 0, 0x0000FF00u);
  src.SetPixel(0, 1, 0xFFFF0000u);
  src.SetPixel(1, 1, 0x0000FF00u);
  CImage32 dst(2, 1);
  ASSERT_TRUE(dst.StretchFromImage(src, 1, nullptr));
  EXPECT_EQ(dst.GetPixel(0, 0), 0x7FFF0000u);  // colour by alpha, alpha averaged
  EXPECT_EQ(dst.GetPixel(1, 0), 0xFF0000FFu);
  ASSERT_TRUE(dst.StretchFromImage(src, 3, nullptr));
  EXPECT_EQ(dst.GetPixel(1, 0), 0xFF0000FFu);
  EXPECT_EQ(dst.GetPixel(0, 0) & 0x00FFFFFFu, 0x00FF0000u);
  ASSERT_TRUE(dst.StretchFromImage(src, 0, nullptr));
  EXPECT_EQ(dst.GetPixel(1, 0), 0xFF0000FFu);
  // An enlargement by two or more takes the nearest pixel even for kind 1.
  CImage32 big(8, 4);
  ASSERT_TRUE(big.StretchFromImage(src, 1, nullptr));
  EXPECT_EQ(big.GetPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(big.GetPixel(2, 3), 0x0000FF00u);
  EXPECT_EQ(big.GetPixel(7, 3), 0xFF0000FFu);
  // A rectangle partly outside the target is clipped, the scale kept.
  big.Fill(0);
  ASSERT_TRUE(big.StretchRectFrom(src, -4, 0, 8, 2, 0, nullptr));
  EXPECT_EQ(big.GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(big.GetPixel(4, 0), 0u);
}

TEST(CImage32, StretchRectFromReportsEachRow) {
  CImage32 src(8, 8), dst(4, 4);
  src.Fill(0xFF000000u);
  g_reported.clear();
  SetProgressClock(SteppingClock);
  ASSERT_TRUE(dst.StretchRectFrom(src, 0, 2, 4, 4, 1, RecordProgress));  // two rows visible
  SetProgressClock(nullptr);
  EXPECT_EQ(g_reported, (std::vector<double>{50.0, 100.0}));
  EXPECT_EQ(dst.GetPixel(3, 3), 0xFF000000u);
}

TEST(DrawAALine, SplitsOpacityBetweenNeighbours) {
  CImage32 img(5, 3);
  img.Fill(0);
  ASSERT_TRUE(DrawAALineRamp(img, 0, 0, 255, 4, 2, 255, 0xFFFFFFFFu));
  // Minor step 0.5: at x = 1 the pixel pair (1, 0), (1, 1) shares it.
  EXPECT_EQ(img.GetPixel(0, 0), 0xFFFFFFFFu);
  // Opacities 255 * 127 / 255 and 128 * 255 / 255 onto transparent pixels.
  EXPECT_EQ(img.GetPixel(1, 0), 0x7FFFFFFFu);
  EXPECT_EQ(img.GetPixel(1, 1), 0x80FFFFFFu);
  EXPECT_EQ(img.GetPixel(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(img.GetPixel(4, 2), 0xFFFFFFFFu);
  EXPECT_FALSE(DrawAALine(img, -5, -5, -1, -9, 0xFFFFFFFFu, 255));
}

TEST(DrawAALine, OpacityRampFollowsTheEnds) {
  CImage32 img(5, 1);
  img.Fill(0);
  // Given right to left: the clip swaps the ends and the opacities with them.
  ASSERT_TRUE(DrawAALineRamp(img, 4, 0, 0, 0, 0, 200, 0xFF000000u));
  const int alphas[5] = {200, 150, 100, 50, 0};
  for (int x = 0; x < 5; ++x)
    EXPECT_EQ(int(img.GetPixel(x, 0) >> 24), (255 * (alphas[x] + 1)) >> 8) << x;
}

}  // namespace
}  // namespace gesk
