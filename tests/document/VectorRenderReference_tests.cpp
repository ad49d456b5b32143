// Plain per-pixel models of the vector object drawing helpers, compared on
// seeded random cases: mip level choice, scaled tile blits, rotated extents
// and rotated resampling, point sizes, and the rectangle and ellipse fills.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "document/MangaVector.h"
#include "document/TextBalloon.h"
#include "image/Image32.h"
#include "image/ImageTile.h"
#include "image/RectHelpers.h"
#include "image/RotatedImage.h"
#include "image/ScaledTileBlit.h"
#include "tests/support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Cases;
using refrandom::Rng;

// ChooseMipLevel is compared with a plain search over halvings. A scale above 0.5 takes level 0
// with factor 1, and below that the first k whose next halving lies under the scale wins. For s =
// 0.3, k = 1 passes because 0.3 > 0.25, so the level is 1 and the factor 0.5. At 2^-7 and below no
// k up to 6 fits and the expected result is -1.
TEST(VectorRenderReference, MipLevelMatchesHalvingRule) {
  Rng rng(401);
  auto check = [](double s) {
    int want = -1;
    double wantF = 0;
    if (s > 0.5) {
      want = 0, wantF = 1.0;
    } else {
      for (int k = 1; k <= 6; ++k)
        if (s > std::pow(0.5, k + 1)) {
          want = k, wantF = std::pow(0.5, k);
          break;
        }
    }
    // The starting value matches no valid factor, so a call that returns a level without setting f
    // fails the check. For level -1 the factor is left unchecked.
    double f = -7;
    ASSERT_EQ(CMangaVector::ChooseMipLevel(s, f), want) << s;
    if (want >= 0) {
      EXPECT_EQ(f, wantF) << s;
    }
  };
  // Powers of two are exact in a double, so each limit is tried exactly and one step to either
  // side. The comparison is strict: 0.5 itself belongs to level 1, the next double above it to
  // level 0.
  for (int k = 0; k <= 8; ++k) {
    const double p = std::pow(0.5, k);
    check(p);
    check(std::nextafter(p, 0.0));
    check(std::nextafter(p, 2.0));
  }
  // Drawing the logarithm evenly gives each halving the same share of the cases. An even draw of
  // the scale itself would put most of them in level 0.
  for (int i = 0; i < Cases(2000); ++i) check(std::exp(rng.Real(std::log(1e-4), std::log(4.0))));
}

// Each written target pixel must come from a source pixel within a pixel of
// the ideal mapping; pixels well inside the drawn area must be written and
// pixels well outside it left alone.
struct TBlitCase {
  // Source and target sizes come first. The src rectangle is in whole source pixels and may reach
  // past the source, while x, y, w and h give the fractional area in the target that src is
  // stretched over.
  int sw, sh, tw, th;
  NRECT src;
  double x, y, w, h;
};

TBlitCase RandomBlitCase(Rng& rng) {
  TBlitCase c;
  c.sw = rng.Int(1, 90), c.sh = rng.Int(1, 90);
  c.tw = rng.Int(1, 70), c.th = rng.Int(1, 70);
  // The rectangle may begin up to five pixels before the source and run past its far edge, or even
  // miss it entirely, so clipping on the source side is exercised too.
  const int sx = rng.Int(-5, c.sw - 1), sy = rng.Int(-5, c.sh - 1);
  // Width and height are drawn in statements of their own because C++ leaves the order of argument
  // evaluation open. Inside the NRECT call, one seed could give different cases on different
  // compilers.
  const int srcW = rng.Int(1, c.sw + 5);
  const int srcH = rng.Int(1, c.sh + 5);
  c.src = NRECT(sx, sy, srcW, srcH);
  c.x = rng.Real(-40, 60), c.y = rng.Real(-40, 60);
  // One case in five stretches by a whole factor from 1 to 3. The others range from strong
  // shrinking to strong magnification, independently for each axis.
  c.w = rng.Chance(0.2) ? c.src.width * rng.Int(1, 3) : rng.Real(0.5, 200);
  c.h = rng.Chance(0.2) ? c.src.height * rng.Int(1, 3) : rng.Real(0.5, 200);
  if (rng.Chance(0.1)) c.x = std::floor(c.x), c.y = std::floor(c.y);
  return c;
}

