/*
 * Fills a rectangle of a 32-, 8- or 1-bit tiled image with a repeating texture that can be scaled,
 * turned, shifted, masked and smoothed. The three MapTexture functions take the target's size,
 * bundle the targets with the parameters in TTargets and start a walk. WalkRows clips the
 * rectangle and turns each row into a 16.16 texture position and step; WalkNearest or WalkTarget
 * go along the row, skip masked-out pixels and hand the rest to a callback. That callback paints
 * through Colour, Density or Pattern, depending on whether the texture is 32-, 8- or 1-bit. Rows
 * may run on several threads, so a callback must write only its own pixel.
 */
#include "image/TextureMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Parallel.h"
#include "image/Bilinear.h"
#include "image/BlendMath.h"
#include "image/BlitClip.h"
#include "image/ColorModel.h"
#include "image/NumericHelpers.h"
#include "image/PixelValue.h"
#include "image/Vector2.h"

namespace gesk {

namespace {

// The largest pixel count that gets a hue-shifted copy: 255 x 257 = 65535 still does, 256 x 256 =
// 65536 does not.
constexpr int kMaxHueShiftedCopy = 0xFFFF;

// A side of 0 counts as 1, so that wrapping a position never divides by zero.
int TextureSide(int side) { return std::max(side, 1); }

// Scales m by f / 255; a factor of 255 leaves it.
int ScaleBy(int m, int f) { return f == 255 ? m : div255(m * f); }

uint32_t ShiftHue(uint32_t texel, double shift) {
  double h, l, s;
  RgbToHls(texel, h, l, s);
  if (h < 0) return texel;  // grey
  // fmod keeps the sign of its first operand, hence the correction below: hue 30 shifted by -60
  // gives -30, which becomes 330.
  h = std::fmod(h + shift, 360.0);
  if (h < 0) h += 360.0;
  HlsToRgb(h, l, s, texel);
  return texel;
}

template <class TTile>
typename TTile::Pixel Texel(const TTile& texture, int64_t fx, int64_t fy) {
  // The shift rounds down, also below zero: position -0.5 is -32768, which gives -1 and in a
  // texture 64 wide wraps to column 63.
  const int x = PositiveMod(static_cast<int>(fx >> 16), TextureSide(texture.Width()));
  const int y = PositiveMod(static_cast<int>(fy >> 16), TextureSide(texture.Height()));
  return texture.GetPixel(x, y);
}

// The four texels around a 16.16 position, wrapped, with their weights.
template <class TTile, class Fn>
void ForEachBilinearTexel(const TTile& texture, int64_t fx, int64_t fy, Fn&& fn) {
  const int w = TextureSide(texture.Width()), h = TextureSide(texture.Height());
  // The neighbour is wrapped on its own, so the last column mixes with the first: with a width of
  // 64, x0 = 63 goes with x1 = 0 and the repeats join without a seam.
  const int x0 = PositiveMod(FixedPixel(fx), w), x1 = PositiveMod(FixedPixel(fx) + 1, w);
  const int y0 = PositiveMod(FixedPixel(fy), h), y1 = PositiveMod(FixedPixel(fy) + 1, h);
  const TBilinearWeights wt = BilinearWeights(FixedFraction(fx), FixedFraction(fy));
  fn(texture.GetPixel(x0, y0), wt.w00);
  fn(texture.GetPixel(x1, y0), wt.w10);
  fn(texture.GetPixel(x0, y1), wt.w01);
  fn(texture.GetPixel(x1, y1), wt.w11);
}

// One texel's effect on the target pixel (x, y) with mask value m.
struct TTargets {
  CImageTile32* t32;
  CImageTile8* t8;
  CImageTile1* t1;
  // Held by reference, so the parameters must outlive this object and are read afresh for each
  // pixel.
  const TTextureMapParam& param;
  CDitherRef dither;

  int Opacity() const { return std::clamp(param.opacity, 0, 255); }

  // The tile under (x, y), which lies inside the target, as the tiled
  // image's own blends find it: created for a non-zero value only.
  template <class TTile>
  static typename TTile::Image* TileFor(TTile& target, int x, int y, bool nonZero) {
    // Null means there is no tile and the value is zero; the blends then skip the pixel, and
    // untouched areas take no memory. The plain division is enough because x and y are not
    // negative here.
    constexpr int kSide = TTile::kTileSide;
    typename TTile::Image* tile = target.TileSlot(x / kSide, y / kSide);
    return tile || !nonZero ? tile : target.GetOrCreateTileAt(x / kSide, y / kSide);
  }

