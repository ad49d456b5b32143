// The gradation renderers against a plain restatement, pixel by pixel
// through the tile images' own pixel operations, on seeded random ramps,
// rectangles, masks and offsets.

#include <gtest/gtest.h>

#include <cmath>

#include "filters/Dither.h"
#include "image/BlendPixel.h"
#include "image/Matrix3.h"
#include "image/TilePolyFill.h"
#include "ops/Gradation.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;

// The ramp position, written out step by step.
int Position(int x, int y, int x0, int y0, int x1, int y1, int shape, int wrap) {
  // g is the squared length of the ramp. It must not be 0, since it and L are divisors below;
  // RandomCase never gives equal end points.
  const int64_t e = int64_t(x1) - x0, f = int64_t(y1) - y0, g = e * e + f * f;
  const double L = std::sqrt(double(g));
  int64_t t;
  if (shape == 0) {
    TMatrix3 s, r, m;
    // The product moves the start to the origin, turns the ramp onto the x axis and scales its
    // length to 1. Only the first matrix row is used, as it alone gives the distance along the
    // ramp.
    s.SetScale(1 / L, 1 / L);
    r.SetRotate(-std::atan2(double(f), double(e)));
    m.SetTranslate(-double(x0), -double(y0));
    s.Multiply(r);
    s.Multiply(m);
    const int64_t A = int64_t(s.m[0][0] * 65536), B = int64_t(s.m[0][1] * 65536),
                  C = int64_t(s.m[0][2] * 65536);
    // For a ramp from (10, 0) to (20, 0), A is 6553 and C is -65536. At x = 15, p is 32759 and t
    // is 127, about half of the 256 steps that make up one ramp length.
    const int64_t p = x * A + y * B + C;
    t = p >> 8;
    if (wrap == 0) {
      if (t < 0) t = 0;
      if (t > 254) t = 255;
    } else if (wrap == 1) {
      // The mask also works below zero: -1 becomes 255, so the repeats join without a seam at the
      // start.
      t = t & 255;
    } else {
      t = t < 0 ? -t : t;
      // Every odd ramp length runs backward: t = 300 lies 44 into the second one and gives 255 -
      // 44 = 211.
      t = (t / 256) % 2 == 1 ? 255 - (t & 255) : t & 255;
    }
    return int(t);
  }
  const int64_t dx = x - x0, dy = y - y0, sq = dx * dx + dy * dy;
  if (wrap == 0) {
    // This case compares squared distances and the next one true distances, so they differ inside
    // the circle. Halfway out, with sq = 25 and g = 100, this gives 63 and the other 127.
    t = sq >= g ? 255 : sq * 255 / g;
  } else {
    const int64_t m = int64_t(std::sqrt(double(sq)) * 255 / L);
    t = wrap == 2 && (m / 256) % 2 == 1 ? 255 - (m & 255) : m & 255;
  }
  return int(shape == 2 ? 255 - t : t);
}

struct Case {
  // Shape 0 is linear, 1 round and 2 round reversed. Wrap 0 holds the ends, 1 repeats and 2
  // mirrors. Fill 0 runs from the first colour to the second, 1 fades the first one out.
  int w, h, ox, oy, x0, y0, x1, y1, shape, wrap, fill;
  bool protect, masked;
  NRECT rect;
};

