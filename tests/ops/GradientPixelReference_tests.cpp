// A second, plain rendering of the gradation ramps written from the tool's
// rules alone (double-precision transform, one pixel at a time, the blends
// spelled out), compared pixel for pixel with the three renderers on seeded
// random layers: every shape, wrap and fill, masks, layer offsets, protect
// alpha, starts far from the layer and the 1-bit dither at layer positions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "image/BlendPixel.h"
#include "ops/Gradation.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

// Position-dependent threshold with a period of 256, so a dither read at
// canvas instead of layer positions shows on layers moved by 128.
struct HashDither {
  // Moving by 128 in x alone adds 7 * 128 = 896, which is 128 modulo 256, so the threshold shifts
  // by half its range. A density of 0 turns no pixel on.
  int IsPixelOn(int x, int y, int g) const { return ((x * 7 + y * 13) & 255) < g ? 1 : 0; }
};

// Reference counterpart of CGradientRamp. The start and end must differ, because the constructor
// and the circle branch divide by the length; the tests skip building it for a zero-length ramp.
struct Ramp {
  int64_t x0, y0, x1, y1;
  // Shape 0 is linear, 1 a circle and 2 the circle reversed; wrap 0 clamps, 1 repeats and 2
  // mirrors.
  int shape, wrap;
  int64_t g;
  double len;
  // Linear coefficients with 16 fraction bits: x * A + y * B + C is 0 at the start and about 65536
  // at the end. They are 64 bits wide because a start 60000 pixels away with a one-pixel ramp
  // needs a C near 3.9e9.
  int64_t A = 0, B = 0, C = 0;

  Ramp(int64_t ax, int64_t ay, int64_t bx, int64_t by, int s, int w)
      : x0(ax), y0(ay), x1(bx), y1(by), shape(s), wrap(w) {
    const int64_t e = x1 - x0, f = y1 - y0;
    g = e * e + f * f;
    len = std::sqrt(static_cast<double>(g));
    // Translate by -start, rotate by -angle, scale by 1 / length: first row.
    const double th = std::atan2(static_cast<double>(f), static_cast<double>(e));
    // Only the first row of the matrix is needed, since it gives the position along the ramp; the
    // distance to the side does not affect a linear gradation.
    const double cr = std::cos(-th), sr = std::sin(-th);
    const double k = 1.0 / len;
    const double a = cr * k, b = -sr * k;
    const double c = (a * -static_cast<double>(x0)) + (b * -static_cast<double>(y0));
    // The coefficients are cut to integers before any pixel is multiplied, and the error grows
    // with x. For a ramp of 200 pixels A is 327, not 327.68, so pixel 199 gives 65073 >> 8 = 254.
    // Rounding here instead would change the expected pixels.
    A = static_cast<int64_t>(std::trunc(a * 65536.0));
    B = static_cast<int64_t>(std::trunc(b * 65536.0));
    C = static_cast<int64_t>(std::trunc(c * 65536.0));
  }

  // Folds the value with a period of 512: 300 is 44 into the second half and gives 255 - 44 = 211.
  // Negative input is reflected about 0 first.
  static int Mirror(int64_t m) {
    if (m < 0) m = -m;
    return (m / 256) % 2 == 1 ? 255 - static_cast<int>(m & 255) : static_cast<int>(m & 255);
  }

  int At(int64_t x, int64_t y) const {
    if (shape == 0) {
      const int64_t p = x * A + y * B + C;
      // The shift rounds down, so a point just before the start gives -1 and not 0: clamp turns
      // that into 0, while repeat turns it into 255.
      const int64_t t = p >> 8;
      if (wrap == 0) return t < 0 ? 0 : t > 254 ? 255 : static_cast<int>(t);
      if (wrap == 1) return static_cast<int>(t & 255);
      return Mirror(t);
    }
    // The squares need 64 bits: a distance of 60000 already squares to 3.6e9.
    const int64_t dx = x - x0, dy = y - y0, s = dx * dx + dy * dy;
    int t;
    if (wrap == 0) {
      // Clamp compares and divides squared distances without a root, so the ramp rises slowly at
      // the centre and quickly near the radius. The other wraps below scale with the plain
      // distance.
      t = s >= g ? 255 : static_cast<int>(s * 255 / g);
    } else {
      const int64_t m =
          static_cast<int64_t>(std::trunc(std::sqrt(static_cast<double>(s)) * 255.0 / len));
      t = wrap == 1 ? static_cast<int>(m & 255) : Mirror(m);
    }
    // Reversing comes after the wrap, so a repeated or mirrored circle is inverted ring by ring.
    return shape == 2 ? 255 - t : t;
  }
};