// The ideal source position of a target pixel centre, and whether the pixel
// is clearly in (1) or clearly out (-1) of the drawn area, else 0.
int Classify(const TBlitCase& c, int px, int py, double& u, double& v) {
  // These ratios are target pixels per source pixel. With src.x = 0, src.width = 10, x = 10 and w
  // = 30, rx is 3 and target pixel 13 maps to u = 3.5 / 3, about 1.17.
  const double rx = c.w / c.src.width, ry = c.h / c.src.height;
  u = c.src.x + (px + 0.5 - c.x) / rx;
  v = c.src.y + (py + 0.5 - c.y) / ry;
  // The margin is measured in source pixels: 1.5 of them when magnifying, but 1.5 target pixels'
  // worth when shrinking. At rx = 0.25 it grows to 6, since one target step then skips four source
  // pixels.
  const double mu = 1.5 / std::min(1.0, rx), mv = 1.5 / std::min(1.0, ry);
  // The drawn area ends where either src or the source itself ends, so the limits are the overlap
  // of both. If they don't overlap, hi is not above lo and no pixel can be classed as inside.
  const double lo_u = std::max(0, c.src.x), hi_u = std::min(c.sw, c.src.x + c.src.width);
  const double lo_v = std::max(0, c.src.y), hi_v = std::min(c.sh, c.src.y + c.src.height);
  if (u > lo_u + mu && u < hi_u - mu && v > lo_v + mv && v < hi_v - mv) return 1;
  if (u < lo_u - mu || u > hi_u + mu || v < lo_v - mv || v > hi_v + mv) return -1;
  return 0;
}

TEST(VectorRenderReference, ScaledBlit32SamplesNearTheIdealSourcePixel) {
  Rng rng(402);
  for (int i = 0; i < Cases(300); ++i) {
    const TBlitCase c = RandomBlitCase(rng);
    CImageTile32 tiles;
    ASSERT_TRUE(tiles.Resize(c.sw, c.sh));
    // Each source pixel carries its own position, x from bit 12 up and y in the low 12 bits, so a
    // target pixel reveals where it was sampled. The full alpha keeps even pixel (0, 0) distinct
    // from the zero background.
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) tiles.SetPixel(x, y, 0xFF000000u | (x << 12) | y);
    CImage32 target(c.tw, c.th);
    target.Fill(0);
    TBltParam32 param;  // kind 0: a plain copy
    BlitScaledTiles32(target, c.x, c.y, c.w, c.h, tiles, c.src, param);
    for (int py = 0; py < c.th; ++py)
      for (int px = 0; px < c.tw; ++px) {
        double u, v;
        const int where = Classify(c, px, py, u, v);
        const uint32_t p = target.GetPixel(px, py);
        // The case is written out only for a failed check: made for every
        // pixel, the text cost more than the blit and the checks together.
        const auto at = [&] {
          return testing::Message()
                 << "case " << i << " size " << c.sw << "x" << c.sh << " target " << c.tw << "x"
                 << c.th << " pixel " << px << "," << py << " src " << c.src.x << "," << c.src.y
                 << " " << c.src.width << "x" << c.src.height << " dst " << c.x << "," << c.y << " "
                 << c.w << "x" << c.h;
        };
        if (where == 1) {
          ASSERT_NE(p, 0u) << at();
        }
        if (where == -1) {
          ASSERT_EQ(p, 0u) << at();
        }
        // This applies to every written pixel, including those in the undecided band that Classify
        // marks 0.
        if (p != 0) {
          const int gx = (p >> 12) & 0xFFF, gy = p & 0xFFF;
          // Nearest sampling at steps of more than a pixel may land
          // anywhere within half a step of the ideal point.
          const double su = 1.51 + 0.5 * c.src.width / c.w, sv = 1.51 + 0.5 * c.src.height / c.h;
          ASSERT_LE(std::abs(gx + 0.5 - u), su) << at();
          ASSERT_LE(std::abs(gy + 0.5 - v), sv) << at();
        }
      }
  }
}