Case RandomCase(Rng& rng) {
  Case c;
  c.w = rng.Int(1, 300);
  c.h = rng.Int(1, 200);
  c.ox = -128 * rng.Int(0, 1);
  c.oy = -128 * rng.Int(0, 1);
  // One start in ten may lie very far away, which gives large products in the position arithmetic.
  c.x0 = rng.Chance(0.1) ? rng.Int(-60000, 60000) : rng.Int(-50, 350);
  c.y0 = rng.Int(-50, 250);
  c.x1 = c.x0 + rng.Int(-300, 300);
  c.y1 = c.y0 + rng.Int(-300, 300);
  // Keeps the ramp at least one pixel long, as Position divides by its length.
  if (c.x1 == c.x0 && c.y1 == c.y0) ++c.x1;
  c.shape = rng.Int(0, 2);
  c.wrap = rng.Int(0, 2);
  c.fill = rng.Int(0, 1);
  c.protect = rng.Chance(0.3);
  c.masked = rng.Chance(0.5);
  // The rectangle may start up to 20 outside, reach past the far edges or be empty. The draws are
  // separate statements so that their order doesn't depend on how the compiler evaluates
  // arguments.
  const int x = rng.Int(-20, c.w);
  const int y = rng.Int(-20, c.h);
  const int rectW = rng.Int(0, c.w + 40);
  const int rectH = rng.Int(0, c.h + 40);
  c.rect = NRECT(x, y, rectW, rectH);
  return c;
}

void RandomMask(Rng& rng, CImageTile8& mask, int w, int h) {
  mask.Resize(w, h);
  // Forty blocks of 13 x 9 with one value each; later blocks overwrite earlier ones.
  for (int i = 0; i < 40; ++i) {
    const int x = rng.Int(0, w - 1), y = rng.Int(0, h - 1), v = rng.Int(0, 255);
    for (int dy = 0; dy < 9; ++dy)
      for (int dx = 0; dx < 13; ++dx) mask.SetPixel(x + dx, y + dy, uint8_t(v));
  }
}

int MaskAt(const CImageTile8* mask, int x, int y, const Case& c) {
  // No mask counts as fully selected. With ox = -128, column 200 reads mask column 72.
  return mask ? mask->GetPixel(x + c.ox, y + c.oy) : 255;
}