// Chooses the blend by the alpha of the pixel below; op is the strength from 0 to 255.
uint32_t RefBlend32(uint32_t d, uint32_t c, int op) {
  if (PixA(d) == 0) {
    uint32_t r = c;
    // An empty pixel has no visible colour to mix with, so it takes c with a scaled alpha: an
    // opaque c at op 63 gives 255 * 64 >> 8 = 63.
    if (op != 255) r = WithAlpha(c, (PixA(c) * (op + 1)) >> 8);
    return r;
  }
  if (PixA(c) == 255 && op == 255) return c;
  if (PixA(d) == 255) return BlendPixelOverOpaque(d, c, op);
  return BlendPixelOver(d, c, op);
}

// Integer mix that rounds down: d = 100, v = 200 and op = 128 give 38300 / 255 = 150.
uint8_t RefLerp8(uint8_t d, int v, int op) {
  if (op == 0) return d;
  if (op == 255) return static_cast<uint8_t>(v);
  return static_cast<uint8_t>((op * v + (255 - op) * d) / 255);
}

// One random call of a renderer. The rectangle and the ramp's ends are in layer positions, while
// the mask is in canvas positions, reached by adding ox and oy.
struct Case {
  int w, h, ox, oy, mw, mh;
  NRECT rect;
  int x0, y0, x1, y1;
  int shape, wrap, fill;
  bool protect, useMask;
  std::vector<uint8_t> mask;  // mw x mh
};

// The draws come from one sequence, so adding, removing or reordering one changes the cases that
// follow for the same seed.
Case MakeCase(refrandom::Rng& rng) {
  Case k;
  k.w = rng.Int(1, 300);
  k.h = rng.Int(1, 260);
  k.ox = -128 * rng.Int(0, 2);
  k.oy = -128 * rng.Int(0, 1);
  k.mw = rng.Int(1, 300);
  k.mh = rng.Int(1, 300);
  const int rx = rng.Int(-20, k.w), ry = rng.Int(-20, k.h);
  // The rectangle may start up to 20 pixels before the layer, end up to 20 past it, or be empty,
  // so the renderers' clipping is exercised too.
  const int rectW = rng.Int(0, k.w + 20 - rx);
  const int rectH = rng.Int(0, k.h + 20 - ry);
  k.rect = NRECT(rx, ry, rectW, rectH);
  const int far = rng.Chance(0.2) ? 60000 : 400;
  k.x0 = rng.Int(-far, far);
  k.y0 = rng.Int(-far, far);
  // Far starts with short ramps put the start tens of thousands of ramp
  // lengths away, past what 32-bit fixed point holds.
  const int reach = (far > 400 && rng.Chance(0.6)) || rng.Chance(0.3) ? 4
                    : rng.Chance(0.5)                                 ? 300
                                                                      : 3000;
  k.x1 = k.x0 + rng.Int(-reach, reach);
  k.y1 = rng.Chance(0.2) ? k.y0 : k.y0 + rng.Int(-reach, reach);
  // Forces some ramps of zero length, for which the renderers must return false and leave the
  // layer alone.
  if (rng.Chance(0.03)) k.x1 = k.x0, k.y1 = k.y0;
  k.shape = rng.Int(0, 2);
  k.wrap = rng.Int(0, 2);
  k.fill = rng.Int(0, 1);
  k.protect = rng.Chance(0.4);
  k.useMask = rng.Chance(0.6);
  k.mask.resize(static_cast<size_t>(k.mw) * k.mh);
  for (auto& m : k.mask) {
    // Raises the share of 0 and 255, the values that skip a pixel or paint it at full strength.
    const int r = rng.Int(0, 5);
    m = r == 0 ? 0 : r == 1 ? 255 : static_cast<uint8_t>(rng.Int(0, 255));
  }
  return k;
}

void FillMask(const Case& k, CImageTile8& mask) {
  mask.Resize(k.mw, k.mh);
  for (int y = 0; y < k.mh; ++y)
    for (int x = 0; x < k.mw; ++x) mask.SetPixel(x, y, k.mask[y * k.mw + x]);
}