// Magnified three times and cut on both sides of the target: the source
// column under the last target pixel (7.3) is only partly shown, and must
// still be drawn.
TEST(VectorRenderReference, ScaledBlitCutOnBothSidesReachesTheLastColumn) {
  CImageTile32 tiles;
  ASSERT_TRUE(tiles.Resize(10, 1));
  for (int x = 0; x < 10; ++x) tiles.SetPixel(x, 0, 0xFF000000u | uint32_t(x));
  CImage32 target(20, 1);
  target.Fill(0);
  // The scale is 3, so the 20 visible pixels show source positions 0.8 to about 7.47. A clip that
  // rounded the far end down to 7 would leave pixel 19 empty, although its centre lies at (19.5 +
  // 2.4) / 3 = 7.3.
  ASSERT_TRUE(BlitScaledTiles32(target, -2.4, 0, 30, 1, tiles, NRECT(0, 0, 10, 1), TBltParam32()));
  EXPECT_EQ(target.GetPixel(19, 0), 0xFF000007u);
}

// Runs the same random blit cases for 8-bit and 1-bit coverage tiles, which paint one colour
// instead of copying pixels. The oneBit flag must agree with Tiles, as it picks the value that
// stands for a set pixel.
template <class Tiles>
void CheckCoverageBlit(uint32_t seed, bool oneBit) {
  Rng rng(seed);
  for (int i = 0; i < Cases(200); ++i) {
    const TBlitCase c = RandomBlitCase(rng);
    Tiles tiles;
    ASSERT_TRUE(tiles.Resize(c.sw, c.sh));
    std::vector<uint8_t> bits(size_t(c.sw) * c.sh);
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) {
        // The parity of the two quotients gives a checkerboard of blocks three pixels wide and two
        // high.
        const bool on = ((x / 3 + y / 2) & 1) != 0;
        bits[size_t(y) * c.sw + x] = on;
        // Clear pixels are not written, so the pattern counts on newly sized tiles reading as
        // zero.
        if (on) tiles.SetPixel(x, y, oneBit ? 1 : 255);
      }
    auto on = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < c.sw && y < c.sh && bits[size_t(y) * c.sw + x];
    };
    CImage32 target(c.tw, c.th);
    target.Fill(0);
    TBltParam32 param;
    param.kind = 22;
    param.color = 0xFF204060;
    // The branch has to be constexpr: with a plain if, both calls would have to compile for each
    // tile type.
    if constexpr (std::is_same_v<Tiles, CImageTile8>)
      BlitScaledTiles8(target, c.x, c.y, c.w, c.h, tiles, c.src, param);
    else
      BlitScaledTiles1(target, c.x, c.y, c.w, c.h, tiles, c.src, param);
    for (int py = 0; py < c.th; ++py)
      for (int px = 0; px < c.tw; ++px) {
        double u, v;
        const int where = Classify(c, px, py, u, v);
        const uint32_t p = target.GetPixel(px, py);
        const auto at = [&] {
          return testing::Message() << "case " << i << " pixel " << px << "," << py;
        };
        if (where == -1) {
          ASSERT_EQ(p, 0u) << at();
        }
        // Source pixels are either clear or fully set and the colour is opaque, so a painted pixel
        // must equal it exactly. A blended shade fails.
        if (p != 0) {
          ASSERT_EQ(p, 0xFF204060u) << at();
        }
        if (where != 1) continue;
        // Within a pixel of the ideal point, a set source pixel must exist
        // when ink was drawn and a clear one when none was.
        bool anyOn = false, anyOff = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const bool b = on(int(std::floor(u)) + dx, int(std::floor(v)) + dy);
            anyOn |= b, anyOff |= !b;
          }
        if (p != 0)
          ASSERT_TRUE(anyOn) << at();
        else
          ASSERT_TRUE(anyOff) << at();
      }
  }
}

TEST(VectorRenderReference, ScaledBlit8And1PaintCoverageNearTheIdealSourcePixel) {
  // A failed ASSERT inside the helper returns from the helper alone, so the 1-bit run still takes
  // place after a failure in the 8-bit one.
  CheckCoverageBlit<CImageTile8>(403, false);
  CheckCoverageBlit<CImageTile1>(404, true);
}

