// The pattern paste against a plain, slow restatement of its rules: the
// small conversions of the dialog, the repetition of the pattern into its
// tiles, the dialog's picture, and the pasted pixels (level of the pattern,
// placement record and the texture mapping done one pixel at a time).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "document/MangaSelect.h"
#include "image/BlendMath.h"
#include "image/ColorModel.h"
#include "image/PixelValue.h"
#include "input/PatternPaste.h"
#include "support/FakeEditHost.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"

namespace gesk {
namespace {

using refrandom::Rng;
using testing_ops::FakeEditHost;

// ---- the plain rules ------------------------------------------------------

double RefRound(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// Turns a density in percent into an opacity of 0 to 255, with halves going away from zero: 50
// gives 127.5 and so 128, 100 gives 255.
int RefOpacity(double density) { return int(RefRound(density * 255 * 0.01)); }

// Picks the reduced copy to sample for a zoom z and puts that copy's scale in s. The result keeps
// s / 2 < z <= s for every zoom up to 1: 0.3 gives level 1 with s = 0.5, and exactly 0.5 also
// gives level 1 because the comparison is strict.
int RefLevel(double z, double& s) {
  if (z > 0.5) {
    // Zooms above 1 also stay on level 0, since there is no copy larger than the pattern itself.
    s = 1;
    return 0;
  }
  for (int i = 1; i <= 6; ++i)
    if (z > std::pow(0.5, i + 1)) {
      // The bound is the next smaller scale. For 0.05 the bounds 0.25, 0.125 and 0.0625 fail and
      // 0.03125 holds, so the level is 4 and s is 0.0625.
      s = std::pow(0.5, i);
      return i;
    }
  // At 1/128 or below no level fits, and s keeps whatever the caller put there.
  return -1;
}

// How many times the pattern is repeated each way in its tiles.
int RefRepeat(int w, int h) {
  // Both sides must reach 128 for a single copy. A long thin pattern such as 128 x 10 fails this
  // test and both tests below, so it ends at 4 repeats.
  if (w >= 128 && h >= 128) return 1;
  // These two tests also need both sides to be small: 31 x 31 is repeated 16 times each way, 32 x
  // 31 only 8 times, and 64 x 31 falls through to 4.
  if (w < 32 && h < 32) return 16;
  if (w < 64 && h < 64) return 8;
  return 4;
}

// Brings any texture coordinate into 0 to n - 1. The C++ remainder takes the sign of the dividend,
// so -1 % 8 is -1 and needs n added to become 7. n must not be zero.
int Wrap(int64_t v, int n) {
  const int64_t r = v % n;
  return int(r < 0 ? r + n : r);
}

// Multiplies a mask value by a factor of 0 to 255. A factor of 255 returns m untouched, so full
// opacity cannot change it through the rounding of div255.
int Scale(int m, int f) { return f == 255 ? m : div255(m * f); }

// Bilinear weights of a 16.16 position.
void Weights(int64_t fx, int64_t fy, int w[4]) {
  // Only the upper eight bits of each 16-bit fraction are used, so positions closer than 1/256 of
  // a texel can give the same weights.
  const int ax = int((fx >> 8) & 255), ay = int((fy >> 8) & 255);
  w[0] = ((256 - ax) * (255 - ay)) >> 8;
  w[1] = ((ax + 1) * (255 - ay)) >> 8;
  w[2] = ((256 - ax) * ay) >> 8;
  // The last weight takes the remainder, so the four add up to exactly 255 in spite of the shifts.
  // With ax = ay = 128 the first three are 63, 63 and 64, which leaves 65. On a whole texel they
  // are 255, 0, 0, 0 and the texel comes through unchanged.
  w[3] = 255 - w[0] - w[1] - w[2];
}

// Blends four neighbouring texels with their colours weighted by alpha, so a clear texel adds no
// colour. Halfway between an opaque red and a clear texel in one row the weights are 127 and 128:
// the alpha becomes 127 while red stays 255.
uint32_t Bilinear32(const CImageTile32& t, int64_t fx, int64_t fy) {
  int w[4];
  Weights(fx, fy, w);
  const int64_t x0 = fx >> 16, y0 = fy >> 16;
  uint32_t c[4];
  // Bit 0 of i steps to the right and bit 1 steps down, the same order as the weights. Each
  // neighbour is wrapped on its own, so the last column blends with the first and the tiles join
  // without a seam.
  for (int i = 0; i < 4; ++i)
    c[i] = t.GetPixel(Wrap(x0 + (i & 1), t.Width()), Wrap(y0 + (i >> 1), t.Height()));
  int64_t ci[4], sum = 0;
  for (int i = 0; i < 4; ++i) sum += ci[i] = int64_t(AlphaOf(c[i])) * w[i];
  // Four clear texels leave nothing to divide by below, so the result is fully transparent.
  if (sum == 0) return 0;
  int64_t b = 0, g = 0, r = 0;
  for (int i = 0; i < 4; ++i) {
    b += ci[i] * BlueOf(c[i]);
    g += ci[i] * GreenOf(c[i]);
    r += ci[i] * RedOf(c[i]);
  }
  // Alpha is divided by the total weight of 255, but the colours by the weighted alpha sum. All
  // divisions cut off the fraction, and a rounded division here would give other pixels.
  return uint32_t(sum / 255) << 24 | uint32_t(r / sum) << 16 | uint32_t(g / sum) << 8 |
         uint32_t(b / sum);
}

// The same neighbours and weights for a single channel. No alpha weighting is needed, and four
// equal texels give their own value back because the weights add up to 255.
int Bilinear8(const CImageTile8& t, int64_t fx, int64_t fy) {
  int w[4];
  Weights(fx, fy, w);
  const int64_t x0 = fx >> 16, y0 = fy >> 16;
  int sum = 0;
  for (int i = 0; i < 4; ++i)
    sum += t.GetPixel(Wrap(x0 + (i & 1), t.Width()), Wrap(y0 + (i >> 1), t.Height())) * w[i];
  return sum / 255;
}

// Turns the hue by a number of degrees and keeps lightness and saturation. Greys have no hue and
// come back as they are.
uint32_t HueShifted(uint32_t c, double shift) {
  double h = 0, l = 0, s = 0;
  RgbToHls(c, h, l, s);
  if (h < 0) return c;  // grey
  uint32_t out = c;
  // The remainder keeps the sign of its first operand, so a negative sum needs 360 added in the
  // call below. A hue of 350 shifted by 20 becomes 10.
  h = std::fmod(h + shift, 360.0);
  HlsToRgb(h < 0 ? h + 360 : h, l, s, out);
  return out;
}

// One texture of any of the three depths. The pointers are borrowed, and one of them must be set
// before Width or Height is called, because the last branch reads t1 without a check.
struct RefTexture {
  const CImageTile32* t32 = nullptr;
  const CImageTile8* t8 = nullptr;
  const CImageTile1* t1 = nullptr;
  int Width() const { return t32 ? t32->Width() : t8 ? t8->Width() : t1->Width(); }
  int Height() const { return t32 ? t32->Height() : t8 ? t8->Height() : t1->Height(); }
};

// The texture mapping of one texture into the current layer of the host,
// one pixel at a time, as the paste asks for it: the work rectangle is the
// selection's tiles or the canvas, in layer space.
void RefMap(FakeEditHost& host, RefTexture tex, const TTextureMapParam& p) {
  // Small colour textures are hue-shifted once, texel by texel.
  CImageTile32 shifted;
  // Stays 0 when the hue was already applied to the texels, so a shift is never applied twice.
  double perPixelHue = 0;
  if (tex.t32 && p.hueShift != 0) {
    // The product is taken in 64 bits. A 255 x 257 texture has 65535 texels and is still shifted
    // ahead, while 256 x 256 is one texel too many.
    if (int64_t(tex.t32->Width()) * tex.t32->Height() <= 65535) {
      shifted.Resize(tex.t32->Width(), tex.t32->Height());
      for (int y = 0; y < shifted.Height(); ++y)
        for (int x = 0; x < shifted.Width(); ++x)
          shifted.SetPixel(x, y, HueShifted(tex.t32->GetPixel(x, y), p.hueShift));
      // The texture was passed by value, so only this function sees the shifted copy, which lives
      // until it returns. The caller's pattern is not touched.
      tex.t32 = &shifted;
    } else {
      // Here the shift comes after sampling. With smoothing on, shifting a blended colour and
      // blending shifted colours can differ, so the two ways are not interchangeable.
      perPixelHue = p.hueShift;
    }
  }
  CMangaLayer& layer = host.Layer();
  const int ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
  // The mask lies in canvas coordinates while the layer's pixels lie in its own. The offsets read
  // above convert between the two.
  const CImageTile8& maskTiles = host.engine.GetCurrentSelection()->GetMask();
  NRECT rect = maskTiles.GetTileBounds();
  // Without mask tiles there is no selection, and every pixel below counts as fully selected.
  const bool useMask = !rect.IsEmpty();
  if (!useMask) rect = NRECT(0, 0, host.engine.GetWidth(), host.engine.GetHeight());
  // Moves the rectangle into layer space. With a layer offset of -37, canvas column 0 is layer
  // column 37.
  rect.x -= ox;
  rect.y -= oy;
  // Only the layer's own pixels are walked; the walk starts at the first of
  // them.
  const int lw = layer.GetWidth(), lh = layer.GetHeight();
  // The clipping has to come before the start position is worked out below, because the rotated
  // walk counts its steps from the corner of the clipped rectangle.
  const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.width, lw), y1 = std::min(rect.y + rect.height, lh);
  // A layer that lies wholly outside the work rectangle receives nothing.
  if (x1 <= x0 || y1 <= y0) return;
  rect = NRECT(x0, y0, x1 - x0, y1 - y0);
  const int tw = tex.Width(), th = tex.Height();
  // A smoothed colour or density texture takes the stepping path even at angle 0. Ink textures
  // take it only when turned, and they are never smoothed.
  const bool rotating = tex.t1 ? p.angle != 0 : (p.angle != 0 || p.smooth);
  const bool smooth = p.smooth && !tex.t1;
  // Positions are 16.16 fixed point. The casts cut towards zero, and that loss is part of the
  // expected result, so it must not be replaced by rounding.
  const int64_t baseX = int64_t(p.offsetX * p.offsetScale * 65536);
  const int64_t baseY = int64_t(p.offsetY * p.offsetScale * 65536);
  // The step is the distance in the texture for one layer pixel. At scale 2 it is 32768, so each
  // texel covers two pixels; at 0.75 it is 87381, with the third of a unit cut off.
  const int64_t stepX = int64_t(65536 / p.scale * (double(tw) / float(tw)));
  const int64_t stepY = int64_t(65536 / p.scale * (double(th) / float(th)));
  const double inv = 1 / p.scale;
  // One layer pixel to the right moves by (ux, uy) in the texture, and one pixel down by the same
  // vector turned a quarter. The angle is negated because the walk goes from the layer back to the
  // texture.
  const double ux = inv * std::cos(-p.angle), uy = inv * std::sin(-p.angle);
  const double vx = -uy, vy = ux;
  // The steps are cut to integers before they are multiplied, so the small error grows with the
  // distance from the corner. Working out each position afresh in floating point would pick other
  // texels far from the start.
  const int64_t colX = int64_t(65536 * ux), colY = int64_t(65536 * uy);
  const int64_t rowX = int64_t(65536 * vx), rowY = int64_t(65536 * vy);
  // The start is summed in floating point and cut once, unlike the steps. It covers the corner's
  // own layer position, so the pattern stays fixed to the layer however the rectangle was clipped.
  const int64_t startX = int64_t(65536 * (rect.x * ux + rect.y * vx) + baseX);
  const int64_t startY = int64_t(65536 * (rect.x * uy + rect.y * vy) + baseY);
  const CDitherRef dither(host.system.GetDither());
  const bool protect = layer.IsProtectAlpha();
  for (int y = rect.y; y < rect.y + rect.height; ++y)
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      // Adding the offset goes back from layer to canvas coordinates for the mask.
      const int m = useMask ? maskTiles.GetPixel(x + ox, y + oy) : 255;
      if (m == 0) continue;
      int64_t fx, fy;
      // The turned path counts from the rectangle's corner, while the straight one multiplies by
      // the layer coordinate itself. The two cut fractions at different points, so they are kept
      // apart.
      if (rotating) {
        fx = startX + (y - rect.y) * rowX + (x - rect.x) * colX;
        fy = startY + (y - rect.y) * rowY + (x - rect.x) * colY;
      } else {
        fx = stepX * x + baseX;
        fy = stepY * y + baseY;
      }
      // The shift rounds down for negative positions as well: anything just left of 0 becomes -1,
      // and Wrap then takes the last texel.
      const int64_t nx = fx >> 16, ny = fy >> 16;  // floor
      const int tx = Wrap(nx, tw), ty = Wrap(ny, th);
      switch (layer.GetType()) {
        // On a colour layer the pattern's colour is blended in; density and ink patterns count as
        // black of varying strength.
        case kLayer32: {
          CImageTile32& dst = layer.GetTile32();
          uint32_t c;
          int mm;
          if (tex.t32) {
            c = smooth ? Bilinear32(*tex.t32, fx, fy) : tex.t32->GetPixel(tx, ty);
            if (perPixelHue != 0) c = HueShifted(c, perPixelHue);
            // mm holds only the mask and the opacity here. The texel's own alpha stays in c and
            // reaches the blend with it.
            mm = p.opacity != 255 ? div255(m * p.opacity) : m;
          } else if (tex.t8) {
            const int t = smooth ? Bilinear8(*tex.t8, fx, fy) : tex.t8->GetPixel(tx, ty);
            c = 0xFF000000u;
            // The density scales the strength of the black, so a texel of 0 leaves the layer as it
            // was.
            mm = Scale(Scale(m, p.opacity), t);
          } else {
            if (!tex.t1->GetPixel(tx, ty)) continue;
            c = 0xFF000000u;
            mm = Scale(m, p.opacity);
          }
          if (mm == 0) continue;
          // Protected alpha picks the blend that treats the destination as opaque.
          if (protect)
            dst.BlendPixelOverOpaque(x, y, c, uint8_t(mm));
          else
            dst.BlendPixel(x, y, c, uint8_t(mm));
          break;
        }
        // On a grey layer 255 is full ink, so colours are turned from brightness into darkness:
        // white blends towards 0 and black towards 255.
        case kLayer8: {
          CImageTile8& dst = layer.GetTile8();
          if (tex.t32) {
            uint32_t c = smooth ? Bilinear32(*tex.t32, fx, fy) : tex.t32->GetPixel(tx, ty);
            if (perPixelHue != 0) c = HueShifted(c, perPixelHue);
            // A light but opaque texel still blends with full strength and so lightens the layer.
            // The texel's alpha is moved into the strength because the layer has no alpha in its
            // pixel.
            dst.BlendPixel(x, y, uint8_t(255 - LumaOfPixel(c)),
                           uint8_t(Scale(Scale(m, AlphaOf(c)), p.opacity)));
          } else if (tex.t8) {
            const int t = smooth ? Bilinear8(*tex.t8, fx, fy) : tex.t8->GetPixel(tx, ty);
            // Density always pulls towards 255, and the texel only sets how strongly. This pattern
            // can therefore darken the layer but never lighten it.
            dst.BlendPixel(x, y, 255, uint8_t(Scale(Scale(m, t), p.opacity)));
          } else if (tex.t1->GetPixel(tx, ty)) {
            dst.BlendPixel(x, y, 255, uint8_t(Scale(m, p.opacity)));
          }
          break;
        }
        // An ink layer cannot hold partial coverage, so strength becomes a decision of on or off
        // for each pixel.
        default: {
          CImageTile1& dst = layer.GetTile1();
          if (tex.t32) {
            uint32_t c = smooth ? Bilinear32(*tex.t32, fx, fy) : tex.t32->GetPixel(tx, ty);
            if (perPixelHue != 0) c = HueShifted(c, perPixelHue);
            // Coverage of 128 or more replaces the pixel, and the dither then picks 1 or 0 from
            // the darkness. Light colours can clear ink that was there; weaker coverage leaves the
            // pixel alone.
            if (Scale(Scale(m, AlphaOf(c)), p.opacity) >= 128)
              dst.SetPixel(x, y, dither.IsPixelOn(x, y, 255 - LumaOfPixel(c)) ? 1 : 0);
          } else if (tex.t8) {
            const int t = smooth ? Bilinear8(*tex.t8, fx, fy) : tex.t8->GetPixel(tx, ty);
            // The dither decides on the combined strength, and pixels are only ever set. Where it
            // says off, the old ink stays.
            if (dither.IsPixelOn(x, y, Scale(Scale(m, t), p.opacity))) dst.SetPixel(x, y, 1);
          } else if (m >= 128 && tex.t1->GetPixel(tx, ty)) {
            // Ink on ink needs only a mask of at least 128 and a set texel. The opacity plays no
            // part in this branch.
            dst.SetPixel(x, y, 1);
          }
          break;
        }
      }
    }
}

// ---- random inputs --------------------------------------------------------

uint32_t RandomColour(Rng& rng) {
  // A quarter of the colours are fully clear, a quarter opaque, and the rest have a random alpha,
  // so both ends of the alpha range come up often.
  switch (rng.Int(0, 3)) {
    case 0:
      return 0;
    case 1:
      return 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF));
    default: {
      // The two draws are separate statements because C++ does not fix the order in which the
      // operands of | are evaluated. In one expression, the same seed could give other colours
      // with another compiler.
      const uint32_t first = uint32_t(rng.Int(0, 255)) << 24;
      const uint32_t second = uint32_t(rng.Int(0, 0xFFFFFF));
      return first | second;
    }
  }
}

