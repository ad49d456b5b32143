/*
 * Checks the painting of a repeated texture into a rectangle of a 32, 8 or 1 bit target. A call
 * takes three target pointers, of which the tests fill one, then the rectangle, an optional mask,
 * the texture with the size it is shown at, the parameters and, for the 32 and 8 bit textures, a
 * dither. Small cases with known pixels come first. Random cases then follow the 16-bit
 * fixed-point walk through the texture pixel by pixel, and the last tests compare runs under
 * different thread caps, which must agree in every bit.
 */
#include "image/TextureMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/Parallel.h"

#include "image/Bilinear.h"
#include "image/BlitClip.h"
#include "image/ColorModel.h"
#include "image/NumericHelpers.h"
#include "image/Vector2.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// A 3 x 2 texture of distinct opaque colours.
void FillTexture(CImageTile32& t) {
  t.Resize(3, 2);
  for (int y = 0; y < 2; ++y) {
    // Green carries the column and blue the row: texel (2, 1) is 0xFF008080. No two texels are
    // equal, so a wrong column or row shows at once.
    for (int x = 0; x < 3; ++x) t.SetPixel(x, y, 0xFF000000u | (x * 0x40 << 8) | (y * 0x80));
  }
}

TTextureMapParam Param() { return TTextureMapParam(); }

TEST(MapTexture32, RepeatsTheTextureFromTheTargetOrigin) {
  CImageTile32 tex, target;
  FillTexture(tex);
  target.Resize(20, 12);
  MapTexture32(&target, nullptr, nullptr, NRECT(5, 3, 8, 7), nullptr, tex, 3, 2, Param(), {});
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      // The rectangle is given as x, y, width and height, so it covers columns 5 to 12 and rows 3
      // to 9. The expected texel uses x, not x - 5: moving the rectangle uncovers another part of
      // the same pattern.
      const bool inside = x >= 5 && x < 13 && y >= 3 && y < 10;
      ASSERT_EQ(target.GetPixel(x, y), inside ? tex.GetPixel(x % 3, y % 2) : 0u) << x << "," << y;
    }
  }
}

TEST(MapTexture32, WideTargetsKeepTheirTexels) {
  // Column 39990 x 65536 no longer fits 32 bits.
  CImageTile32 tex, target;
  FillTexture(tex);
  target.Resize(40000, 1);
  MapTexture32(&target, nullptr, nullptr, NRECT(39990, 0, 10, 1), nullptr, tex, 3, 2, Param(), {});
  for (int x = 39990; x < 40000; ++x) EXPECT_EQ(target.GetPixel(x, 0), tex.GetPixel(x % 3, 0)) << x;
}

TEST(MapTexture32, OffsetsWrapBothWays) {
  CImageTile32 tex, target;
  FillTexture(tex);
  target.Resize(3, 1);
  TTextureMapParam p = Param();
  p.offsetX = -1;  // texel -1 is the last column
  MapTexture32(&target, nullptr, nullptr, NRECT(0, 0, 3, 1), nullptr, tex, 3, 2, p, {});
  EXPECT_EQ(target.GetPixel(0, 0), tex.GetPixel(2, 0));
  // -3 % 3 is 0, so a wrap that just adds the width to the remainder of a negative position would
  // read column 3, one past the end.
  p.offsetX = -3;  // minus the width is column 0
  MapTexture32(&target, nullptr, nullptr, NRECT(0, 0, 3, 1), nullptr, tex, 3, 2, p, {});
  EXPECT_EQ(target.GetPixel(0, 0), tex.GetPixel(0, 0));
  EXPECT_EQ(target.GetPixel(1, 0), tex.GetPixel(1, 0));
}