  void Blend32(int x, int y, uint32_t colour, int m) const {
    if (m == 0) return;
    // The test covers the whole pixel, alpha included, so opaque black still creates a tile.
    CImage32* tile = TileFor(*t32, x, y, colour != 0);
    if (tile == nullptr) return;
    constexpr int kMask = CImageTile32::kTileSide - 1;
    if (m == 255 && colour >> 24 == 255 && !param.protectAlpha) {
      // An opaque colour at full strength replaces the pixel, as the blend
      // would (without its call per pixel).
      tile->SetPixel(x & kMask, y & kMask, colour);
    } else if (param.protectAlpha) {
      tile->BlendPixelOverOpaque(x & kMask, y & kMask, colour, static_cast<uint8_t>(m));
    } else {
      tile->BlendPixel(x & kMask, y & kMask, colour, static_cast<uint8_t>(m));
    }
  }
  void Blend8(int x, int y, int value, int m) const {
    // Value and strength are each cut at 128 before the early return: a strength of 127 paints
    // nothing, while value 100 at strength 200 writes 0 at full strength.
    if (param.binarize) {
      value = value >= 128 ? 255 : 0;
      m = m >= 128 ? 255 : 0;
    }
    if (m == 0) return;
    CImage8* tile = TileFor(*t8, x, y, value != 0);
    constexpr int kMask = CImageTile8::kTileSide - 1;
    if (tile)
      tile->BlendPixel(x & kMask, y & kMask, static_cast<uint8_t>(value), static_cast<uint8_t>(m));
  }

  void Colour(int x, int y, uint32_t c, int m) const {
    const int op = Opacity();
    if (t32) {
      // The texel's own alpha stays in the colour for the blend and is not multiplied into the
      // strength here, or it would count twice.
      Blend32(x, y, c, op == 255 ? m : div255(m * op));
      return;
    }
    const int a = static_cast<int>(c >> 24);
    // These targets have no alpha of their own, so the texel's alpha goes into the strength: m =
    // 255, alpha 128 and opacity 128 give 128 and then 64.
    const int scaled = ScaleBy(ScaleBy(m, a), op);
    // Inverted, because a high value stands for dark here: a black texel gives 255.
    const int grey = 255 - LumaOfPixel(c);
    if (t8) {
      Blend8(x, y, grey, scaled);
    } else if (t1 && scaled >= 128) {
      // Strength only decides whether the pixel is touched. The dither then writes 1 or 0, so
      // light texels also clear pixels that were set.
      t1->SetPixel(x, y, dither.IsPixelOn(x, y, grey) ? 1 : 0);
    }
  }

  void Density(int x, int y, int t, int m) const {
    const int op = Opacity();
    if (t32) {
      // The texel value acts as the strength of opaque black, so a texel of 0 leaves the target as
      // it was.
      Blend32(x, y, 0xFF000000u, ScaleBy(ScaleBy(m, op), t));
    } else if (t8) {
      Blend8(x, y, 255, ScaleBy(ScaleBy(m, t), op));
    } else if (t1) {
      const int scaled = ScaleBy(ScaleBy(m, t), op);
      // Strength and density are dithered as one value, and pixels are only ever set; what was
      // already set stays.
      if (dither.IsPixelOn(x, y, scaled)) t1->SetPixel(x, y, 1);
    }
  }