// A pattern of the kind with random pixels, its tiles and levels made.
void RandomPattern(Rng& rng, TPastePattern& p, int kind, int w, int h) {
  // The pattern comes back through p because the ASSERT macros of GoogleTest need a function that
  // returns void.
  p.kind = kind;
  if (kind == 32) {
    p.image32.Resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p.image32.SetPixel(x, y, RandomColour(rng));
  } else if (kind == 8) {
    p.image8.Resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p.image8.SetPixel(x, y, uint8_t(rng.Int(0, 255)));
  } else {
    p.image1.Resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p.image1.SetBit(x, y, rng.Int(0, 1));
  }
  // The tiles are made from the image filled in above, so this has to follow the pixel loops.
  ASSERT_TRUE(p.PrepareTiles(kind));
  p.KeepOnly(kind);
}

// Gives the image's pixel as one common type for all three depths, so it can be compared directly
// with TilePixel.
uint32_t ImagePixel(const TPastePattern& p, int x, int y) {
  if (p.kind == 32) return p.image32.GetPixel(x, y);
  if (p.kind == 8) return p.image8.GetPixel(x, y);
  return uint32_t(p.image1.GetBit(x, y));
}

// The counterpart of ImagePixel for the repeated tiles.
uint32_t TilePixel(const TPastePattern& p, int x, int y) {
  if (p.kind == 32) return p.tiles32.GetPixel(x, y);
  if (p.kind == 8) return p.tiles8.GetPixel(x, y);
  return uint32_t(p.tiles1.GetPixel(x, y));
}