TEST(MapTexture32, MagnificationBeyondTheFixedPointStepShowsOneTexel) {
  // At scale 100000 the step 65536 / scale truncates to 0: every pixel of
  // the rectangle shows the texel at the offset.
  CImageTile32 tex, target;
  FillTexture(tex);
  target.Resize(4, 3);
  TTextureMapParam p = Param();
  p.scale = 100000;
  p.offsetX = 1;
  MapTexture32(&target, nullptr, nullptr, NRECT(0, 0, 4, 3), nullptr, tex, 3, 2, p, {});
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(target.GetPixel(x, y), tex.GetPixel(1, 0)) << x << "," << y;
  }
}

TEST(MapTexture32, QuarterTurnSwapsTheAxes) {
  CImageTile32 tex, target;
  FillTexture(tex);
  target.Resize(6, 6);
  TTextureMapParam p = Param();
  p.angle = M_PI / 2;
  MapTexture32(&target, nullptr, nullptr, NRECT(0, 0, 6, 6), nullptr, tex, 3, 2, p, {});
  // The texture position of (x, y) is (y, -x), up to the truncation of the
  // rotated steps.
  int same = 0;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      // The two expressions name both rows of the texture, so a truncated step that slips by one
      // row still counts. The column y % 3 has to be exact.
      same += target.GetPixel(x, y) == tex.GetPixel(y % 3, (2 - x % 2) % 2) ||
              target.GetPixel(x, y) == tex.GetPixel(y % 3, (3 - x % 2) % 2);
    }
  }
  EXPECT_EQ(same, 36);
}

TEST(MapTexture32, MaskAndOpacityScaleTheBlend) {
  CImageTile32 tex, target;
  tex.Resize(1, 1);
  tex.SetPixel(0, 0, kBlack);
  target.Resize(4, 1);
  CImageTile8 mask;
  mask.Resize(8, 8);
  // The mask is read at the target position plus the mask offset, so target pixel (1, 0) takes
  // mask pixel (3, 3).
  mask.SetPixel(1 + 2, 0 + 3, 255);
  mask.SetPixel(2 + 2, 0 + 3, 128);
  TTextureMapParam p = Param();
  p.maskOffsetX = 2;
  p.maskOffsetY = 3;
  p.opacity = 128;
  MapTexture32(&target, nullptr, nullptr, NRECT(0, 0, 4, 1), &mask, tex, 1, 1, p, {});
  EXPECT_EQ(target.GetPixel(0, 0), 0u);
  EXPECT_EQ(target.GetPixel(1, 0) >> 24, 128u);
  // Mask and opacity multiply: 128 * 128 / 255 is 64.25, which becomes 64. The target was empty,
  // so its alpha is the strength of the blend itself.
  EXPECT_EQ(target.GetPixel(2, 0) >> 24, 64u);
}

TEST(MapTexture32, HueShiftIsTheSameCopiedOrPerPixel) {
  const uint32_t red = 0xFFFF0000u;
  TTextureMapParam p = Param();
  p.hueShift = 120;
  // The expected colour goes through the same colour model functions, so rounding in the
  // conversion does not count as a difference.
  uint32_t want = red;
  double h, l, s;
  RgbToHls(red, h, l, s);
  HlsToRgb(h + 120, l, s, want);
  // The two sides fall on either side of the size limit, so both ways of shifting must give the
  // same colour.
  for (int side : {8, 256}) {  // 256 x 256 = 65536 pixels: shifted per pixel
    CImageTile32 tex, target;
    tex.Resize(side, side);
    tex.FillAll(red);
    EXPECT_EQ(NeedsPerPixelHueShift(tex, p), side == 256);
    target.Resize(4, 4);
    MapTexture32(&target, nullptr, nullptr, NRECT(0, 0, 4, 4), nullptr, tex, side, side, p, {});
    EXPECT_EQ(target.GetPixel(2, 2), want) << side;
    EXPECT_EQ(target.GetPixel(2, 2) & 0xFF00, 0xFF00u);  // red turned green
  }
  CImageTile32 small, work;
  small.Resize(2, 2);
  // The 2 x 2 texture is under that limit, so a shifted texture of the same size is made in work;
  // with hueShift 0 the answer is false.
  EXPECT_TRUE(PrepareHueShiftedTexture(work, small, p));
  EXPECT_EQ(work.Width(), 2);
  p.hueShift = 0;
  EXPECT_FALSE(PrepareHueShiftedTexture(work, small, p));
}