  // bit of the texel, or coverage k of a smoothed sample (then bit is 1).
  void Pattern(int x, int y, int bit, int k, bool smoothed, int m) const {
    // Clear bits leave the target unchanged, so the pattern's gaps are see-through.
    if (!bit) return;
    if (t1) {
      // A one-bit target goes by the mask alone; opacity and k are not used for it.
      if (m >= 128) t1->SetPixel(x, y, 1);
      return;
    }
    int scaled = ScaleBy(m, Opacity());
    if (smoothed) scaled = ScaleBy(scaled, k);
    if (t32) {
      Blend32(x, y, 0xFF000000u, scaled);
    } else if (t8) {
      Blend8(x, y, 255, scaled);
    }
  }
};

// Walks the clipped rectangle row by row: row(y, x0, x1, fx, fy, colU,
// colV) gets the texture's 16.16 position (fx, fy) of pixel (x0, y) and the
// step from one pixel to the next.
template <class RowFn>
void WalkRows(int targetWidth, int targetHeight, const NRECT& rect, const TTextureMapParam& param,
              int tw, int th, float shownWidth, float shownHeight, bool rotating, bool parallel,
              RowFn&& row) {
  int rx = rect.x, ry = rect.y, rw = rect.width, rh = rect.height;
  if (!NormalizeClipRect(targetWidth, targetHeight, rx, ry, rw, rh)) return;
  // Written as a negation so that NaN is turned away too, along with 0 and negative scales, before
  // the divisions by scale.
  if (!(param.scale > 0)) return;
  const int64_t baseX = ToFixed16(param.offsetX * param.offsetScale);
  const int64_t baseY = ToFixed16(param.offsetY * param.offsetScale);
  int64_t colU, colV, rowU, rowV, startU, startV;
  if (rotating) {
    // u is the texture step for one target pixel to the right and v, at right angles to it, the
    // step for one row down. At scale 2 and angle 0, u is (0.5, 0), so colU is 32768. The shown
    // size plays no part in this branch.
    Vector2d u(1 / param.scale, 0);
    u.Rotate(-param.angle);
    const Vector2d v(-u.y, u.x);
    colU = ToFixed16(u.x);
    colV = ToFixed16(u.y);
    rowU = ToFixed16(v.x);
    rowV = ToFixed16(v.y);
    // The start is measured from the target's origin, not the rectangle's corner, so the texture
    // stays in place whichever part is drawn. It is summed in floating point and rounded once.
    startU = ToFixed16((rx * u.x + ry * v.x) + baseX / 65536.0);
    startV = ToFixed16((rx * u.y + ry * v.y) + baseY / 65536.0);
  } else {
    // A shown size of 0 would divide by zero; it is taken as the texture's.
    const double sw = shownWidth > 0 ? shownWidth : tw;
    const double sh = shownHeight > 0 ? shownHeight : th;
    // A texture 256 wide shown 64 wide at scale 1 steps 4 texels per pixel, 262144 in 16.16.
    colU = ToFixed16(1 / param.scale * (tw / sw));
    rowV = ToFixed16(1 / param.scale * (th / sh));
    colV = rowU = 0;
    // Multiplying the already rounded step gives pixel x the position colU * x + baseX for any
    // rectangle, so areas filled separately meet exactly.
    startU = colU * rx + baseX;
    startV = rowV * ry + baseY;
  }
  // Rows y0..y1-1; each row's start is the first row's plus whole steps,
  // so a band starts exactly where the row-by-row walk would.
  const auto rows = [&](int y0, int y1) {
    int64_t su = startU + int64_t(y0 - ry) * rowU, sv = startV + int64_t(y0 - ry) * rowV;
    for (int y = y0; y < y1; ++y) {
      row(y, rx, rx + rw, su, sv, colU, colV);
      su += rowU;
      sv += rowV;
      ReportProgressRatio(param.progress, y - ry, rh);
    }
  };
  // With a progress receiver the rows run in order on the calling thread, so the reported ratio
  // rises steadily.
  if (param.progress != nullptr || !parallel) {
    rows(ry, ry + rh);
    return;
  }
  // Bands of whole tile rows write disjoint tiles: any thread count gives
  // the same pixels.
  constexpr int kBand = 128;
  // Band numbers count from the target's row 0, and the clamping below trims the outer bands. Rows
  // 100 to 299 give bands 0 to 2: 100..127, 128..255 and 256..299.
  ParallelFor(ry / kBand, (ry + rh - 1) / kBand + 1, 1, [&](int b0, int b1) {
    rows(std::max(ry, b0 * kBand), std::min(ry + rh, b1 * kBand));
  });
}

int MaskAt(const CImageTile8* mask, const TTextureMapParam& param, int x, int y) {
  // The mask has its own offset from the target; without a mask every pixel gets full strength.
  return mask ? mask->GetPixel(x + param.maskOffsetX, y + param.maskOffsetY) : 255;
}

// Walks the clipped rectangle with the texture's 16.16 position of every
// pixel: visit(x, y, fx, fy, m) for every pixel the mask lets through.
template <class VisitFn>
void WalkTarget(int targetWidth, int targetHeight, const NRECT& rect, const CImageTile8* mask,
                const TTextureMapParam& param, int tw, int th, float shownWidth, float shownHeight,
                bool rotating, bool parallel, VisitFn&& visit) {
  WalkRows(targetWidth, targetHeight, rect, param, tw, th, shownWidth, shownHeight, rotating,
           parallel,
           [&](int y, int x0, int x1, int64_t fx, int64_t fy, int64_t colU, int64_t colV) {
             // The position advances in the loop header, so pixels the mask skips still move it
             // on.
             for (int x = x0; x < x1; ++x, fx += colU, fy += colV) {
               const int m = MaskAt(mask, param, x, y);
               if (m != 0) visit(x, y, fx, fy, m);
             }
           });
}

// Nearest texels along a walk without a division per pixel: the 16.16
// position is kept wrapped into the texture, which picks the same texel as
// wrapping its whole part, as long as that part fits an int.
template <class TTile>
class CTexelCursor {
 public:
  using Pixel = typename TTile::Pixel;
  // Steps are wrapped like positions: -0.5 in a texture 64 wide becomes 63.5, which lands on the
  // same texel. Position and step are then both below the span, so Next needs at most one
  // subtraction per axis. Start has to be called before the first Get.
  CTexelCursor(const TTile& texture, int64_t colU, int64_t colV)
      : texture_(texture),
        spanU_(int64_t(texture.Width()) << 16),
        spanV_(int64_t(texture.Height()) << 16),
        stepU_(Wrap(colU, spanU_)),
        stepV_(Wrap(colV, spanV_)),
        oneTile_(texture.TileCols() == 1 && texture.TileRows() == 1),
        only_(oneTile_ ? texture.TileSlot(0, 0) : nullptr) {}