void RandomLayer(Rng& rng, FakeEditHost& host) {
  CMangaLayer& layer = host.Layer();
  const int w = host.engine.GetWidth(), h = host.engine.GetHeight();
  // Up to three filled boxes, later ones over earlier ones. None at all is possible, and a box may
  // be empty since x1 can equal x0, so blank layers are covered too.
  for (int i = rng.Int(0, 3); i > 0; --i) {
    const int x0 = rng.Int(0, w - 1), y0 = rng.Int(0, h - 1);
    const int x1 = rng.Int(x0, w), y1 = rng.Int(y0, h);
    const uint32_t c = RandomColour(rng);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Each depth takes its value from the same colour: the whole of it, its low byte, or a
        // single bit. The draws from rng do not depend on the layer's type.
        if (layer.GetType() == kLayer32) layer.GetTile32().SetPixel(x, y, c);
        if (layer.GetType() == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(c));
        if (layer.GetType() == kLayer1) layer.GetTile1().SetPixel(x, y, (c >> 3) & 1);
      }
  }
}

// Fills boxes of the mask in canvas coordinates. If every box comes out empty the mask gets no
// pixels, and RefMap then treats the whole canvas as selected.
void RandomSelection(Rng& rng, FakeEditHost& host) {
  CImageTile8& mask = host.engine.GetCurrentSelection()->GetMask();
  const int w = host.engine.GetWidth(), h = host.engine.GetHeight();
  for (int i = rng.Int(1, 3); i > 0; --i) {
    const int x0 = rng.Int(0, w - 1), y0 = rng.Int(0, h - 1);
    const int x1 = rng.Int(x0, w), y1 = rng.Int(y0, h);
    const int v = rng.Chance(0.5) ? 255 : rng.Int(1, 255);
    // About one pixel in ten gets a value of its own, zero included, so the selection has holes
    // and uneven strength inside its boxes.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        mask.SetPixel(x, y, rng.Chance(0.9) ? uint8_t(v) : uint8_t(rng.Int(0, 255)));
  }
}

std::vector<uint32_t> Pixels(CMangaLayer& layer) { return testing_ops::LayerPixels(layer); }

// ---- the comparisons ------------------------------------------------------