// A dither whose answer is known beforehand: on in odd columns for any grey above 0, whatever the
// row. What lands in a bit target then shows directly that the dither was asked, and with which
// column.
struct OddColumns {
  int IsPixelOn(int x, int, int grey) const { return (x & 1) && grey > 0; }
};

TEST(MapTexture32, BitTargetsAskTheDither) {
  CImageTile32 tex;
  tex.Resize(1, 1);
  tex.SetPixel(0, 0, 0xFF404040u);
  CImageTile1 bits;
  bits.Resize(4, 1);
  // Set beforehand, so that the test can tell a cleared bit from one that was never touched.
  bits.SetPixel(0, 0, 1);
  const OddColumns dither;
  MapTexture32(nullptr, nullptr, &bits, NRECT(0, 0, 4, 1), nullptr, tex, 1, 1, Param(), dither);
  EXPECT_EQ(bits.GetPixel(0, 0), 0);  // cleared where the dither says no
  EXPECT_EQ(bits.GetPixel(1, 0), 1);
}

// Nearest sampling, pixel by pixel from the walk's own arithmetic: opaque
// texels copied onto an empty target must come out unchanged wherever the
// texel falls, for any texture side (not only powers of two), textures
// with missing tiles, steps wider than the texture, and offsets whose
// positions leave the int range.
TEST(MapTexture32, NearestTexelsMatchThePerPixelWrap) {
  refrandom::Rng rng(9064);
  for (int i = 0; i < refrandom::Cases(60); ++i) {
    const int tw = rng.Chance(0.3) ? rng.Int(129, 300) : rng.Int(1, 70);
    const int th = rng.Chance(0.3) ? rng.Int(129, 300) : rng.Int(1, 70);
    CImageTile32 tex;
    tex.Resize(tw, th);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) tex.SetPixel(x, y, 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
    // Sides over 128 span at least two tiles each way, so the tile in column 1 exists in both rows
    // that can be drawn here.
    if (tw > 128 && th > 128) tex.FreeTile(1, rng.Int(0, 1));  // reads as 0
    TTextureMapParam p;
    p.offsetScale = rng.Chance(0.5) ? 1 : rng.Real(0.01, 1);
    const bool huge = rng.Chance(0.2);
    // These offsets lie close to the end of the int range, and adding the position in the
    // rectangle can carry them past it.
    p.offsetX = huge ? rng.Int(2147400000, 2147483647) : rng.Int(-500, 500);
    p.offsetY = huge ? -rng.Int(2147400000, 2147483647) : rng.Int(-500, 500);
    // A smaller offset scale would bring the huge offsets back into the ordinary range.
    if (huge) p.offsetScale = 1;
    // Scales from 0.05 to 0.3 step about 3 to 20 texels for each pixel, more than the whole side
    // of the smallest textures.
    p.scale = rng.Chance(0.2) ? rng.Real(0.05, 0.3) : rng.Real(0.3, 5);
    p.angle = rng.Chance(0.3) ? 0 : rng.Real(-M_PI, M_PI);
    const int W = rng.Int(1, 300), H = rng.Int(1, 300);
    // Each draw has a statement of its own because the order in which call arguments are evaluated
    // is not fixed; drawn inside the constructor call, the numbers could differ between compilers.
    // The rectangle may start outside the target, run past its far edges or be empty.
    const int rectX = rng.Int(-50, W);
    const int rectY = rng.Int(-50, H);
    const int w = rng.Int(0, W + 50);
    const int h = rng.Int(0, H + 50);
    const NRECT rect(rectX, rectY, w, h);
    // A shown width other than the real one stretches the texture. It is drawn only without an
    // angle, since the turned branch below has no stretch in its steps.
    const float shown = p.angle == 0 && rng.Chance(0.5) ? float(rng.Real(1, 400)) : float(tw);
    CImageTile32 target;
    target.Resize(W, H);
    MapTexture32(&target, nullptr, nullptr, rect, nullptr, tex, shown, float(th), p, {});

    int rx = rect.x, ry = rect.y, rw = rect.width, rh = rect.height;
    // The walk starts at the corner of the clipped rectangle, so the expected values need the same
    // clipping. If nothing is left, the whole target must stay 0.
    const bool any = NormalizeClipRect(W, H, rx, ry, rw, rh);
    const int64_t bx = ToFixed16(p.offsetX * p.offsetScale),
                  by = ToFixed16(p.offsetY * p.offsetScale);
    // All are texture positions with 16 fraction bits: cu, cv is the step for one pixel to the
    // right, ru, rv the step for one row down, and su, sv the position at the clipped corner. 64
    // bits are needed, as an offset near 2^31 takes about 47.
    int64_t cu, cv, ru, rv, su, sv;
    if (p.angle != 0) {
      Vector2d u(1 / p.scale, 0);
      u.Rotate(-p.angle);
      cu = ToFixed16(u.x), cv = ToFixed16(u.y), ru = ToFixed16(-u.y), rv = ToFixed16(u.x);
      // In the turned case the start is worked out in floating point and converted once, not built
      // from the converted steps. Dividing bx by 65536 brings the offset back to texels first.
      su = ToFixed16((rx * u.x + ry * -u.y) + bx / 65536.0);
      sv = ToFixed16((rx * u.y + ry * u.x) + by / 65536.0);
    } else {
      // Without an angle the start is a multiple of the converted step, and the order matters. At
      // scale 3 the step is 21845, so column 100 starts at 2184500, while converting 100 / 3
      // directly would give 2184533.
      cu = ToFixed16(1 / p.scale * (tw / double(shown))), rv = ToFixed16(1 / p.scale);
      cv = ru = 0, su = cu * rx + bx, sv = rv * ry + by;
    }
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint32_t want = 0;
        if (any && x >= rx && x < rx + rw && y >= ry && y < ry + rh) {
          const int64_t fx = su + (y - ry) * ru + (x - rx) * cu;
          const int64_t fy = sv + (y - ry) * rv + (x - rx) * cv;
          // The cast keeps the low 32 bits of a position outside the int range. For a side that is
          // not a power of two this changes the remainder, so the mapping has to make the same cut
          // before it wraps.
          want = tex.GetPixel(PositiveMod(static_cast<int>(fx >> 16), tw),
                              PositiveMod(static_cast<int>(fy >> 16), th));
        }
        ASSERT_EQ(target.GetPixel(x, y), want)
            << "case " << i << " at " << x << "," << y << " texture " << tw << "x" << th;
      }
  }
}