  // Whether every position between (fx0, fy0) and (fx1, fy1) wraps as
  // Texel does.
  static bool Usable(const TTile& texture, int64_t fx0, int64_t fy0, int64_t fx1, int64_t fy1) {
    // Texel narrows the whole part to int, so beyond that range the two would pick different
    // texels. Testing both ends is enough because the position moves evenly between them. An empty
    // texture is refused as well, since Wrap would divide by a span of 0.
    const auto fits = [](int64_t a, int64_t b) {
      return (std::min(a, b) >> 16) >= std::numeric_limits<int>::min() &&
             (std::max(a, b) >> 16) <= std::numeric_limits<int>::max();
    };
    return texture.Width() > 0 && texture.Height() > 0 && fits(fx0, fx1) && fits(fy0, fy1);
  }
  void Start(int64_t fx, int64_t fy) {
    u_ = Wrap(fx, spanU_);
    v_ = Wrap(fy, spanV_);
  }
  Pixel Get() const {
    const int x = int(u_ >> 16), y = int(v_ >> 16);
    constexpr int kSide = TTile::kTileSide;
    if (oneTile_) return only_ ? only_->GetPixel(x, y) : Pixel(0);
    // u_ and v_ lie within the texture, so the tile lookup needs no range check; a missing tile
    // reads as 0.
    const auto* tile = texture_.TileSlot(x / kSide, y / kSide);
    return tile ? tile->GetPixel(x & (kSide - 1), y & (kSide - 1)) : Pixel(0);
  }
  void Next() {
    u_ += stepU_;
    if (u_ >= spanU_) u_ -= spanU_;
    v_ += stepV_;
    if (v_ >= spanV_) v_ -= spanV_;
  }