// The model turns the four corners around the rectangle's centre and doubles the largest distance
// on each axis. The position of the rectangle therefore has no influence, and zero widths and
// heights are covered as well.
TEST(VectorRenderReference, RotatedExtentIsTwiceTheLargestTurnedCorner) {
  Rng rng(405);
  for (int i = 0; i < Cases(2000); ++i) {
    const int rX = rng.Int(-50, 50);
    const int rY = rng.Int(-50, 50);
    const int rW = rng.Int(0, 300);
    const int rH = rng.Int(0, 300);
    const NRECT r(rX, rY, rW, rH);
    const double a = rng.Real(-10, 10);
    double mx = 0, my = 0;
    for (int cy = -1; cy <= 1; cy += 2)
      for (int cx = -1; cx <= 1; cx += 2) {
        const double x = cx * r.width / 2.0, y = cy * r.height / 2.0;
        mx = std::max(mx, std::abs(x * std::cos(a) - y * std::sin(a)));
        my = std::max(my, std::abs(x * std::sin(a) + y * std::cos(a)));
      }
    double w = -1, h = -1;
    RotatedRectExtent(r, a, w, h);
    EXPECT_NEAR(w, 2 * mx, 1e-9) << r.width << "x" << r.height << " " << a;
    EXPECT_NEAR(h, 2 * my, 1e-9) << r.width << "x" << r.height << " " << a;
  }
  double w, h;
  // A fixed case at 30 degrees: the width is 100 * 0.866 + 40 * 0.5 = 106.6 and the height 100 *
  // 0.5 + 40 * 0.866 = 84.6, which round up to 107 and 85.
  RotatedRectExtent(NRECT(0, 0, 100, 40), std::acos(-1.0) / 6, w, h);
  EXPECT_EQ(std::ceil(w), 107);
  EXPECT_EQ(std::ceil(h), 85);
}

// Nearest sampling follows the 16.16 walk exactly: each row starts at the
// turned offset of its first pixel from the target's centre, each pixel
// steps by the turned unit vector over the scale.
TEST(VectorRenderReference, RotateRectNearestFollowsTheFixedPointWalk) {
  Rng rng(406);
  for (int i = 0; i < Cases(300); ++i) {
    const int sw = rng.Int(1, 40), sh = rng.Int(1, 40), W = rng.Int(1, 50), H = rng.Int(1, 50);
    CImage32 source(sw, sh);
    // The source holds x in the second byte and y in the lowest. Its top byte 0x80 differs from
    // the 0x12 of the target's fill, so an untouched pixel can't be mistaken for a sampled one.
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) source.SetPixel(x, y, 0x80000000u | (x << 8) | y);
    const double a = rng.Real(-7, 7), s = rng.Chance(0.3) ? 1.0 : rng.Real(0.3, 3);
    Vector2d axis{rng.Real(0.5, 2), rng.Real(0.5, 2)};
    const bool useAxis = rng.Chance(0.3);
    const double cx = rng.Int(0, sw), cy = rng.Int(0, sh);
    int rx = rng.Int(-10, W), ry = rng.Int(-10, H), rw = rng.Int(-20, 40), rh = rng.Int(-20, 40);
    CImage32 target(W, H);
    target.Fill(0x12345678);
    RotateImage32Rect(target, source, a, s, false, useAxis ? &axis : nullptr, rx, ry, rw, rh, cx,
                      cy);
    // A negative size means the rectangle extends back from its start: rx = 10 with rw = -4 covers
    // columns 6 to 9. The call gets the raw values, and the model normalises them afterwards.
    if (rw < 0) rx += rw, rw = -rw;
    if (rh < 0) ry += rh, rh = -rh;
    const double ax = useAxis ? axis.x : 1, ay = useAxis ? axis.y : 1;
    const double c = std::cos(a), sn = std::sin(a);
    const double ux = ax / s, uy = 0;
    // The step is cut to 16.16 once and then multiplied, so its error grows along the row as it
    // does in a walk. At angle 0 and scale 3 it is 21845 rather than 21845.33; computing each
    // pixel afresh would drift away from that.
    const int64_t stepU = int64_t((ux * c - uy * sn) * 65536),
                  stepV = int64_t((ux * sn + uy * c) * 65536);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint32_t want = 0x12345678;
        if (x >= rx && x < rx + rw && y >= ry && y < ry + rh) {
          // The row starts at rx even when that lies left of the target, and the walk counts from
          // there. W / 2 and H / 2 are integer divisions, so a width of 7 has its centre at 3.
          const double vx = (rx - W / 2) * ax / s, vy = (y - H / 2) * ay / s;
          int64_t U = int64_t((cx + 0.5 + vx * c - vy * sn) * 65536);
          int64_t V = int64_t((cy + 0.5 + vx * sn + vy * c) * 65536);
          U += stepU * (x - rx), V += stepV * (x - rx);
          // The shift rounds towards minus infinity, so a position just below zero becomes -1 and
          // is rejected. Dividing by 65536 would turn it into 0 and pick up an edge pixel.
          const int64_t sx = U >> 16, sy = V >> 16;
          if (sx >= 0 && sy >= 0 && sx < sw && sy < sh) want = source.GetPixel(int(sx), int(sy));
        }
        const uint32_t got = target.GetPixel(x, y);
        if (got != want) {
          // A position within rounding of a pixel edge may fall either way.
          if (got != 0x12345678 && want != 0x12345678) {
            ASSERT_LE(std::abs(int(got >> 8 & 0xFF) - int(want >> 8 & 0xFF)), 1);
            ASSERT_LE(std::abs(int(got & 0xFF) - int(want & 0xFF)), 1);
          } else {
            // When one side drew and the other kept the background, no tolerance applies.
            // ADD_FAILURE does not stop the test by itself, so the return limits the output to the
            // first such pixel.
            ADD_FAILURE() << "case " << i << " pixel " << x << "," << y << " got " << std::hex
                          << got << " want " << want;
            return;
          }
        }
      }
  }
}