TEST(PatternPasteReference, DialogValues) {
  Rng rng(64001);
  for (int i = 0; i < refrandom::Cases(2000); ++i) {
    // Whole percentages are drawn half the time because that is where exact ties such as 50 occur.
    const double d = rng.Chance(0.5) ? rng.Int(0, 100) : rng.Real(0, 100);
    ASSERT_EQ(PasteOpacity(d), RefOpacity(d)) << d;
  }
  for (int d : {0, 1, 2, 50, 51, 99, 100}) EXPECT_EQ(PasteOpacity(d), RefOpacity(d)) << d;
  EXPECT_EQ(PasteOpacity(50), 128) << "127.5 rounds away from zero";

  // The texts are percentages. Factors are held between 0.05 and 100, so "3" and "-40" both give
  // 0.05 and "20000" gives 100, while text that is no number counts as 100 percent.
  struct Zoom {
    const char* text;
    double factor;
  } zooms[] = {{"100", 1.0}, {"3", 0.05},  {"5", 0.05},     {"0", 0.05},    {"-40", 0.05},
               {"25", 0.25}, {"250", 2.5}, {"12.5", 0.125}, {"10000", 100}, {"20000", 100},
               {"x", 1.0},   {"", 1.0},    {"abc", 1.0}};
  for (const Zoom& z : zooms) EXPECT_DOUBLE_EQ(ParsePasteZoom(z.text), z.factor) << z.text;

  for (int i = 0; i < refrandom::Cases(2000); ++i) {
    double s = 0, rs = 0;
    // Exact powers of two hit the strict bounds between levels. The lower end 0.0079 lies just
    // above 1/128 = 0.0078125, so RefLevel always finds a level here.
    const double z = rng.Chance(0.2) ? std::pow(0.5, rng.Int(0, 6)) : rng.Real(0.0079, 3);
    const int level = PasteLevel(z, s);
    ASSERT_EQ(level, RefLevel(z, rs)) << z;
    // Exact equality is right for the scales, since powers of two have no rounding error.
    ASSERT_EQ(s, rs) << z;
  }

  for (int i = 0; i < refrandom::Cases(2000); ++i) {
    TPasteSettings st;
    // Multiples of 45 degrees cover the upright and diagonal cases, which a random real angle
    // would practically never hit.
    st.angle = rng.Chance(0.3) ? 45.0 * rng.Int(-4, 4) : rng.Real(-180, 180);
    st.zoom = rng.Real(0.05, 4);
    st.offsetX = rng.Real(-50, 50);
    st.offsetY = rng.Real(-50, 50);
    const double dx = rng.Int(-30, 30), dy = rng.Int(-30, 30), viewZoom = rng.Real(0.1, 8);
    const bool open = rng.Chance(0.7);
    const double a = st.angle / 180 * M_PI;
    // The drag is turned by the negative angle, from screen axes into the pattern's own axes.
    double ex = dx * std::cos(-a) - dy * std::sin(-a), ey = dx * std::sin(-a) + dy * std::cos(-a);
    // With open set, the distance is also divided by the view's zoom and the paste's zoom. A drag
    // of 10 at view zoom 2 and paste zoom 1 moves the offset by 5, against 10 when open is false.
    if (open) ex = ex / viewZoom / st.zoom, ey = ey / viewZoom / st.zoom;
    // The wanted values must be taken before the call, which changes the offsets in st. The offset
    // falls by the drag, as it names the texture position that is sampled.
    const double wantX = st.offsetX - ex, wantY = st.offsetY - ey;
    DragPasteOffset(st, dx, dy, open, viewZoom);
    ASSERT_NEAR(st.offsetX, wantX, 1e-9);
    ASSERT_NEAR(st.offsetY, wantY, 1e-9);
  }
}

TEST(PatternPasteReference, TilesRepeatThePattern) {
  Rng rng(64002);
  for (int i = 0; i < refrandom::Cases(60); ++i) {
    const int kind = (int[]){1, 8, 32}[rng.Int(0, 2)];
    // The listed sizes lie on both sides of the limits in RefRepeat, at 32, 64 and 128.
    const int w =
        rng.Chance(0.3) ? (int[]){31, 32, 63, 64, 127, 128}[rng.Int(0, 5)] : rng.Int(1, 160);
    const int h =
        rng.Chance(0.3) ? (int[]){31, 32, 63, 64, 127, 128}[rng.Int(0, 5)] : rng.Int(1, 160);
    TPastePattern p;
    RandomPattern(rng, p, kind, w, h);
    const int n = RefRepeat(w, h);
    const TSize tiles = kind == 32  ? TSize{p.tiles32.Width(), p.tiles32.Height()}
                        : kind == 8 ? TSize{p.tiles8.Width(), p.tiles8.Height()}
                                    : TSize{p.tiles1.Width(), p.tiles1.Height()};
    ASSERT_EQ(tiles.width, n * w) << kind << " " << w << "x" << h;
    ASSERT_EQ(tiles.height, n * h) << kind << " " << w << "x" << h;
    // Every tile pixel must equal the image pixel at the remainder of its position, which also
    // proves that the copies start exactly at multiples of w and h.
    for (int y = 0; y < n * h; ++y)
      for (int x = 0; x < n * w; ++x)
        ASSERT_EQ(TilePixel(p, x, y), ImagePixel(p, x % w, y % h)) << x << "," << y;
  }
}

// A BMP of the bit count (1 or 8) with the palette, bottom-up rows.
std::string WriteBmp(const TempDir& dir, const std::string& name, int bits, int w, int h,
                     const std::vector<uint32_t>& palette, const std::vector<int>& index) {
  // BMP rows are padded to whole groups of four bytes: 20 pixels of 1 bit take 4 bytes, 33 take 8.
  const int row = ((w * bits + 31) / 32) * 4;
  // The pixels follow the 14-byte file header, the 40-byte info header and four bytes per palette
  // entry, so a two-colour file starts them at 62.
  const int offset = 14 + 40 + int(palette.size()) * 4;
  std::vector<uint8_t> f(size_t(offset + row * h), 0);
  // BMP numbers are little-endian, so the low byte is written first, whatever the byte order of
  // the machine.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int k = 0; k < n; ++k) f[at + k] = uint8_t(v >> (8 * k));
  };
  f[0] = 'B', f[1] = 'M';
  put(2, uint32_t(f.size()), 4);
  put(10, uint32_t(offset), 4);
  put(14, 40, 4);
  put(18, uint32_t(w), 4);
  put(22, uint32_t(h), 4);
  put(26, 1, 2);
  put(28, uint32_t(bits), 2);
  put(38, 3780, 4);
  put(42, 3780, 4);
  put(46, uint32_t(palette.size()), 4);
  for (size_t k = 0; k < palette.size(); ++k) put(54 + 4 * k, palette[k], 4);
  for (int y = 0; y < h; ++y) {
    // The last image row comes first in the file. With three rows, image row 0 is written two rows
    // past the offset.
    uint8_t* r = &f[size_t(offset + row * (h - 1 - y))];
    for (int x = 0; x < w; ++x) {
      const int v = index[size_t(y * w + x)];
      if (bits == 8) {
        r[x] = uint8_t(v);
      } else if (v) {
        // The leftmost pixel is the highest bit of its byte: x = 9 sets 0x40 in the second byte.
        r[x / 8] |= uint8_t(0x80 >> (x % 8));
      }
    }
  }
  const std::string path = dir / name;
  FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(f.data(), 1, f.size(), out);
  std::fclose(out);
  return path;
}