 private:
  static int64_t Wrap(int64_t a, int64_t span) {
    const int64_t r = a % span;
    return r < 0 ? r + span : r;
  }
  const TTile& texture_;
  // The constructor relies on this declaration order: the steps are wrapped with the spans, so the
  // spans must be initialized first.
  int64_t spanU_, spanV_, stepU_, stepV_;
  // A texture of one tile (the small levels) is read without the lookup.
  bool oneTile_;
  // Must stay declared after oneTile_, which its initializer reads. Null when the single tile is
  // missing or there are several.
  const typename TTile::Image* only_;
  int64_t u_ = 0, v_ = 0;
};

// WalkTarget for nearest sampling: visit(x, y, texel, m).
template <class TTile, class VisitFn>
void WalkNearest(int targetWidth, int targetHeight, const NRECT& rect, const CImageTile8* mask,
                 const TTextureMapParam& param, const TTile& texture, float shownWidth,
                 float shownHeight, bool rotating, bool parallel, VisitFn&& visit) {
  WalkRows(
      targetWidth, targetHeight, rect, param, TextureSide(texture.Width()),
      TextureSide(texture.Height()), shownWidth, shownHeight, rotating, parallel,
      [&](int y, int x0, int x1, int64_t fx, int64_t fy, int64_t colU, int64_t colV) {
        // Steps from the row's first pixel to its last, so that Usable tests only positions that
        // are really sampled.
        const int64_t last = x1 - x0 - 1;
        if (!CTexelCursor<TTile>::Usable(texture, fx, fy, fx + colU * last, fy + colV * last)) {
          // The slower walk, with a wrapping division per texel, for rows the cursor cannot
          // reproduce.
          for (int x = x0; x < x1; ++x, fx += colU, fy += colV) {
            const int m = MaskAt(mask, param, x, y);
            if (m != 0) visit(x, y, Texel(texture, fx, fy), m);
          }
          return;
        }
        CTexelCursor<TTile> cursor(texture, colU, colV);
        cursor.Start(fx, fy);
        for (int x = x0; x < x1; ++x, cursor.Next()) {
          const int m = MaskAt(mask, param, x, y);
          if (m != 0) visit(x, y, cursor.Get(), m);
        }
      });
}

template <class TTile>
void TargetSize(const TTile* t, int& w, int& h) {
  // A null target leaves the size alone, so TargetExtent ends up with that of the last target
  // given.
  if (t) {
    w = t->Width();
    h = t->Height();
  }
}

bool TargetExtent(CImageTile32* t32, CImageTile8* t8, CImageTile1* t1, int& w, int& h) {
  w = h = 0;
  TargetSize(t32, w, h);
  TargetSize(t8, w, h);
  TargetSize(t1, w, h);
  return t32 || t8 || t1;
}

}  // namespace

bool NeedsPerPixelHueShift(const CImageTile32& texture, const TTextureMapParam& param) {
  const int64_t pixels = int64_t(TextureSide(texture.Width())) * TextureSide(texture.Height());
  // The same limit as in PrepareHueShiftedTexture: for a non-zero shift, exactly one of the two
  // returns true.
  return param.hueShift != 0 && pixels > kMaxHueShiftedCopy;
}

bool PrepareHueShiftedTexture(CImageTile32& work, const CImageTile32& texture,
                              const TTextureMapParam& param) {
  const int w = TextureSide(texture.Width()), h = TextureSide(texture.Height());
  // On false the work image is left untouched and the caller goes on with the original texture.
  if (param.hueShift == 0 || int64_t(w) * h > kMaxHueShiftedCopy) return false;
  work.Resize(w, h);
  // Each texel is converted once here, however often the texture repeats over the target.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      work.SetPixel(x, y, ShiftHue(texture.GetPixel(x, y), param.hueShift));
  }
  return true;
}

void SampleTextureBilinear32(const CImageTile32& texture, int64_t fx, int64_t fy, uint32_t& out) {
  TAlphaWeightedMix mix;
  ForEachBilinearTexel(texture, fx, fy, [&](uint32_t p, int w) { mix.Add(p, w); });
  out = mix.Pixel();
}

void SampleTextureBilinear8(const CImageTile8& texture, int64_t fx, int64_t fy, uint8_t& out) {
  int sum = 0;
  ForEachBilinearTexel(texture, fx, fy, [&](uint8_t v, int w) { sum += v * w; });
  // Dividing by 255 takes the four weights to add up to 255: four texels of 200 then give 200
  // again.
  out = static_cast<uint8_t>(sum / 255);
}

void SampleTextureBilinear1(const CImageTile1& texture, int64_t fx, int64_t fy, uint8_t& out) {
  int sum = 0;
  ForEachBilinearTexel(texture, fx, fy, [&](uint8_t bit, int w) { sum += bit ? w : 0; });
  // The summed weights of the set bits are already a coverage up to 255, so nothing is divided.
  out = static_cast<uint8_t>(sum);
}