// Without a mask each pixel counts as fully selected; with one, positions outside it count as
// unselected. Layer x = 100 at ox = -128 is canvas -28, which gives 0.
int MaskAt(const Case& k, int x, int y) {
  if (!k.useMask) return 255;
  const int cx = x + k.ox, cy = y + k.oy;
  if (cx < 0 || cy < 0 || cx >= k.mw || cy >= k.mh) return 0;
  return k.mask[cy * k.mw + cx];
}

// Random content in some 128-pixel blocks, the others left missing.
template <class T, class Gen>
std::vector<T> MakeLayer(refrandom::Rng& rng, const Case& k, Gen gen) {
  std::vector<T> px(static_cast<size_t>(k.w) * k.h, 0);
  // Drawn once per layer, so some layers come out nearly empty and others nearly full.
  const double p = rng.Real(0, 1);
  for (int by = 0; by < k.h; by += 128)
    for (int bx = 0; bx < k.w; bx += 128) {
      if (!rng.Chance(p)) continue;
      for (int y = by; y < std::min(by + 128, k.h); ++y)
        for (int x = bx; x < std::min(bx + 128, k.w); ++x) px[y * k.w + x] = gen();
    }
  return px;
}

// Clips by testing each pixel against the layer, with no tile arithmetic that could repeat an
// error of the renderers.
template <class F>
void ForEachPixel(const Case& k, F f) {
  for (int y = k.rect.y; y < k.rect.y + k.rect.height; ++y)
    for (int x = k.rect.x; x < k.rect.x + k.rect.width; ++x)
      if (x >= 0 && y >= 0 && x < k.w && y < k.h) f(x, y);
}

// Spells out the case's geometry and modes, so a failed comparison can be traced without rerunning
// the sequence.
std::string Describe(const Case& k, int i) {
  char s[320];
  std::snprintf(
      s, sizeof s,
      "case %d: layer %dx%d at (%d,%d) mask %s %dx%d rect (%d,%d %dx%d) ramp (%d,%d)-(%d,%d) "
      "shape %d wrap %d fill %d protect %d",
      i, k.w, k.h, k.ox, k.oy, k.useMask ? "on" : "off", k.mw, k.mh, k.rect.x, k.rect.y,
      k.rect.width, k.rect.height, k.x0, k.y0, k.x1, k.y1, k.shape, k.wrap, k.fill, k.protect);
  return s;
}

TEST(GradientPixelReference, ThirtyTwoBitMatchesPlainRendering) {
  refrandom::Rng rng(4801);
  const int n = refrandom::Cases(150);
  for (int i = 0; i < n; ++i) {
    const Case k = MakeCase(rng);
    // Serves for layer pixels and for both colours. Alpha 0 and 255 are favoured so that the
    // separate branches of RefBlend32 are reached often.
    auto pick = [&] {
      const int r = rng.Int(0, 3);
      const uint32_t a = r == 0 ? 0 : r == 1 ? 255 : rng.Int(0, 255);
      return (a << 24) | (static_cast<uint32_t>(rng.Int(0, 0xFFFFFF)));
    };
    std::vector<uint32_t> ref = MakeLayer<uint32_t>(rng, k, pick);
    const uint32_t c0 = pick(), c1 = pick();
    CImageTile32 target;
    target.Resize(k.w, k.h);
    // The target must be filled before the reference is painted, because ref holds the starting
    // layer now and the expected result afterwards.
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x) target.SetPixel(x, y, ref[y * k.w + x]);
    CImageTile8 mask;
    FillMask(k, mask);

    const bool same = k.x0 == k.x1 && k.y0 == k.y1;
    if (!same) {
      const Ramp ramp(k.x0, k.y0, k.x1, k.y1, k.shape, k.wrap);
      ForEachPixel(k, [&](int x, int y) {
        const int a = MaskAt(k, x, y);
        if (a == 0) return;
        const int t = ramp.At(x, y);
        uint32_t& d = ref[y * k.w + x];
        uint32_t colour = c0;
        int op = a;
        if (k.fill == 0) {
          colour = BlendPixelOverOpaque(c0, c1, t);
        } else {
          // The first colour fades as t rises, scaled by the mask: a = 128 and t = 100 give 128 *
          // 155 / 255 = 77.
          op = a * (255 - t) / 255;
          // Needed for the exact comparison: at strength 0 RefBlend32 would still write the
          // colour's bits, with alpha 0, into an empty pixel.
          if (op == 0) return;
        }
        // Protected pixels go through one blend whatever their alpha, so the empty-pixel branch of
        // RefBlend32, which would give them alpha, is not taken.
        d = k.protect ? BlendPixelOverOpaque(d, colour, op) : RefBlend32(d, colour, op);
      });
    }
    const bool done =
        RenderGradient32(target, k.useMask ? &mask : nullptr, k.rect, k.x0, k.y0, c0, 255, k.x1,
                         k.y1, c1, 255, k.ox, k.oy, k.shape, k.wrap, k.fill, k.protect, nullptr);
    ASSERT_EQ(done, !same) << Describe(k, i);
    // The whole layer is compared, so painting outside the rectangle or the mask is caught as
    // well.
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x)
        ASSERT_EQ(target.GetPixel(x, y), ref[y * k.w + x])
            << Describe(k, i) << " at " << x << "," << y << " c0 " << std::hex << c0 << " c1 "
            << c1;
  }
}