TEST(PatternPasteReference, DepthByTheFileAndItsPicture) {
  TempDir dir;
  Rng rng(64003);
  for (int i = 0; i < refrandom::Cases(8); ++i) {
    const int w = rng.Int(1, 70), h = rng.Int(1, 70);
    std::vector<int> ink(size_t(w * h)), grey(size_t(w * h));
    for (size_t k = 0; k < ink.size(); ++k) ink[k] = rng.Int(0, 1), grey[k] = rng.Int(0, 255);
    // Ink is the darker palette entry, whichever comes first.
    std::vector<int> flipped(ink.size());
    // With black as entry 0 the index of an inked pixel must be 0, so the indices are inverted to
    // describe the same picture as the white-first file.
    for (size_t k = 0; k < ink.size(); ++k) flipped[k] = 1 - ink[k];
    std::vector<uint32_t> greys(256);
    // Multiplying by 0x010101 puts k into all three channels, which makes every palette entry a
    // grey.
    for (int k = 0; k < 256; ++k) greys[size_t(k)] = uint32_t(k * 0x010101);
    std::vector<uint32_t> coloured = greys;
    // A single coloured entry is enough to make the file a colour pattern. It is chosen at random,
    // and no pixel of the image needs to use it.
    coloured[size_t(rng.Int(0, 255))] = 0x00FF2000u;
    const std::string tag = std::to_string(i);
    const std::string blackFirst =
        WriteBmp(dir, "b" + tag + ".bmp", 1, w, h, {0x000000u, 0xFFFFFFu}, flipped);
    const std::string whiteFirst =
        WriteBmp(dir, "w" + tag + ".bmp", 1, w, h, {0xFFFFFFu, 0x000000u}, ink);
    // The upper-case extension checks that the case of the file name does not matter.
    const std::string density = WriteBmp(dir, "g" + tag + ".BMP", 8, w, h, greys, grey);
    const std::string colour = WriteBmp(dir, "c" + tag + ".bmp", 8, w, h, coloured, grey);

    for (const std::string& path : {blackFirst, whiteFirst}) {
      TPastePattern p;
      ASSERT_TRUE(LoadPastePattern(p, path));
      ASSERT_EQ(p.kind, 1) << path;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(p.image1.GetBit(x, y), ink[size_t(y * w + x)]) << path << " " << x << "," << y;
      // The picture: the checker, black where a bit is set.
      for (int y = 0; y < kPatternPictureHeight; ++y)
        for (int x = 0; x < kPatternPictureWidth; ++x) {
          // Squares of 4 pixels: white where both coordinates fall in even squares or both in odd
          // ones. (0, 0) and (4, 4) are white, (4, 0) is the darker shade.
          const bool white = ((x & 4) == 0) == ((y & 4) == 0);
          // The remainders repeat a pattern smaller than the picture, starting at its top left
          // corner.
          const uint32_t want = ink[size_t((y % h) * w + x % w)] ? 0xFF000000u
                                : white                          ? 0xFFFFFFFFu
                                                                 : 0xFFE8E8E8u;
          ASSERT_EQ(p.picture.GetPixel(x, y), want) << path << " " << x << "," << y;
        }
    }
    TPastePattern p;
    ASSERT_TRUE(LoadPastePattern(p, density));
    ASSERT_EQ(p.kind, 8);
    CImage32 checker(kPatternPictureWidth, kPatternPictureHeight);
    checker.FillCheckerOffset(0xFFFFFFFFu, 0xFFE8E8E8u, 5, 0, 0);
    // A density image stores darkness, so the file's grey is inverted: 0 in the file becomes 255.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(p.image8.GetPixel(x, y), 255 - grey[size_t(y * w + x)]);
    // Black is blended over the checker with the density as its strength, so the background must
    // be filled before this loop.
    for (int y = 0; y < kPatternPictureHeight; ++y)
      for (int x = 0; x < kPatternPictureWidth; ++x)
        checker.BlendPixel(x, y, 0xFF000000u, 255 - grey[size_t((y % h) * w + x % w)]);
    for (int y = 0; y < kPatternPictureHeight; ++y)
      for (int x = 0; x < kPatternPictureWidth; ++x)
        ASSERT_EQ(p.picture.GetPixel(x, y), checker.GetPixel(x, y)) << x << "," << y;
    TPastePattern q;
    LoadPastePattern(q, colour);
    EXPECT_EQ(q.kind, 32) << "a coloured palette entry";
  }
}

// Damaged and hostile pattern files: nothing crashes; a file that is not
// read keeps the pattern in use whole, and whatever is loaded has tiles of
// the repetition rule's size.
TEST(PatternPasteReference, HostileFilesKeepThePatternWhole) {
  TempDir dir;
  std::vector<int> ink(20 * 9);
  for (size_t k = 0; k < ink.size(); ++k) ink[k] = int(k % 3 == 0);
  const std::string good = WriteBmp(dir, "good.bmp", 1, 20, 9, {0xFFFFFFu, 0}, ink);
  const std::vector<uint8_t> bytes = TempDir::ReadBytes(good);
  // Each variant starts from a fresh copy of the good file, so every file has exactly the one
  // change made to it here.
  auto variant = [&](const std::string& name, auto change) {
    std::vector<uint8_t> b = bytes;
    change(b);
    const std::string path = dir / name;
    TempDir::Write(path, std::string(b.begin(), b.end()));
    return path;
  };
  auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
  };
  // The offsets are fields of the BMP headers: 10 the start of the pixels, 14 the size of the info
  // header, 18 the width, 22 the height, 28 the bit count, 30 the compression, 46 the number of
  // palette entries. A negative height marks rows stored from the top down.
  const std::string files[] = {
      variant("short.bmp", [](auto& b) { b.resize(b.size() - 7); }),
      variant("header.bmp", [](auto& b) { b.resize(30); }),
      variant("empty.bmp", [](auto& b) { b.clear(); }),
      variant("wide.bmp", [&](auto& b) { put(b, 18, 0x7FFFFFFF); }),
      variant("zero.bmp", [&](auto& b) { put(b, 22, 0); }),
      variant("topdown.bmp", [&](auto& b) { put(b, 22, uint32_t(-9)); }),
      variant("palette.bmp", [&](auto& b) { put(b, 46, 0xFFFFFFF0u); }),
      variant("offset.bmp", [&](auto& b) { put(b, 10, 0xFFFFFF00u); }),
      variant("info.bmp", [&](auto& b) { put(b, 14, 12); }),
      variant("bits.bmp", [&](auto& b) { b[28] = 8; }),
      variant("rle.bmp", [&](auto& b) { b[30] = 1; }),
      variant("magic.psd", [](auto& b) { b[0] = '8', b[1] = 'B', b[2] = 'P', b[3] = 'S'; }),
  };
  // Strips whose repetition passes the largest image side.
  std::vector<int> strip(32760 * 2);
  for (size_t k = 0; k < strip.size(); ++k) strip[k] = int(k % 7 == 0);
  std::vector<std::string> all(std::begin(files), std::end(files));
  // Neither strip has both sides at 64 or more, let alone 128, so the rule asks for 4 repeats, and
  // 4 x 32760 = 131040. The one-row file uses only the first half of the indices.
  all.push_back(WriteBmp(dir, "strip1.bmp", 1, 32760, 1, {0xFFFFFFu, 0}, strip));
  all.push_back(WriteBmp(dir, "strip8.bmp", 8, 2, 32760, {0xFFFFFFu, 0x808080u}, strip));
  for (const std::string& path : all) {
    TPastePattern p;
    // The good pattern is loaded first so that a file which cannot be read has something to leave
    // in place.
    ASSERT_TRUE(LoadPastePattern(p, good));
    ASSERT_EQ(p.kind, 1);
    // The call is expected to succeed for damaged files too, and loadedPath then names the new
    // file even if the old pattern was kept.
    ASSERT_TRUE(LoadPastePattern(p, path)) << path;
    EXPECT_EQ(p.loadedPath, path);
    const TSize s = p.ImageSize();
    // The rule is applied to whatever size p holds now, so this check fits both a kept pattern and
    // a newly loaded one.
    const int n = RefRepeat(s.width, s.height);
    const TSize tiles = p.kind == 32  ? TSize{p.tiles32.Width(), p.tiles32.Height()}
                        : p.kind == 8 ? TSize{p.tiles8.Width(), p.tiles8.Height()}
                                      : TSize{p.tiles1.Width(), p.tiles1.Height()};
    EXPECT_EQ(tiles.width, n * s.width) << path;
    EXPECT_EQ(tiles.height, n * s.height) << path;
    // An ink pattern that still has the good file's size must also have its bits in the same rows,
    // which would show a half-overwritten image.
    if (p.kind == 1 && s.width == 20 && s.height == 9) {
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 20; ++x)
          ASSERT_EQ(p.image1.GetBit(x, y), ink[size_t(y * 20 + x)]) << path << " " << x << "," << y;
    }
  }
}