void MapTexture32(CImageTile32* target32, CImageTile8* target8, CImageTile1* target1,
                  const NRECT& rect, const CImageTile8* mask, const CImageTile32& texture,
                  float shownWidth, float shownHeight, const TTextureMapParam& param,
                  CDitherRef dither) {
  int w, h;
  if (!TargetExtent(target32, target8, target1, w, h)) return;
  // Declared at this level because tex may refer to it until the walk has ended.
  CImageTile32 work;
  const bool shifted = PrepareHueShiftedTexture(work, texture, param);
  const CImageTile32& tex = shifted ? work : texture;
  // Still needed when the texture was too large for a shifted copy.
  const bool perPixelShift = !shifted && param.hueShift != 0;
  const TTargets targets{target32, target8, target1, param, dither};
  // Smoothing takes the rotating branch even at angle 0, so shownWidth and shownHeight have no
  // effect on a smoothed texture.
  const bool rotating = param.angle != 0 || param.smooth;
  if (!param.smooth) {
    // A one-bit target passes false for parallel and is walked on the calling thread.
    WalkNearest(w, h, rect, mask, param, tex, shownWidth, shownHeight, rotating, target1 == nullptr,
                [&](int x, int y, uint32_t c, int m) {
                  if (perPixelShift) c = ShiftHue(c, param.hueShift);
                  targets.Colour(x, y, c, m);
                });
    return;
  }
  WalkTarget(w, h, rect, mask, param, TextureSide(tex.Width()), TextureSide(tex.Height()),
             shownWidth, shownHeight, rotating, target1 == nullptr,
             [&](int x, int y, int64_t fx, int64_t fy, int m) {
               uint32_t c;
               SampleTextureBilinear32(tex, fx, fy, c);
               // Here the hue is shifted after the four texels are mixed, whereas a shifted copy
               // has it done before mixing.
               if (perPixelShift) c = ShiftHue(c, param.hueShift);
               targets.Colour(x, y, c, m);
             });
}

void MapTexture8(CImageTile32* target32, CImageTile8* target8, CImageTile1* target1,
                 const NRECT& rect, const CImageTile8* mask, const CImageTile8& texture,
                 float shownWidth, float shownHeight, const TTextureMapParam& param,
                 CDitherRef dither) {
  int w, h;
  if (!TargetExtent(target32, target8, target1, w, h)) return;
  const TTargets targets{target32, target8, target1, param, dither};
  const bool rotating = param.angle != 0 || param.smooth;
  if (!param.smooth) {
    WalkNearest(w, h, rect, mask, param, texture, shownWidth, shownHeight, rotating,
                target1 == nullptr,
                [&](int x, int y, uint8_t t, int m) { targets.Density(x, y, t, m); });
    return;
  }
  WalkTarget(w, h, rect, mask, param, TextureSide(texture.Width()), TextureSide(texture.Height()),
             shownWidth, shownHeight, rotating, target1 == nullptr,
             [&](int x, int y, int64_t fx, int64_t fy, int m) {
               uint8_t t;
               SampleTextureBilinear8(texture, fx, fy, t);
               targets.Density(x, y, t, m);
             });
}

void MapTexture1(CImageTile32* target32, CImageTile8* target8, CImageTile1* target1,
                 const NRECT& rect, const CImageTile8* mask, const CImageTile1& texture,
                 float shownWidth, float shownHeight, TTextureMapParam& param) {
  int w, h;
  if (!TargetExtent(target32, target8, target1, w, h)) return;
  // param is the caller's own object, so the caller sees smoothing switched off after the call.
  if (target1) param.smooth = false;
  const TTargets targets{target32, target8, target1, param, CDitherRef()};
  // Unlike the other two functions, smoothing alone does not select the rotating branch, so at
  // angle 0 the shown size still applies.
  const bool rotating = param.angle != 0;
  WalkTarget(w, h, rect, mask, param, TextureSide(texture.Width()), TextureSide(texture.Height()),
             shownWidth, shownHeight, rotating, true,
             [&](int x, int y, int64_t fx, int64_t fy, int m) {
               // At angle 0 the nearest texel is taken even with smoothing on.
               if (param.smooth && rotating) {
                 uint8_t k;
                 SampleTextureBilinear1(texture, fx, fy, k);
                 // The bit is passed as 1 and the coverage k carries the result; k = 0 brings the
                 // strength to 0, and nothing is painted.
                 targets.Pattern(x, y, 1, k, true, m);
               } else {
                 targets.Pattern(x, y, Texel(texture, fx, fy), 0, false, m);
               }
             });
}

}  // namespace gesk