// Bilinear sampling of a linear ramp gives the ramp's value at the walked
// point itself: the sampler weighs pixel x fully at x << 16, and the walk
// already adds the half pixel to the centre.
TEST(VectorRenderReference, RotateRectBilinearInterpolatesARamp) {
  Rng rng(407);
  for (int i = 0; i < Cases(200); ++i) {
    const int sw = 14, sh = 14, W = rng.Int(4, 30), H = rng.Int(4, 30);
    CImage32 source(sw, sh);
    // Red rises by 16 per column and green by 16 per row. With 14 pixels a side the largest value
    // is 208, so the ramp never overflows its byte.
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x)
        source.SetPixel(x, y, 0xFF000000u | (x * 16 << 16) | (y * 16 << 8));
    const double a = rng.Real(-7, 7), s = rng.Real(0.5, 2);
    const double cx = 7, cy = 7;
    CImage32 target(W, H);
    target.Fill(0);
    RotateImage32Rect(target, source, a, s, true, nullptr, 0, 0, W, H, cx, cy);
    const double c = std::cos(a), sn = std::sin(a);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const double vx = (x - W / 2) / s, vy = (y - H / 2) / s;
        const double u = cx + 0.5 + vx * c - vy * sn, v = cy + 0.5 + vx * sn + vy * c;
        // From 0 to 13 both neighbours on each axis exist, so no blending with the outside can
        // disturb the value.
        if (u < 0.0 || v < 0.0 || u > sw - 1.0 || v > sh - 1.0) continue;  // inside the ramp only
        const uint32_t p = target.GetPixel(x, y);
        ASSERT_EQ(p >> 24, 0xFFu) << i;
        // At u = 3.25 the sampler mixes 48 and 64 as 0.75 * 48 + 0.25 * 64 = 52, which is 16 *
        // 3.25. The tolerance of 2 levels equals an eighth of a source pixel.
        EXPECT_NEAR(int(p >> 16 & 0xFF), 16 * u, 2.0) << i << " " << x << "," << y;
        EXPECT_NEAR(int(p >> 8 & 0xFF), 16 * v, 2.0) << i << " " << x << "," << y;
      }
  }
}