// A raw (uncompressed) PSD of the mode (0 bitmap, 1 grey, 3 RGB) whose
// channels all hold the values given.
std::string WritePsd(const TempDir& dir, const std::string& name, int mode, int w, int h,
                     const std::vector<uint8_t>& plane) {
  // A bitmap has one bit per pixel, the other modes eight. Only RGB has three channels.
  const int channels = mode == 3 ? 3 : 1, depth = mode == 0 ? 1 : 8;
  std::vector<uint8_t> f = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
  // PSD numbers are big-endian, so the high byte goes first, the reverse of the BMP writer above.
  auto be = [&](uint32_t v, int n) {
    for (int k = n - 1; k >= 0; --k) f.push_back(uint8_t(v >> (8 * k)));
  };
  be(uint32_t(channels), 2);
  // The height comes before the width in a PSD header.
  be(uint32_t(h), 4);
  be(uint32_t(w), 4);
  be(uint32_t(depth), 2);
  be(uint32_t(mode), 2);
  // The three sections are empty, but each still needs its four-byte length.
  be(0, 4);  // colour mode data
  be(0, 4);  // image resources
  be(0, 4);  // layers and masks
  be(0, 2);  // raw
  // Channels are stored one whole plane after another, not interleaved by pixel. The plane must
  // already be packed for the depth, with rows of (w + 7) / 8 bytes in bitmap mode.
  for (int c = 0; c < channels; ++c) f.insert(f.end(), plane.begin(), plane.end());
  const std::string path = dir / name;
  TempDir::Write(path, std::string(f.begin(), f.end()));
  return path;
}