// Opaque texels at full strength over targets of every kind of alpha: the
// pixel is what the image's own blend makes of it, with and without alpha
// protection.
TEST(MapTexture32, OpaqueTexelsBlendAsTheImageDoes) {
  // Alphas at and next to both ends and around the middle, with an empty pixel once black and once
  // white to show whether its hidden colour leaks into the result.
  const uint32_t targets[] = {0x00000000u, 0x00FFFFFFu, 0x01804020u, 0x7F102030u,
                              0x80FFFFFFu, 0xFE000000u, 0xFF123456u};
  // The last texel is only half opaque, so the partial blend is compared next to the opaque one.
  const uint32_t texels[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF89ABCDu, 0x80FF0000u};
  for (const bool protect : {false, true})
    for (const int opacity : {255, 254}) {
      CImageTile32 tex;
      tex.Resize(4, 1);
      for (int x = 0; x < 4; ++x) tex.SetPixel(x, 0, texels[x]);
      CImageTile32 target;
      target.Resize(28, 1);
      CImage32 want(28, 1);
      // 7 targets times 4 texels fill the 28 columns: x / 4 picks the target and x % 4 the texel.
      // Column 9 is target 2 under texel 1.
      for (int x = 0; x < 28; ++x) {
        target.SetPixel(x, 0, targets[x / 4]);
        want.SetPixel(x, 0, targets[x / 4]);
        // The protected blend has its own function on the image side; it has to be chosen the same
        // way as p.protectAlpha below.
        if (protect)
          want.BlendPixelOverOpaque(x, 0, texels[x % 4], opacity);
        else
          want.BlendPixel(x, 0, texels[x % 4], opacity);
      }
      TTextureMapParam p;
      p.protectAlpha = protect;
      p.opacity = opacity;
      MapTexture32(&target, nullptr, nullptr, NRECT(0, 0, 28, 1), nullptr, tex, 4, 1, p, {});
      for (int x = 0; x < 28; ++x)
        EXPECT_EQ(target.GetPixel(x, 0), want.GetPixel(x, 0))
            << std::hex << targets[x / 4] << " under " << texels[x % 4] << " protect " << protect
            << " opacity " << std::dec << opacity;
    }
}