// Unit 0 converts points by dpi / 72 and stops at 512: 12 points at 300 dpi give 50, and 2000
// points at 72 dpi give 512. Unit 1 returns the value as it is, with neither dpi nor the cap
// applied.
TEST(VectorRenderReference, ToPixelsCapsPointsOnly) {
  Rng rng(408);
  CTextBalloon b;
  for (int i = 0; i < Cases(2000); ++i) {
    const double value = rng.Real(0, 2000);
    const int dpi = rng.Int(1, 2400);
    b.SetUnit(0);
    EXPECT_DOUBLE_EQ(b.ToPixels(value, dpi), std::min(512.0, value * dpi / 72))
        << value << " " << dpi;
    b.SetUnit(1);
    EXPECT_DOUBLE_EQ(b.ToPixels(value, dpi), value);
  }
}

uint32_t SourceOver(uint32_t dst, uint32_t color, int op) {
  const double sa = op / 255.0, da = (dst >> 24) / 255.0;
  const double oa = sa + da * (1 - sa);
  uint32_t out = uint32_t(std::lround(oa * 255)) << 24;
  for (int sh = 0; sh < 24; sh += 8) {
    const double sc = (color >> sh & 0xFF), dc = (dst >> sh & 0xFF);
    // Dividing by the resulting alpha brings the channel back to straight form. That alpha is zero
    // only if both inputs are fully transparent, and the test avoids the division then.
    const double v = oa > 0 ? (sc * sa + dc * da * (1 - sa)) / oa : 0;
    out |= uint32_t(std::lround(v)) << sh;
  }
  return out;
}

// Compares byte by byte, alpha included. A difference of the whole words would weigh the upper
// channels far more than the lower ones.
bool Near(uint32_t a, uint32_t b, int tol) {
  for (int sh = 0; sh < 32; sh += 8)
    if (std::abs(int(a >> sh & 0xFF) - int(b >> sh & 0xFF)) > tol) return false;
  return true;
}

TEST(VectorRenderReference, RectangleFastPathFillsTheFlooredCeiledBox) {
  Rng rng(409);
  for (int i = 0; i < Cases(300); ++i) {
    CMangaVector rect;
    const double rxp = rng.Real(-20, 40), ryp = rng.Real(-20, 40);
    const double rw = rng.Real(0, 30), rh = rng.Real(0, 30);
    rect.SetRect(rxp, ryp, rw, rh);
    const uint32_t color = 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF));
    const int op = rng.Chance(0.3) ? 255 : rng.Int(1, 255);
    rect.SetColor(color);
    rect.SetAlpha(uint8_t(op));
    TVectorDrawParam param;
    param.scaleX = rng.Real(0.2, 3),
    param.scaleY = rng.Chance(0.5) ? param.scaleX : rng.Real(0.2, 3);
    param.offsetX = rng.Real(-10, 10), param.offsetY = rng.Real(-10, 10);
    param.originX = rng.Real(-5, 5), param.originY = rng.Real(-5, 5);
    const int W = 48, H = 40;
    // The two draws stand in separate statements because the operands of | may be evaluated in
    // either order, which would make the background depend on the compiler.
    const uint32_t first = (uint32_t(rng.Int(0, 255)) << 24);
    const uint32_t second = uint32_t(rng.Int(0, 0xFFFFFF));
    const uint32_t bg = first | second;
    CImage32 target(W, H);
    target.Fill(bg);
    rect.Render(target, param);
    // The rectangle is read back after SetRect, so however the fractional input was stored, the
    // expected box starts from the stored values. The origin is added before scaling, the offset
    // after it.
    const double x = (rect.GetRect().x + param.originX) * param.scaleX + param.offsetX;
    const double y = (rect.GetRect().y + param.originY) * param.scaleY + param.offsetY;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    // The size is rounded up on its own, not as a right edge. A box at x = 1.9 with a scaled width
    // of 2.3 fills columns 1 to 3, although 1.9 + 2.3 reaches into column 4.
    const int w = int(std::ceil(rect.GetRect().width * param.scaleX));
    const int h = int(std::ceil(rect.GetRect().height * param.scaleY));
    const uint32_t inside = op == 255 ? color : SourceOver(bg, color, op);
    for (int py = 0; py < H; ++py)
      for (int px = 0; px < W; ++px) {
        const bool in = px >= x0 && px < x0 + w && py >= y0 && py < y0 + h;
        const uint32_t got = target.GetPixel(px, py);
        // Background pixels and opaque fills must match exactly. Translucent fills may differ by 2
        // per channel, which leaves room for integer blending.
        ASSERT_TRUE(Near(got, in ? inside : bg, in && op != 255 ? 2 : 0))
            << "case " << i << " pixel " << px << "," << py << std::hex << " got " << got
            << " want " << (in ? inside : bg);
      }
  }
}