TEST(PatternPasteReference, PsdDepthByModeAndChannels) {
  TempDir dir;
  const int w = 10, h = 6;
  std::vector<uint8_t> grey(size_t(w * h)), bits(size_t((w + 7) / 8 * h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The largest value is 9 * 25 + 5 = 230, so nothing wraps in a byte.
      grey[size_t(y * w + x)] = uint8_t(x * 25 + y);
      if ((x + y) % 3 == 0) bits[size_t(y * ((w + 7) / 8) + x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
  TPastePattern p;
  // The same p is used for all three files, so each load must also replace the kind and image left
  // by the one before.
  ASSERT_TRUE(LoadPastePattern(p, WritePsd(dir, "grey.PSD", 1, w, h, grey)));
  EXPECT_EQ(p.kind, 8);
  EXPECT_EQ(p.image8.GetPixel(0, 0), 255);
  EXPECT_EQ(p.image8.GetPixel(9, 5), 255 - 230);
  ASSERT_TRUE(LoadPastePattern(p, WritePsd(dir, "rgb.psd", 3, w, h, grey)));
  EXPECT_EQ(p.kind, 32);
  // All three channels hold 230, which is 0xE6, and the alpha is opaque as the file has none.
  EXPECT_EQ(p.image32.GetPixel(9, 5), 0xFFE6E6E6u);
  ASSERT_TRUE(LoadPastePattern(p, WritePsd(dir, "bits.psd", 0, w, h, bits)));
  EXPECT_EQ(p.kind, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(p.image1.GetBit(x, y), int((x + y) % 3 == 0)) << x << "," << y;
}

// Patterns four times the picture or more each way show their level 2
// (stripes of 2 pixels blend to grey); smaller ones show themselves.
TEST(PatternPasteReference, LargePatternsShowTheirSecondLevel) {
  TempDir dir;
  // The first size is exactly on the limit, and each of the others is one pixel short on one side,
  // which shows that both sides must reach it.
  struct Size {
    int w, h;
    bool reduced;
  } sizes[] = {{1200, 1024, true}, {1199, 1024, false}, {1200, 1023, false}};
  for (const Size& sz : sizes) {
    std::vector<int> stripes(size_t(sz.w * sz.h));
    // Columns run 0, 0, 1, 1, and entry 0 of the palette is black, so each group of four pixels
    // holds two black and two white ones.
    for (int y = 0; y < sz.h; ++y)
      for (int x = 0; x < sz.w; ++x) stripes[size_t(y * sz.w + x)] = (x / 2) % 2;
    const std::string path =
        WriteBmp(dir, std::to_string(sz.w) + "x" + std::to_string(sz.h) + ".bmp", 1, sz.w, sz.h,
                 {0, 0xFFFFFFu}, stripes);
    TPastePattern p;
    ASSERT_TRUE(LoadPastePattern(p, path));
    ASSERT_EQ(p.kind, 1);
    int black = 0;
    for (int x = 0; x < kPatternPictureWidth; ++x)
      black += p.picture.GetPixel(x, 10) == 0xFF000000u;
    // One pixel of level 2 covers four pattern pixels, always two of them black, so none comes out
    // fully black. Shown at full size, every second pair of columns is black, which is half the
    // width.
    if (sz.reduced)
      EXPECT_EQ(black, 0) << sz.w << "x" << sz.h;
    else
      EXPECT_EQ(black, kPatternPictureWidth / 2) << sz.w << "x" << sz.h;
  }
}

// The pasted area: the layer, or the box around the selection's non-zero
// pixels; 4194304 pixels or more are confirmed first.
TEST(PatternPasteReference, AreaAndLargePastes) {
  Rng rng(64005);
  for (int i = 0; i < refrandom::Cases(40); ++i) {
    const int W = rng.Int(1, 400), H = rng.Int(1, 400);
    FakeEditHost host(W, H, kLayer8);
    // An inverted box stands for no pixels yet: the first one found sets all four sides, and x1
    // stays at -1 if there is none.
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    if (rng.Chance(0.7)) {
      CImageTile8& mask = host.engine.GetCurrentSelection()->GetMask();
      for (int k = rng.Int(1, 4); k > 0; --k) {
        const int x = rng.Int(0, W - 1), y = rng.Int(0, H - 1);
        mask.SetPixel(x, y, uint8_t(rng.Int(0, 255)));
        // The value drawn may be 0, and such a pixel must not widen the box.
        if (mask.GetPixel(x, y) != 0) {
          x0 = std::min(x0, x), y0 = std::min(y0, y);
          x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
      }
    }
    const TSize area = PastePatternArea(host.engine);
    // Both ends of the box are included, hence the + 1. Without selected pixels the area is the
    // whole layer.
    const TSize want = x1 < 0 ? TSize{W, H} : TSize{x1 - x0 + 1, y1 - y0 + 1};
    ASSERT_EQ(area.width, want.width) << i;
    ASSERT_EQ(area.height, want.height) << i;
  }
  // 2048 x 2048 and 4096 x 1024 are exactly 4194304 pixels and ask; 2048 x 2047 and 4194303 x 1
  // stay below. The shape does not matter, only the product.
  struct Large {
    int w, h;
    bool asks;
  } large[] = {{2048, 2048, true},  {2048, 2047, false}, {4096, 1024, true},
               {4194303, 1, false}, {1, 4194304, true},  {32760, 32760, true}};
  for (const Large& l : large)
    EXPECT_EQ(IsLargePaste(TSize{l.w, l.h}), l.asks) << l.w << "x" << l.h;
  // A selection whose box is 2048 x 2048 on a larger page asks.
  FakeEditHost host(3000, 2500, kLayer1);
  CImageTile8& mask = host.engine.GetCurrentSelection()->GetMask();
  // Columns 100 to 2147 and rows 200 to 2247 are 2048 each. The second corner has the value 1, so
  // the faintest selection counts in full.
  mask.SetPixel(100, 200, 255);
  mask.SetPixel(2147, 2247, 1);
  EXPECT_TRUE(IsLargePaste(PastePatternArea(host.engine)));
  // Clearing the corner and setting the pixel above it leaves 2047 rows. The box has to follow the
  // pixels that are non-zero now, not where something was once written.
  mask.SetPixel(2147, 2247, 0);
  mask.SetPixel(2147, 2246, 1);
  EXPECT_FALSE(IsLargePaste(PastePatternArea(host.engine)));
}

// One random paste. The kinds are bit depths for the pattern and layer type constants for the
// layer; w and h are the pattern's size before it is repeated.
struct PasteCase {
  int layerKind, patternKind, w, h;
  TPasteSettings s;
  bool selection, protect, offsetLayer;
};

TEST(PatternPasteReference, PastedPixelsFollowTheRules) {
  Rng rng(64004);
  const int cases = refrandom::Cases(90);
  for (int i = 0; i < cases; ++i) {
    PasteCase c;
    c.layerKind = (int[]){kLayer1, kLayer8, kLayer32}[rng.Int(0, 2)];
    c.patternKind = (int[]){1, 8, 32}[rng.Int(0, 2)];
    // Sizes from 128 give patterns that may not be repeated at all, while the small ones need
    // several copies.
    c.w = rng.Chance(0.3) ? rng.Int(128, 180) : rng.Int(1, 70);
    c.h = rng.Chance(0.3) ? rng.Int(128, 180) : rng.Int(1, 70);
    c.s.density = rng.Chance(0.4) ? 100 : rng.Int(0, 100);
    c.s.hue = rng.Chance(0.7) ? 0 : rng.Int(0, 360);
    c.s.angle = rng.Chance(0.5) ? 0 : rng.Chance(0.5) ? 45.0 * rng.Int(-4, 4) : rng.Int(-180, 180);
    c.s.zoom = rng.Chance(0.3)   ? (double[]){0.05, 0.25, 0.5, 0.75, 1, 2, 3}[rng.Int(0, 6)]
               : rng.Chance(0.5) ? rng.Real(0.05, 0.5)
                                 : rng.Real(0.5, 4);
    c.s.offsetX = rng.Chance(0.3) ? 0 : rng.Real(-300, 300);
    c.s.offsetY = rng.Chance(0.3) ? 0 : rng.Real(-300, 300);
    // Offsets ending in exactly one half test the rounding away from zero, where -2.5 must become
    // -3.
    if (rng.Chance(0.2)) c.s.offsetX = rng.Int(-40, 40) + 0.5;
    c.selection = rng.Chance(0.5);
    c.protect = c.layerKind == kLayer32 && rng.Chance(0.3);
    c.offsetLayer = rng.Chance(0.25);

    TPastePattern p;
    RandomPattern(rng, p, c.patternKind, c.w, c.h);
    const int W = rng.Int(40, 300), H = rng.Int(40, 300);
    // Two equal hosts: the real paste works on one, the plain restatement on the other.
    FakeEditHost got(W, H, c.layerKind), want(W, H, c.layerKind);
    for (FakeEditHost* host : {&got, &want}) {
      // Each host gets its own generator with the same seed, so both receive identical layers and
      // selections and the main sequence is left undisturbed.
      Rng same(uint32_t(1000 + i));
      if (c.offsetLayer) {
        CMangaLayer& layer = host->Layer();
        layer.SetOffset(-37, 21);
      }
      RandomLayer(same, *host);
      if (c.selection) RandomSelection(same, *host);
      host->Layer().GetProperties().protectAlpha = c.protect;
    }
    // Kept to check at the end that undoing brings back every pixel.
    const std::vector<uint32_t> before = Pixels(got.Layer());

    // The record: colour and density patterns sample the level whose scale
    // is at least the zoom and below twice it; ink patterns the full tiles.
    TTextureMapParam rec;
    rec.opacity = RefOpacity(c.s.density);
    rec.hueShift = c.s.hue;
    rec.angle = c.s.angle / 360 * 2 * M_PI;
    rec.protectAlpha = c.protect;
    // The offset is rounded to whole pixels first and again after scaling to the level. At zoom
    // 0.3 the level's scale is 0.5, so an offset of 101 becomes 50.5 and then 51.
    const int ox = int(RefRound(c.s.offsetX)), oy = int(RefRound(c.s.offsetY));
    RefTexture tex;
    int level = 0;
    if (c.patternKind == 1) {
      rec.scale = c.s.zoom;
      rec.offsetX = ox;
      rec.offsetY = oy;
      tex.t1 = &p.tiles1;
    } else {
      double s = 1;
      level = RefLevel(c.s.zoom, s);
      // The level already carries part of the reduction, and only the rest is left for the
      // mapping: 0.3 on the half-size level leaves 0.6.
      const double r = c.s.zoom / s;
      rec.scale = r;
      rec.offsetX = int(RefRound(s * ox));
      rec.offsetY = int(RefRound(s * oy));
      // An unturned pattern whose zoom equals the level's scale, such as 0.25, is copied texel by
      // texel, so smoothing is off.
      rec.smooth = r != 1.0 || rec.angle != 0;
      if (c.patternKind == 32) tex.t32 = p.levels32.GetLevel(level);
      if (c.patternKind == 8) tex.t8 = p.levels8.GetLevel(level);
    }
    // -2 is a value RefLevel never returns, so a level that was not filled in shows up. For ink
    // patterns the level is not compared.
    int gotLevel = -2;
    const TTextureMapParam made = PastePatternRecord(p, c.s, gotLevel, nullptr);
    const std::string what =
        "case " + std::to_string(i) + " layer " + std::to_string(c.layerKind) + " pattern " +
        std::to_string(c.patternKind) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) +
        " zoom " + std::to_string(c.s.zoom) + " angle " + std::to_string(c.s.angle) + " offset " +
        std::to_string(c.s.offsetX) + "," + std::to_string(c.s.offsetY) + " hue " +
        std::to_string(c.s.hue) + " density " + std::to_string(c.s.density) +
        (c.selection ? " selection" : "") + (c.offsetLayer ? " layer offset" : "") +
        (c.protect ? " protect" : "");
    if (c.patternKind != 1) {
      ASSERT_EQ(gotLevel, level) << what;
    }
    EXPECT_EQ(made.opacity, rec.opacity) << what;
    EXPECT_EQ(made.hueShift, rec.hueShift) << what;
    EXPECT_DOUBLE_EQ(made.scale, rec.scale) << what;
    EXPECT_DOUBLE_EQ(made.angle, rec.angle) << what;
    EXPECT_EQ(made.offsetX, rec.offsetX) << what;
    EXPECT_EQ(made.offsetY, rec.offsetY) << what;
    EXPECT_EQ(made.smooth, rec.smooth) << what;
    EXPECT_EQ(made.offsetScale, 1.0) << what;

    ASSERT_NE(tex.Width(), 0);
    // The restatement works from its own record, not from the one returned above, so an error in
    // the record cannot cancel out here.
    RefMap(want, tex, rec);
    PastePatternInto(&got, nullptr, p, c.s, nullptr);
    // Every paste leaves exactly one undo step, even one that changes no pixel, as with a density
    // of 0.
    ASSERT_EQ(got.undo.GetCount(), 1) << what;
    EXPECT_EQ(got.undo.PeekUndo()->label, "Fill (Texture)");
    const std::vector<uint32_t> g = Pixels(got.Layer()), e = Pixels(want.Layer());
    size_t diffs = 0, first = 0;
    // Counts all differing pixels but remembers only the first, because diffs is 0 only once when
    // the comparison fails.
    for (size_t k = 0; k < g.size(); ++k)
      if (g[k] != e[k] && diffs++ == 0) first = k;
    const int lw = got.Layer().GetWidth();
    ASSERT_EQ(diffs, 0u) << what << ": first at " << first % lw << "," << first / lw << " got "
                         << std::hex << g[first] << " want " << e[first];
    got.undo.UndoRedo(0, got.engine, nullptr);
    ASSERT_EQ(Pixels(got.Layer()), before) << what << ": undone";
  }
}

// The canvas preview: the view's level for its zoom, the record, the
// texture and the preview tile by the layer's and the pattern's depth, the
// mask only when asked for and there is a selection.
TEST(PatternPasteReference, PreviewTakesTheViewsLevelAndTile) {
  Rng rng(64006);
  for (int i = 0; i < refrandom::Cases(60); ++i) {
    const int layerKind = (int[]){kLayer1, kLayer8, kLayer32}[rng.Int(0, 2)];
    const int patternKind = (int[]){1, 8, 32}[rng.Int(0, 2)];
    // The zooms include 0.5, where the 1-bit preview tile gives way to the 8-bit one, and
    // reductions down to 1/64.
    const double viewZoom =
        (double[]){1.0 / 64, 0.125, 0.25, 0.3325, 0.5, 0.665, 0.75, 1, 1.5, 2, 3}[rng.Int(0, 10)];
    TPasteSettings st;
    st.density = rng.Chance(0.5) ? 100 : rng.Int(0, 100);
    st.hue = rng.Chance(0.7) ? 0 : rng.Int(0, 360);
    st.angle = rng.Chance(0.5) ? 0 : rng.Int(-180, 180);
    st.zoom = rng.Chance(0.5) ? 1 : rng.Real(0.05, 3);
    st.offsetX = rng.Real(-100, 100);
    st.offsetY = rng.Real(-100, 100);
    st.previewThroughSelection = rng.Chance(0.5);
    const bool fast = rng.Chance(0.5), selection = rng.Chance(0.5);
    const bool protect = layerKind == kLayer32 && rng.Chance(0.3);
    const int W = rng.Int(100, 700), H = rng.Int(100, 700);
    const int ox = rng.Chance(0.3) ? rng.Int(-60, 60) : 0,
              oy = rng.Chance(0.3) ? rng.Int(-60, 60) : 0;
    TPastePattern p;
    const int w = rng.Int(1, 150);
    const int h = rng.Int(1, 150);
    RandomPattern(rng, p, patternKind, w, h);

    TViewDocument got(W, H, 240, 200, layerKind), want(W, H, 240, 200, layerKind);
    for (TViewDocument* doc : {&got, &want}) {
      // As in the paste cases, the shared seed makes both documents the same.
      Rng same(uint32_t(2000 + i));
      CMangaLayer& layer = *doc->engine.GetCurrentLayer();
      layer.SetOffset(ox, oy);
      layer.GetProperties().protectAlpha = protect;
      for (int k = same.Int(0, 3); k > 0; --k) {
        const int x0 = same.Int(0, W - 1), y0 = same.Int(0, H - 1), x1 = same.Int(x0, W),
                  y1 = same.Int(y0, H);
        const uint32_t c = RandomColour(same);
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) {
            // All three tiles are filled whatever the layer's type, each with a value taken from
            // the same colour.
            layer.GetTile32().SetPixel(x, y, c);
            layer.GetTile8().SetPixel(x, y, uint8_t(c));
            layer.GetTile1().SetPixel(x, y, (c >> 3) & 1);
          }
      }
      // The pixels were written straight into the tiles, so the refresh has to follow them before
      // the view draws from the layer.
      layer.RefreshAll();
      if (selection) {
        CMangaSelect* sel = doc->engine.GetCurrentSelection();
        const int x0 = same.Int(0, W - 1), y0 = same.Int(0, H - 1);
        for (int y = y0; y < std::min(H, y0 + 90); ++y)
          for (int x = x0; x < std::min(W, x0 + 120); ++x)
            sel->GetMask().SetPixel(x, y, uint8_t(same.Int(1, 255)));
        // The mask was written directly too, and its caches are rebuilt only after the last pixel.
        sel->RebuildCaches();
      }
      doc->Info().SetZoom(viewZoom);
    }
    ASSERT_TRUE(PreviewPatternPaste(got.view, p, st, fast, CDitherRef()));

    CMangaView& view = want.view;
    // From here the expected preview is put together by hand on the second view. The preview is
    // begun before its rectangle and tiles are asked for.
    view.BeginPreview();
    const NRECT rect = view.GetPreviewRect();
    // A null mask stands for no masking, both when the option is off and when nothing is selected.
    const CImageTile8* mask =
        st.previewThroughSelection && selection ? view.GetSelectionMaskForPreview() : nullptr;
    // The level follows the view's scale here, not the paste's zoom as in the real paste, because
    // the preview is drawn at the size the view shows.
    const double z = view.GetViewInfo().GetScale();
    double s = 1;
    const int level = RefLevel(z, s);
    TTextureMapParam r;
    r.opacity = RefOpacity(st.density);
    r.hueShift = st.hue;
    r.scale = st.zoom;
    r.angle = st.angle / 360 * 2 * M_PI;
    r.protectAlpha = protect;
    // The offsets stay in full-size pixels and the mapping scales them by s, while the real paste
    // scales them beforehand and leaves offsetScale at 1.
    r.offsetScale = s;
    r.maskOffsetX = int(RefRound(ox * s));
    r.maskOffsetY = int(RefRound(oy * s));
    r.offsetX = int(RefRound(st.offsetX));
    r.offsetY = int(RefRound(st.offsetY));
    r.smooth = !fast;
    // One target is chosen by the layer's type. An ink layer uses the 8-bit tile up to a scale of
    // 0.5, where single dots can no longer be shown, and the 1-bit tile above it.
    CImageTile32* t32 = layerKind == kLayer32 ? &view.GetPreviewTile32() : nullptr;
    CImageTile8* t8 = layerKind == kLayer8 ? &view.GetPreviewTile8() : nullptr;
    CImageTile1* t1 = nullptr;
    if (layerKind == kLayer1 && z <= 0.5) t8 = &view.GetPreviewTile8();
    if (layerKind == kLayer1 && z > 0.5) t1 = &view.GetPreviewTile1();
    // The sizes passed along are the full tiles times the scale, not the level's own, and may be
    // fractions: 280 pixels at 1/64 give 4.375.
    if (patternKind == 32) {
      MapTexture32(t32, t8, t1, rect, mask, *p.levels32.GetLevel(level),
                   float(p.tiles32.Width() * s), float(p.tiles32.Height() * s), r, CDitherRef());
    } else if (patternKind == 8) {
      MapTexture8(t32, t8, t1, rect, mask, *p.levels8.GetLevel(level), float(p.tiles8.Width() * s),
                  float(p.tiles8.Height() * s), r, CDitherRef());
    } else if (level >= 1) {
      // Reduced ink is grey, so from level 1 on the pattern is mapped as a density texture. An ink
      // layer is at a scale of 0.5 or less here, so its target is the 8-bit tile as well.
      CImageTile8* eight = layerKind == kLayer32 ? nullptr : &view.GetPreviewTile8();
      MapTexture8(t32, eight, nullptr, rect, mask, *p.levels1.GetLevel8(level),
                  float(p.tiles1.Width() * s), float(p.tiles1.Height() * s), r, CDitherRef());
    } else {
      // At level 0 the ink tiles are mapped bit by bit and no dither is needed.
      MapTexture1(t32, t8, t1, rect, mask, p.tiles1, float(p.tiles1.Width()),
                  float(p.tiles1.Height()), r);
    }
    const std::string what = "case " + std::to_string(i) + " layer " + std::to_string(layerKind) +
                             " pattern " + std::to_string(patternKind) + " view zoom " +
                             std::to_string(viewZoom) + (fast ? " fast" : "") +
                             (selection ? " selection" : "") +
                             (st.previewThroughSelection ? " through" : "");
    // All three preview tiles are compared, not only the expected target, so writing to a wrong
    // one is noticed as well.
    for (int y = rect.y; y < rect.y + rect.height; ++y)
      for (int x = rect.x; x < rect.x + rect.width; ++x) {
        ASSERT_EQ(got.view.GetPreviewTile32().GetPixel(x, y),
                  view.GetPreviewTile32().GetPixel(x, y))
            << what << " at " << x << "," << y;
        ASSERT_EQ(got.view.GetPreviewTile8().GetPixel(x, y), view.GetPreviewTile8().GetPixel(x, y))
            << what << " at " << x << "," << y;
        ASSERT_EQ(got.view.GetPreviewTile1().GetPixel(x, y), view.GetPreviewTile1().GetPixel(x, y))
            << what << " at " << x << "," << y;
      }
    got.view.EndPreview();
    view.EndPreview();
  }
}

}  // namespace
}  // namespace gesk