TEST(MapTexture8, DensityPaintsBlackByValue) {
  CImageTile8 tex;
  tex.Resize(2, 1);
  // Column 0 of the texture stays at 0, so even target columns are left as they are and odd ones
  // are painted in full.
  tex.SetPixel(1, 0, 255);
  CImageTile32 target;
  target.Resize(4, 1);
  target.SetPixel(2, 0, 0xFF808080u);
  MapTexture8(&target, nullptr, nullptr, NRECT(0, 0, 4, 1), nullptr, tex, 2, 1, Param(), {});
  EXPECT_EQ(target.GetPixel(0, 0), 0u);           // value 0: unchanged
  EXPECT_EQ(target.GetPixel(2, 0), 0xFF808080u);  // unchanged
  EXPECT_EQ(target.GetPixel(1, 0), kBlack);
  EXPECT_EQ(target.GetPixel(3, 0), kBlack);
}

TEST(MapTexture8, BinarizeGivesWholeValues) {
  CImageTile8 tex, target;
  tex.Resize(3, 1);
  tex.SetPixel(0, 0, 100);
  tex.SetPixel(1, 0, 200);
  target.Resize(3, 1);
  TTextureMapParam p = Param();
  // The values 100 and 200 must fall on different sides of the threshold and come out as 0 and
  // 255, with nothing in between.
  p.binarize = true;
  MapTexture8(nullptr, &target, nullptr, NRECT(0, 0, 3, 1), nullptr, tex, 3, 1, p, {});
  EXPECT_EQ(target.GetPixel(0, 0), 0);
  EXPECT_EQ(target.GetPixel(1, 0), 255);
}

TEST(MapTexture1, SmoothWithoutAngleSamplesNearest) {
  CImageTile1 tex;
  tex.Resize(2, 2);
  tex.SetPixel(0, 0, 1);
  tex.SetPixel(1, 1, 1);
  CImageTile32 target;
  target.Resize(4, 4);
  TTextureMapParam p = Param();
  p.smooth = true;
  p.scale = 2;  // two target pixels per texel: smoothing would blur them
  MapTexture1(&target, nullptr, nullptr, NRECT(0, 0, 4, 4), nullptr, tex, 2, 2, p);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Each texel covers a block of 2 x 2 pixels, so the set diagonal makes a chequerboard of
      // such blocks with hard edges.
      const bool on = (x / 2) % 2 == (y / 2) % 2;
      ASSERT_EQ(target.GetPixel(x, y), on ? kBlack : 0u) << x << "," << y;
    }
  }
  // The call works on the caller's own parameters. For a 32-bit target without an angle smoothing
  // has no effect, yet the flag stays set; the bit target below clears it.
  EXPECT_TRUE(p.smooth);
  CImageTile1 bits;
  bits.Resize(2, 2);
  p.scale = 1;
  MapTexture1(nullptr, nullptr, &bits, NRECT(0, 0, 2, 2), nullptr, tex, 2, 2, p);
  EXPECT_FALSE(p.smooth);  // bit targets are never smoothed
  EXPECT_EQ(bits.GetPixel(1, 1), 1);
  EXPECT_EQ(bits.GetPixel(0, 1), 0);
}