TEST(GradientPixelReference, EightBitMatchesPlainRendering) {
  refrandom::Rng rng(4802);
  const int n = refrandom::Cases(150);
  for (int i = 0; i < n; ++i) {
    const Case k = MakeCase(rng);
    std::vector<uint8_t> ref = MakeLayer<uint8_t>(
        rng, k, [&] { return static_cast<uint8_t>(rng.Int(0, 3) == 0 ? 0 : rng.Int(0, 255)); });
    const uint8_t d0 = static_cast<uint8_t>(rng.Int(0, 255)),
                  d1 = static_cast<uint8_t>(rng.Int(0, 255));
    CImageTile8 target;
    target.Resize(k.w, k.h);
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x) target.SetPixel(x, y, ref[y * k.w + x]);
    CImageTile8 mask;
    FillMask(k, mask);

    const bool same = k.x0 == k.x1 && k.y0 == k.y1;
    if (!same) {
      const Ramp ramp(k.x0, k.y0, k.x1, k.y1, k.shape, k.wrap);
      ForEachPixel(k, [&](int x, int y) {
        const int a = MaskAt(k, x, y);
        if (a == 0) return;
        const int t = ramp.At(x, y);
        uint8_t& d = ref[y * k.w + x];
        if (k.protect && d == 0) return;  // a blank pixel stays blank
        if (k.fill == 0) {
          // Two divisions, each rounding down: first the ramp's value, then its mix with the
          // layer. For d0 = 10, d1 = 200 and t = 128 the first gives 26870 / 255 = 105. Merging
          // them would shift some results by one.
          d = RefLerp8(d, (d1 * t + (255 - t) * d0) / 255, a);
        } else {
          const int op = a * (255 - t) / 255;
          if (op != 0) d = RefLerp8(d, d0, op);
        }
      });
    }
    const bool done =
        RenderGradient8(target, k.useMask ? &mask : nullptr, k.rect, k.x0, k.y0, d0, 255, k.x1,
                        k.y1, d1, 255, k.ox, k.oy, k.shape, k.wrap, k.fill, k.protect, nullptr);
    ASSERT_EQ(done, !same) << Describe(k, i);
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x)
        ASSERT_EQ(int(target.GetPixel(x, y)), int(ref[y * k.w + x]))
            << Describe(k, i) << " at " << x << "," << y << " d0 " << int(d0) << " d1 " << int(d1);
  }
}