TEST(GradationReference, RenderersMatchThePlainRestatement) {
  Rng rng(4801);
  const int cases = refrandom::Cases(150);
  CDither dither;
  for (int n = 0; n < cases; ++n) {
    const Case c = RandomCase(rng);
    CImageTile8 mask;
    RandomMask(rng, mask, c.w - c.ox, c.h - c.oy);
    const CImageTile8* m = c.masked ? &mask : nullptr;
    // One draw yields only 31 bits, so it is doubled and a second draw adds the lowest bit, which
    // lets the colour take any alpha.
    const uint32_t c0High = uint32_t(rng.Int(0, 0x7FFFFFFF)) * 2;
    const uint32_t c0 = c0High + uint32_t(rng.Int(0, 1));
    const uint32_t c1High = uint32_t(rng.Int(0, 0x7FFFFFFF)) * 2;
    const uint32_t c1 = c1High + uint32_t(rng.Int(0, 1));
    const uint8_t d0 = uint8_t(rng.Int(0, 255)), d1 = uint8_t(rng.Int(0, 255));

    CImageTile32 fast32, ref32;
    CImageTile8 fast8, ref8;
    CImageTile1 fast1, ref1;
    for (auto* t : {&fast32, &ref32}) t->Resize(c.w, c.h);
    for (auto* t : {&fast8, &ref8}) t->Resize(c.w, c.h);
    for (auto* t : {&fast1, &ref1}) t->Resize(c.w, c.h);
    // Short runs of equal pixels, half of them opaque and half with alpha 127 or less, go into
    // both pictures of each depth.
    for (int i = 0; i < 30; ++i) {
      const int x = rng.Int(0, c.w - 1), y = rng.Int(0, c.h - 1);
      const uint32_t p = rng.Chance(0.5) ? 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF))
                                         : uint32_t(rng.Int(0, 0x7FFFFFFF));
      for (int k = 0; k < 20; ++k) {
        fast32.SetPixel(x + k, y, p), ref32.SetPixel(x + k, y, p);
        fast8.SetPixel(x + k, y, uint8_t(p)), ref8.SetPixel(x + k, y, uint8_t(p));
        fast1.SetPixel(x + k, y, p & 1), ref1.SetPixel(x + k, y, p & 1);
      }
    }

    EXPECT_TRUE(RenderGradient32(fast32, m, c.rect, c.x0, c.y0, c0, 255, c.x1, c.y1, c1, 255, c.ox,
                                 c.oy, c.shape, c.wrap, c.fill, c.protect, nullptr));
    EXPECT_TRUE(RenderGradient8(fast8, m, c.rect, c.x0, c.y0, d0, 255, c.x1, c.y1, d1, 255, c.ox,
                                c.oy, c.shape, c.wrap, c.fill, c.protect, nullptr));
    EXPECT_TRUE(RenderGradient1(fast1, m, c.rect, c.x0, c.y0, d0, c.x1, c.y1, d1, c.ox, c.oy,
                                c.shape, c.wrap, c.fill, dither, nullptr));

    for (int y = c.rect.y; y < c.rect.y + c.rect.height; ++y)
      for (int x = c.rect.x; x < c.rect.x + c.rect.width; ++x) {
        if (x < 0 || y < 0 || x >= c.w || y >= c.h) continue;
        const int t = Position(x, y, c.x0, c.y0, c.x1, c.y1, c.shape, c.wrap);
        const int a = MaskAt(m, x, y, c);
        // Unselected pixels are skipped outright and not blended with 0, since tile counts are
        // compared at the end as well.
        if (a != 0) {
          // 32 bits.
          if (c.fill == 0) {
            const uint32_t colour = BlendPixelOverOpaque(c0, c1, t);
            if (c.protect)
              ref32.BlendPixelOverOpaque(x, y, colour, uint8_t(a));
            else
              ref32.BlendPixel(x, y, colour, uint8_t(a));
          } else if (const int o = a * (255 - t) / 255; o != 0) {
            if (c.protect)
              ref32.BlendPixelOverOpaque(x, y, c0, uint8_t(o));
            else
              ref32.BlendPixel(x, y, c0, uint8_t(o));
          }
          // 8 bits; a protected blank pixel stays blank.
          const int v = c.fill == 0 ? (t == 0     ? d0
                                       : t == 255 ? d1
                                                  : (d1 * t + (255 - t) * d0) / 255)
                                    : d0;
          // When fading, the mask and the ramp multiply: a = 200 at t = 100 gives 200 * 155 / 255
          // = 121.
          const int o = c.fill == 0 ? a : a * (255 - t) / 255;
          if (o != 0 && !(c.protect && ref8.GetPixel(x, y) == 0))
            LerpPixel(ref8, x, y, uint8_t(v), o);
        }
        // 1 bit.
        if (a >= 128) {
          if (c.fill == 0) {
            // Rounds differently from the 8 bit formula, so the two can't be swapped: from 200 to
            // 100 at t = 128 this gives 150, the other 149.
            const int level = d0 + (d1 - d0) * t / 255;
            ref1.SetPixel(x, y, dither.IsPixelOn(x, y, level) ? 1 : 0);
          } else {
            const int level = d0 * (255 - t) / 255;
            // A fade only adds dots to those already there, while the two colour fill above also
            // clears them.
            ref1.SetPixel(x, y, ref1.GetPixel(x, y) | (dither.IsPixelOn(x, y, level) ? 1 : 0));
          }
        }
      }
    // Compares the whole picture, so a renderer that writes outside its rectangle is caught too.
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        ASSERT_EQ(fast32.GetPixel(x, y), ref32.GetPixel(x, y))
            << "case " << n << " " << x << "," << y;
        ASSERT_EQ(fast8.GetPixel(x, y), ref8.GetPixel(x, y))
            << "case " << n << " " << x << "," << y;
        ASSERT_EQ(fast1.GetPixel(x, y), ref1.GetPixel(x, y))
            << "case " << n << " " << x << "," << y;
      }
    // Equal pixels are not enough: both ways must also end with the same number of tiles.
    EXPECT_EQ(fast32.CountTiles(), ref32.CountTiles()) << n;
    EXPECT_EQ(fast8.CountTiles(), ref8.CountTiles()) << n;
    EXPECT_EQ(fast1.CountTiles(), ref1.CountTiles()) << n;
  }
}

}  // namespace
}  // namespace gesk