TEST(VectorRenderReference, EllipseFillsItsInscribedEllipse) {
  Rng rng(410);
  for (int i = 0; i < Cases(200); ++i) {
    CMangaVector ell;
    const double ex = rng.Real(-10, 30), ey = rng.Real(-10, 30);
    const double ew = rng.Real(4, 40), eh = rng.Real(4, 40);
    ell.SetEllipse(ex, ey, ew, eh);
    const int op = rng.Chance(0.4) ? 255 : rng.Int(1, 254);
    ell.SetColor(0xFF3070B0);
    ell.SetAlpha(uint8_t(op));
    TVectorDrawParam param;
    param.aaMode = rng.Chance(0.5) ? 1 : 2;
    param.scaleX = param.scaleY = rng.Real(0.5, 2);
    param.offsetX = rng.Real(-5, 5), param.offsetY = rng.Real(-5, 5);
    CImage32 target(48, 48);
    target.Fill(0);
    ell.Render(target, param);
    // The stored rectangle serves as the base here too, so the model follows the values Render
    // works from and not the fractional ones passed in.
    const NRECT& r = ell.GetRect();
    const double cx = (r.x + r.width / 2.0) * param.scaleX + param.offsetX;
    const double cy = (r.y + r.height / 2.0) * param.scaleY + param.offsetY;
    const double ax = r.width / 2.0 * param.scaleX, ay = r.height / 2.0 * param.scaleY;
    for (int py = 0; py < 48; ++py)
      for (int px = 0; px < 48; ++px) {
        const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
        // Distance from the outline, in pixels, roughly.
        const double k = std::sqrt(dx * dx / (ax * ax) + dy * dy / (ay * ay));
        // k is 1 on the outline. Scaling by the shorter half axis keeps the estimate from
        // exceeding the true distance: with half axes 20 and 10, a point 22 to the side has k =
        // 1.1 and d = 1, though it is 2 pixels out. The bands below thus err towards leaving a
        // pixel unchecked.
        const double d = (k - 1) * std::min(ax, ay);
        const uint32_t got = target.GetPixel(px, py);
        const auto at = [&] {
          return testing::Message()
                 << "case " << i << " pixel " << px << "," << py << " rect " << r.x << "," << r.y
                 << " " << r.width << "x" << r.height << " scale " << param.scaleX << " offset "
                 << param.offsetX << "," << param.offsetY;
        };
        // More than 1.5 pixels inside, the alpha must be op give or take rounding, and equally far
        // outside nothing may be drawn. Pixels between the two bands may carry partial alpha in
        // mode 1.
        if (d < -1.5) {
          ASSERT_NEAR(int(got >> 24), op, 1) << at();
        }
        if (d > 1.5) {
          ASSERT_EQ(got, 0u) << at();
        }
        // Over an empty target, edge softening may change the alpha but not the colour, so each
        // drawn pixel keeps the exact RGB value.
        if (got) {
          ASSERT_EQ(got & 0xFFFFFF, 0x3070B0u) << at();
        }
        // Mode 2 is held to a hard edge: a pixel is either empty or has the full op alpha, even
        // right on the outline.
        if (param.aaMode == 2 && got) {
          ASSERT_NEAR(int(got >> 24), op, 1) << at();
        }
      }
  }
}

}  // namespace
}  // namespace gesk