TEST(GradientPixelReference, OneBitMatchesPlainRendering) {
  refrandom::Rng rng(4803);
  const int n = refrandom::Cases(150);
  const HashDither dither;
  for (int i = 0; i < n; ++i) {
    const Case k = MakeCase(rng);
    std::vector<uint8_t> ref =
        MakeLayer<uint8_t>(rng, k, [&] { return static_cast<uint8_t>(rng.Int(0, 1)); });
    const uint8_t d0 = static_cast<uint8_t>(rng.Int(0, 255)),
                  d1 = static_cast<uint8_t>(rng.Int(0, 255));
    CImageTile1 target;
    target.Resize(k.w, k.h);
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x) target.SetPixel(x, y, ref[y * k.w + x]);
    CImageTile8 mask;
    FillMask(k, mask);

    const bool same = k.x0 == k.x1 && k.y0 == k.y1;
    if (!same) {
      const Ramp ramp(k.x0, k.y0, k.x1, k.y1, k.shape, k.wrap);
      ForEachPixel(k, [&](int x, int y) {
        // A 1-bit pixel cannot be partly painted, so the mask is cut at 128 instead of scaling the
        // strength.
        if (MaskAt(k, x, y) < 128) return;
        const int t = ramp.At(x, y);
        uint8_t& d = ref[y * k.w + x];
        if (k.fill == 0) {
          // Here the difference is what gets truncated, toward zero: d0 = 200, d1 = 50 and t = 100
          // give 200 - 58 = 142, where the 8-bit formula would give 141. The result replaces the
          // pixel, so existing ink can be cleared.
          d = dither.IsPixelOn(x, y, d0 + (d1 - d0) * t / 255) ? 1 : 0;
        } else {
          // The old pixel is kept by the OR, so fading adds ink and does not remove any.
          d = (d | dither.IsPixelOn(x, y, d0 * (255 - t) / 255)) ? 1 : 0;
        }
      });
    }
    const bool done =
        RenderGradient1(target, k.useMask ? &mask : nullptr, k.rect, k.x0, k.y0, d0, k.x1, k.y1, d1,
                        k.ox, k.oy, k.shape, k.wrap, k.fill, CDitherRef(dither), nullptr);
    ASSERT_EQ(done, !same) << Describe(k, i);
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x)
        ASSERT_EQ(int(target.GetPixel(x, y)), int(ref[y * k.w + x]))
            << Describe(k, i) << " at " << x << "," << y << " d0 " << int(d0) << " d1 " << int(d1);
  }
}

// A short clamp ramp whose start lies more than 32768 ramp lengths from
// every layer pixel: the whole layer is past the end (or before the start).
TEST(GradientPixelReference, FarStartsSaturateTheClampRamp) {
  struct Far {
    // The last field is the ramp value expected on the whole layer: 255 past the end, 0 before the
    // start. The ramp from 100000 to 99999 runs left, towards the layer, and so gives 255.
    int x0, y0, x1, y1, t;
  } const table[] = {
      {-40000, 0, -39999, 0, 255},
      {0, -40000, 0, -39998, 255},
      {-30000, -30000, -29999, -29999, 255},
      {40000, 0, 40001, 0, 0},
      {100000, 5, 99999, 5, 255},
      {5, 100000, 5, 100001, 0},
  };
  for (const Far& f : table) {
    CImageTile32 t32;
    t32.Resize(40, 30);
    CImageTile8 t8;
    t8.Resize(40, 30);
    CImageTile1 t1;
    t1.Resize(40, 30);
    const NRECT all(0, 0, 40, 30);
    // Black to full blue, so the low byte of each pixel is the ramp value itself; the 8-bit call
    // below does the same with densities 0 to 255.
    ASSERT_TRUE(RenderGradient32(t32, nullptr, all, f.x0, f.y0, 0xFF000000u, 255, f.x1, f.y1,
                                 0xFF0000FFu, 255, 0, 0, 0, 0, 0, false, nullptr));
    ASSERT_TRUE(RenderGradient8(t8, nullptr, all, f.x0, f.y0, 0, 255, f.x1, f.y1, 255, 255, 0, 0, 0,
                                0, 0, false, nullptr));
    ASSERT_TRUE(RenderGradient1(t1, nullptr, all, f.x0, f.y0, 0, f.x1, f.y1, 255, 0, 0, 0, 0, 0,
                                CDitherRef(), nullptr));
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(int(t32.GetPixel(x, y) & 0xFF), f.t)
            << f.x0 << "," << f.y0 << " at " << x << "," << y;
        ASSERT_EQ(int(t8.GetPixel(x, y)), f.t) << f.x0 << "," << f.y0;
        // Only densities 0 and 255 occur here, so the dither pattern plays no part: the layer is
        // all blank or all ink.
        ASSERT_EQ(int(t1.GetPixel(x, y)), f.t ? 1 : 0) << f.x0 << "," << f.y0;
      }
  }
}

}  // namespace
}  // namespace gesk