TEST(SampleTextureBilinear, WeightsAndWrap) {
  CImageTile8 flat;
  flat.Resize(3, 3);
  flat.FillAll(77);
  uint8_t v;
  // Positions have 16 fraction bits: this is column 1.5, row -0.4375. On a flat texture the result
  // must be the flat value, whichever texels are mixed.
  SampleTextureBilinear8(flat, 0x18000, -0x7000, v);
  EXPECT_EQ(v, 77);  // the weights sum to 255
  CImageTile32 clear;
  clear.Resize(2, 2);
  // Starts at a value other than 0, so the check sees that the sampler writes its result even when
  // there is nothing to show.
  uint32_t c = 1;
  SampleTextureBilinear32(clear, 0x8000, 0x8000, c);
  EXPECT_EQ(c, 0u);
  clear.SetPixel(1, 1, 0xFF102030u);  // reached from x = -1, y = -1 by wrapping
  SampleTextureBilinear32(clear, -0x8000, -0x8000, c);
  // The three other texels are empty and must not darken the colour; they lower only the alpha.
  EXPECT_EQ(c & 0xFFFFFF, 0x102030u);
  // At half a texel each way the weight is about a quarter: 127 * 127 / 255 is 63.25, cut to 63.
  EXPECT_EQ(c >> 24, 63u);
  CImageTile1 bits;
  bits.Resize(2, 1);
  bits.SetPixel(1, 0, 1);
  SampleTextureBilinear1(bits, 0x8000, 0, v);
  EXPECT_EQ(v, 128);  // w10 at ax = 128, ay = 0
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// Every depth of target, turned and smoothed or not, through a mask, over
// a rect that starts and ends inside tile rows: one thread and all of them
// give the same pixels, and the row-by-row walk with a progress callback
// (always on one thread) gives them too.
TEST(MapTextureThreads, OneThreadAndManyGiveTheSameBits) {
  CImageTile32 tex32;
  tex32.Resize(37, 23);
  CImageTile8 tex8, mask;
  tex8.Resize(37, 23);
  CImageTile1 tex1;
  tex1.Resize(37, 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      // Unsigned arithmetic wraps without undefined behaviour, so this scatters the values in the
      // same way on each run without a generator.
      const uint32_t h = uint32_t(x * 2654435761u ^ y * 40503u);
      // The top bit puts the alpha at 128 or more, so each texel leaves a visible mark where the
      // mask lets it through.
      tex32.SetPixel(x, y, h | 0x80000000u);
      tex8.SetPixel(x, y, uint8_t(h >> 8));
      tex1.SetPixel(x, y, (h >> 3) & 1);
    }
  mask.Resize(300, 700);
  // Only every third row of the mask is filled; the rows between stay 0 and must leave the target
  // untouched.
  for (int y = 0; y < 700; y += 3)
    for (int x = 0; x < 300; ++x) mask.SetPixel(x, y, uint8_t(x + y));
  for (bool turned : {false, true}) {
    for (int kind : {32, 8, 1}) {
      std::vector<uint32_t> results[3];
      for (int run = 0; run < 3; ++run) {
        // Run 1 is held to one thread, and 0 lifts the cap for the other two. Run 2 differs from
        // run 0 only by its progress callback.
        SetThreadCap(run == 1 ? 1 : 0);
        TTextureMapParam p;
        p.scale = 0.7;
        p.angle = turned ? 0.4 : 0;
        p.smooth = turned;
        p.offsetX = 5;
        p.maskOffsetY = -2;
        // The callback answers 1 each time, and the mapping has to run to its end with that
        // answer, since the whole result is compared.
        if (run == 2) p.progress = [](TProgressInfo) { return int32_t(1); };
        CImageTile32 t32;
        CImageTile8 t8;
        t32.Resize(300, 700);
        t8.Resize(300, 700);
        const NRECT rect(7, 60, 280, 600);
        if (kind == 32) MapTexture32(&t32, nullptr, nullptr, rect, &mask, tex32, 37, 23, p, {});
        if (kind == 8) MapTexture8(nullptr, &t8, nullptr, rect, &mask, tex8, 37, 23, p, {});
        // The 1-bit texture is also painted into the 8-bit target, which is why everything but
        // kind 32 is read back from t8.
        if (kind == 1) MapTexture1(nullptr, &t8, nullptr, rect, &mask, tex1, 37, 23, p);
        // The whole target is read, not just the rectangle, so a thread that wrote outside its
        // share would be noticed.
        for (int y = 0; y < 700; ++y)
          for (int x = 0; x < 300; ++x)
            results[run].push_back(kind == 32 ? t32.GetPixel(x, y) : t8.GetPixel(x, y));
      }
      SetThreadCap(0);
      EXPECT_EQ(results[0], results[1]) << kind << " turned " << turned;
      EXPECT_EQ(results[0], results[2]) << kind << " turned " << turned;
    }
  }
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// One tile image of each depth, all of one size.
struct ThreePlanes {
  // Sizes all three planes at once, so a test can pick the depth later by passing one of them on.
  ThreePlanes(int w, int h) {
    t32.Resize(w, h);
    t8.Resize(w, h);
    t1.Resize(w, h);
  }
  CImageTile32 t32;
  CImageTile8 t8;
  CImageTile1 t1;
};

// Random textures, targets, rectangles, masks and placements: one thread
// and every thread leave the same pixels in every target depth.
TEST(MapTextureThreads, RandomPlacementsGiveTheSameBitsOnAnyThreadCount) {
  refrandom::Rng rng(6417);
  for (int i = 0; i < refrandom::Cases(40); ++i) {
    const int tw = rng.Chance(0.2) ? rng.Int(260, 300) : rng.Int(1, 90);
    const int th = rng.Chance(0.2) ? rng.Int(260, 300) : rng.Int(1, 90);
    // The array literal is an extension that GCC and Clang accept in C++. Texture and target depth
    // are drawn apart, so all nine pairs can come up.
    const int textureKind = (int[]){32, 8, 1}[rng.Int(0, 2)];
    const int targetKind = (int[]){32, 8, 1}[rng.Int(0, 2)];
    ThreePlanes tex(tw, th);
    CImageTile32& tex32 = tex.t32;
    CImageTile8& tex8 = tex.t8;
    CImageTile1& tex1 = tex.t1;
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        // A fifth of the texels are fully transparent. For the others a 31-bit draw is doubled
        // plus 1, which reaches the whole 32-bit range, and so any alpha, although Int only
        // returns an int.
        tex32.SetPixel(x, y, rng.Chance(0.2) ? 0u : uint32_t(rng.Int(0, 0x7FFFFFFF)) * 2 + 1);
        tex8.SetPixel(x, y, uint8_t(rng.Int(0, 255)));
        tex1.SetPixel(x, y, uint8_t(rng.Int(0, 1)));
      }
    const int W = rng.Int(1, 520), H = rng.Int(1, 560);
    CImageTile8 mask;
    const bool masked = rng.Chance(0.5);
    if (masked) {
      // The mask is 40 larger than the target each way, while its offset reaches 20 to either
      // side, so it can be read before its first column or row as well.
      mask.Resize(W + 40, H + 40);
      // Up to four blocks of one value each, later ones over earlier ones, with 0 around them. A
      // block may be empty when both ends are drawn equal.
      for (int k = rng.Int(1, 4); k > 0; --k) {
        const int x0 = rng.Int(0, W), y0 = rng.Int(0, H);
        const int x1 = rng.Int(x0, W + 40), y1 = rng.Int(y0, H + 40);
        const uint8_t v = uint8_t(rng.Int(1, 255));
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) mask.SetPixel(x, y, v);
      }
    }
    TTextureMapParam p;
    p.opacity = rng.Chance(0.5) ? 255 : rng.Int(0, 255);
    p.hueShift = rng.Chance(0.7) ? 0 : rng.Int(-360, 360);
    p.offsetScale = rng.Chance(0.5) ? 1 : rng.Real(0.01, 1);
    p.maskOffsetX = rng.Int(-20, 20);
    p.maskOffsetY = rng.Int(-20, 20);
    p.offsetX = rng.Int(-500, 500);
    p.offsetY = rng.Int(-500, 500);
    p.scale = rng.Chance(0.3) ? 1 : rng.Real(0.05, 5);
    p.angle = rng.Chance(0.5) ? 0 : rng.Real(-M_PI, M_PI);
    p.smooth = rng.Chance(0.5);
    p.protectAlpha = rng.Chance(0.3);
    p.binarize = rng.Chance(0.2);
    const int rectX = rng.Int(-150, W);
    const int rectY = rng.Int(-150, H);
    const int w = rng.Int(0, W + 150);
    const int h = rng.Int(0, H + 150);
    const NRECT rect(rectX, rectY, w, h);
    // Here both sides may be stretched even when the texture is turned, because the runs are
    // compared with each other and not with a separate calculation.
    const float shownW = rng.Chance(0.5) ? float(tw) : float(rng.Real(1, 400));
    const float shownH = rng.Chance(0.5) ? float(th) : float(rng.Real(1, 400));
    const uint32_t seed = uint32_t(rng.Int(0, 1 << 30));
    std::vector<uint32_t> results[2];
    for (int run = 0; run < 2; ++run) {
      SetThreadCap(run == 0 ? 1 : 0);
      // Both runs fill their target from the same seed, so they start from equal pixels and any
      // difference comes from the mapping.
      refrandom::Rng fill(seed);
      ThreePlanes target(W, H);
      CImageTile32& t32 = target.t32;
      CImageTile8& t8 = target.t8;
      CImageTile1& t1 = target.t1;
      // The random step leaves gaps of empty rows between the filled ones, so blending meets both
      // kinds of target.
      for (int y = 0; y < H; y += fill.Int(1, 40))
        for (int x = 0; x < W; ++x) {
          t32.SetPixel(x, y, uint32_t(fill.Int(0, 0x7FFFFFFF)) * 2);
          t8.SetPixel(x, y, uint8_t(fill.Int(0, 255)));
          t1.SetPixel(x, y, uint8_t(fill.Int(0, 1)));
        }
      // Exactly one of the three pointers is set, the one for the drawn target depth.
      CImageTile32* g32 = targetKind == 32 ? &t32 : nullptr;
      CImageTile8* g8 = targetKind == 8 ? &t8 : nullptr;
      CImageTile1* g1 = targetKind == 1 ? &t1 : nullptr;
      // Each run gets its own copy: MapTexture1 may clear the smooth flag in the parameters it is
      // handed, and the second run would then start from other settings.
      TTextureMapParam q = p;
      const CImageTile8* m = masked ? &mask : nullptr;
      if (textureKind == 32) MapTexture32(g32, g8, g1, rect, m, tex32, shownW, shownH, q, {});
      if (textureKind == 8) MapTexture8(g32, g8, g1, rect, m, tex8, shownW, shownH, q, {});
      if (textureKind == 1) MapTexture1(g32, g8, g1, rect, m, tex1, shownW, shownH, q);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          results[run].push_back(targetKind == 32  ? t32.GetPixel(x, y)
                                 : targetKind == 8 ? t8.GetPixel(x, y)
                                                   : t1.GetPixel(x, y));
    }
    SetThreadCap(0);
    ASSERT_EQ(results[0], results[1]) << "case " << i << " texture " << textureKind << " target "
                                      << targetKind << " " << W << "x" << H;
  }
}

}  // namespace
}  // namespace gesk
