// The stroke renderer against a plain, slow restatement of its rules: the
// walk along the stroke (dab size, opacity, spacing, skipping, sampling
// direction, bounds), the dab of every mask kind, the watercolour pick-up
// and mixing, round bristles, and the per-segment rebuild of the layer.
// The reference calls the same dab rasterisers and blits as the renderer;
// what it restates is which of them run, where, and with what.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "base/CrtRandom.h"
#include "brush/BrushBitmap.h"
#include "brush/BrushInfo.h"
#include "brush/ColourMix.h"
#include "brush/MangaBrush.h"
#include "brush/StampLine.h"
#include "brush/Stroke.h"
#include "brush/TileDab.h"
#include "filters/FilterArea.h"
#include "filters/GaussBlur.h"
#include "image/BlendPixel.h"
#include "image/PixelValue.h"
#include "image/Random.h"
#include "image/RectHelpers.h"
#include "image/RotatedImage.h"
#include "image/TileBlit.h"
#include "image/TileImageCopy.h"

namespace gesk {
namespace {

// More runs with KV_REFERENCE_CASES=n for a longer run by hand.
int Runs(int normal) {
  const char* env = std::getenv("KV_REFERENCE_CASES");
  return env ? std::atoi(env) : normal;
}

int A8(uint32_t c) { return static_cast<int>(c >> 24); }
int R8(uint32_t c) { return static_cast<int>((c >> 16) & 255); }
int G8(uint32_t c) { return static_cast<int>((c >> 8) & 255); }
int B8(uint32_t c) { return static_cast<int>(c & 255); }

// ---- plain restatements of the small rules ----

int RefPickMip(double s, double& levelScale, double& residual) {
  // The test is written negated so that NaN fails it too and gets -1, with both outputs left as
  // they were. Above that, level i covers scales over 0.5^(i+1) up to and including 0.5^i, which
  // keeps the residual of levels 1 to 6 above 0.5 and at most 1. A scale of 0.3 gives level 1 with
  // residual 0.6, and exactly 0.25 gives level 2 with residual 1. Level 0 also takes scales over 1
  // and passes them on unchanged.
  if (!(s > 1.0 / 128)) return -1;
  if (s > 0.5) {
    levelScale = 1.0;
    residual = s;
    return 0;
  }
  for (int i = 1; i <= 6; ++i) {
    if (s > std::pow(0.5, i + 1)) {
      levelScale = std::pow(0.5, i);
      residual = s / levelScale;
      return i;
    }
  }
  return -1;
}

std::vector<Vector2d> RefGrid17(double x, double y, double side) {
  std::vector<Vector2d> pts;
  // Both ends are included, so 17 points per axis stand side / 16 apart and the list holds 289,
  // row by row. With side 16 around (10, 10) they run from 2 to 18 in steps of 1.
  for (int i = 0; i <= 16; ++i)
    for (int j = 0; j <= 16; ++j)
      pts.push_back(Vector2d(x - side / 2 + j * side / 16, y - side / 2 + i * side / 16));
  return pts;
}

// Averages colour weighted by alpha, so transparent points add nothing to the hue, while the alpha
// itself is averaged over the whole list. One opaque red point and one fully transparent point
// give full red at alpha 127, since the divisions round down. An empty list has sa 0 and returns
// before the division by n. The cast to int cuts towards zero, so a point at -0.5 reads column or
// row 0.
uint32_t RefPick32(const CImageTile32& img, const std::vector<Vector2d>& pts) {
  int64_t sr = 0, sg = 0, sb = 0, sa = 0;
  for (const Vector2d& p : pts) {
    const uint32_t c = img.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    sr += int64_t{A8(c)} * R8(c);
    sg += int64_t{A8(c)} * G8(c);
    sb += int64_t{A8(c)} * B8(c);
    sa += A8(c);
  }
  if (sa == 0) return 0;
  const int64_t n = static_cast<int64_t>(pts.size());
  return static_cast<uint32_t>((sa / n) << 24 | (sr / sa) << 16 | (sg / sa) << 8 | (sb / sa));
}

int RefPick8(const CImageTile8& img, const std::vector<Vector2d>& pts) {
  if (pts.empty()) return 0;
  int64_t s = 0;
  for (const Vector2d& p : pts) s += img.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  return static_cast<int>(s / static_cast<int64_t>(pts.size()));
}

// The watercolour state as plain doubles. Start32 or Start8 sets it at the start of a stroke, then
// each drawn dab calls Mix32 or Mix8 before it takes its colour, so rounding to bytes never feeds
// back into the next step. base keeps the brush colour that the mix is drawn back to.
struct RefMix {
  double r = 0, g = 0, b = 0;
  uint32_t base = 0;
  void Start32(uint32_t picked, uint32_t colour, double k) {
    base = colour;
    const double t = A8(picked) * (1.0 / 255) * k;
    r = R8(colour) + t * (R8(picked) - R8(colour));
    g = G8(colour) + t * (G8(picked) - G8(colour));
    b = B8(colour) + t * (B8(picked) - B8(colour));
  }
  void Start8(int picked, uint32_t colour, double k) {
    const int d = 255 - LumaOfPixel(colour);
    // On 8 bits the mix uses the red channel alone. The inverted luma goes into the red byte of
    // base because Mix8 reads it back with R8.
    base = (base & 0xFF00FFFFu) | static_cast<uint32_t>(d) << 16;
    r = d + (picked - d) * k;
  }
  // First each channel moves towards the alpha-weighted mean of the four samples, by f times their
  // mean alpha, then towards the brush colour by gr. A channel at 100 over four opaque samples of
  // 200 with f 0.2 goes to 120, and with gr 0.15 and base 100 it comes back to 117. If the four
  // samples are transparent, the first step has weight 0, so the t of 0 does not darken the mix.
  void Mix32(const uint32_t c[4], double f, double gr) {
    const int a = A8(c[0]) + A8(c[1]) + A8(c[2]) + A8(c[3]);
    const double v = (a / 4.0) / 255;
    double* ch[3] = {&r, &g, &b};
    int (*get[3])(uint32_t) = {R8, G8, B8};
    for (int k = 0; k < 3; ++k) {
      double t = 0;
      if (a != 0) {
        double s = 0;
        for (int i = 0; i < 4; ++i) s += get[k](c[i]) * A8(c[i]);
        t = s / a;
      }
      *ch[k] = *ch[k] + v * f * (t - *ch[k]);
      *ch[k] = *ch[k] + gr * (get[k](base) - *ch[k]);
    }
  }
  void Mix8(const int v[4], double f, double gr) {
    r = r + ((v[0] + v[1] + v[2] + v[3]) * 0.25 - r) * f;
    r = r + (R8(base) - r) * gr;
  }
  uint32_t Colour32() const {
    // Channels are cut, not rounded, and added without masking. That relies on each lying in 0 to
    // 255, which holds while the weights of the mixing steps stay within 0 to 1.
    return 0xFF000000u + (static_cast<uint32_t>(static_cast<int>(r)) << 16) +
           (static_cast<uint32_t>(static_cast<int>(g)) << 8) +
           static_cast<uint32_t>(static_cast<int>(b));
  }
};

// ---- the reference renderer ----

struct RefTargets {
  // depth is 32, 8 or 1 and decides which layer and before pair is used. Layer and before images
  // are addressed in layer coordinates; the masks, the selection, the stroke image and the effect
  // images are canvas-sized and addressed with offX and offY added. The pointers are borrowed: the
  // images must outlive the renderer.
  int depth = 32;
  CImageTile32 *layer32 = nullptr, *before32 = nullptr, *strokeImage = nullptr;
  CImageTile8 *layer8 = nullptr, *before8 = nullptr;
  CImageTile1 *layer1 = nullptr, *before1 = nullptr;
  CImageTile8 *mask = nullptr, *mask2 = nullptr, *selection = nullptr;
  CImageTile32* effect32 = nullptr;
  CImageTile8* effect8 = nullptr;
  const CImage32* pattern32 = nullptr;
};

// Segment is the entry point. It walks the stroke, asks MinDistance whether the place is far
// enough from the last dab, lets Dab draw and then lets Finish rebuild the layer inside the
// returned rect. One object must serve the calls of a stroke in order, because the last dab, the
// mix, the stamp history and the previous rect carry over from one call to the next.
struct RefRenderer {
  int kind = 0;
  RefTargets t;
  int offX = 0, offY = 0;
  bool protectAlpha = false;
  uint32_t startTick = 0;
  int lastEnd = 0;
  bool firstDab = true;
  double lastDabX = 0, lastDabY = 0;
  NRECT segmentRect;
  int dabs = 0;
  RefMix mix;
  TStampHistory history;
  // Where the walk is, for the kinds that look along the stroke.
  const CBrushStroke* curStroke = nullptr;
  int curI = 0;
  double curF = 0;
  double bitmapSpacing = 0;

  void Begin(CBrushStroke& st, const TBrushDrawParams& dp) {
    if (st.points.empty()) return;
    const CBrushInfo& b = *st.GetBrush();
    const double x0 = st.points[0].x, y0 = st.points[0].y;
    const double w = b.ScaleByPressure(dp.width, 1.0);
    if (kind == 2 || kind == 8) {
      // The colour is picked up over a square half as wide as the brush at full pressure, around
      // the stroke's first point even if the call starts further along. A values[1] of 100 gives k
      // 0, so the stroke starts in the plain brush colour and ignores what lies below.
      const double k = 1 - b.property.values[1] / 100.0;
      const std::vector<Vector2d> grid = RefGrid17(x0, y0, w / 2);
      if (t.depth == 32) mix.Start32(RefPick32(*t.layer32, grid), dp.colour, k);
      if (t.depth == 8) mix.Start8(RefPick8(*t.layer8, grid), dp.colour, k);
    }
    lastDabX = x0;
    lastDabY = y0;
  }

  // The gap is in dab radii, not pixels, since Segment divides the distance by K. With K 10, kind
  // 0 waits for 1 pixel of travel and kind 5 for 2.
  double MinDistance() const {
    switch (kind) {
      case 0:
      case 1:
      case 4:
        return 0.1;
      case 3:
      case 9:
      case 2:
      case 8:
      case 7:
      case 12:
        return t.depth == 1 && kind != 7 && kind != 12 ? 0.1 : 0.15;
      case 5:
        return 0.2;
      case 15:
        return bitmapSpacing;
      case 13:
        return 0.01;
      default:
        return 0.01;
    }
  }

  // 8-bit dab of the pen family into a canvas-sized mask.
  void MaskDab(CImageTile8& m, double x, double y, double r, int opacity, bool maxMode, bool soft,
               int grid, int sx, int sy, const TBrushDrawParams& dp, bool noise) {
    // The mask is addressed in canvas coordinates, so the offset is added to the centre and the
    // dab call itself gets offset 0. Dabs drawn straight on a layer keep the layer position and
    // pass offX and offY along instead.
    TDabParam8 q;
    q.value = 255;
    q.opacity = static_cast<uint8_t>(opacity);
    q.maxMode = maxMode;
    q.softFalloff = soft;
    q.antiAlias = dp.antiAlias;
    q.grid = grid;
    q.stepX = sx;
    q.stepY = sy;
    q.noise = noise ? dp.noise : 0;
    DrawTileDab8(m, t.selection, 0, 0, x + offX, y + offY, r, q);
  }

  double Bristles(const CBrushInfo& b, const TBrushDrawParams& dp, double x, double y, double K,
                  double kmax, int P) {
    // Seeding again for each dab repeats the same random series, so the bristles keep their angles
    // and relative distances from the centre along the stroke. The number and order of RandomUnit
    // calls below must match the renderer's, or later bristles come out elsewhere.
    CrtSrand(startTick);
    // Integer steps from left to right: kmax 17 gives 5, times 80 is 400, divided by 50 is 8
    // bristles. kmax is the radius at full pressure, so the count does not change with the pen.
    int count = static_cast<int>(kmax / 3) * b.property.values[0] / 50;
    count = std::max(count, 6);
    double smallest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < count; ++i) {
      const double a = RandomUnit();
      double d = RandomUnit() * 0.65;
      if (i < count / 3) d += RandomUnit() * 0.35;
      const double bx = x + std::cos(a * 2 * M_PI) * d * K;
      const double by = y + std::sin(a * 2 * M_PI) * d * K;
      const double q = (RandomUnit() * 0.3 + 0.7) * b.property.values[1] * 0.01 * 2;
      const double br = std::max(K * q / 12, 1.5);
      int o = P;
      if (RandomUnit() > b.property.values[2] * 0.01) {
        // The number is drawn on 1 bit as well, though it is not used there, so that the series
        // stays the same at each depth.
        const double rnd = RandomUnit();
        if (t.depth != 1) o = static_cast<int>(rnd * o);
      }
      if (t.depth == 1) {
        Bit1(dp, bx, by, br, P, TDabSampling{4, 1, 1});
      } else {
        MaskDab(*t.mask, bx, by, br, o, true, false, 4, 1, 1, dp, true);
      }
      smallest = std::min(smallest, br);
    }
    // The caller puts this in place of K, so the step along the stroke follows the finest bristle.
    // With at least 6 bristles it is a finite number.
    return smallest;
  }

  void Bit1(const TBrushDrawParams& dp, double x, double y, double r, int P, TDabSampling s) {
    TDabParam8 q;
    q.value = (kind == 1) ? 0 : (IsDarkColour(dp.colour) ? 1 : 0);
    q.opacity = static_cast<uint8_t>(P);
    q.antiAlias = dp.antiAlias;
    q.SetSampling(s);
    q.noise = dp.noise;
    if (r > 10 && !t.selection && !dp.noise)
      FillTileCircle1(*t.layer1, t.selection, offX, offY, x, y, r, q);
    else
      DrawTileDab1(*t.layer1, t.selection, offX, offY, x, y, r, q);
  }

  // A bitmap tip: the mip level nearest the dab's size, turned along the
  // stroke when asked, laid down as coverage.
  bool BitmapTip(const CBrushInfo& b, const TBrushDrawParams& dp, double x, double y, double& K,
                 int P) {
    // Without a tip nothing is drawn and the dab is not counted. The early returns of true further
    // down, for a level below 0 or an empty work image, do count as a dab although no pixel
    // changes, so the last dab position moves on as well.
    if (!b.bitmap) return false;
    CMangaBrushBitmap& tip = *b.bitmap;
    const int side = std::max(tip.GetImage().Width(), tip.GetImage().Height());
    double ls = 0, res = 0;
    // The scale is the dab's diameter over the tip's longer side. K 6 with a 40 pixel tip gives
    // 0.3: level 1, drawn at residual 0.6.
    const int level = RefPickMip(2 * K / side, ls, res);
    if (level < 0) return true;
    const CImage8& img = *tip.GetMipmap().GetLevel(level);
    double angle = 0;
    if (b.property.values[1] != 0) {
      double x0, y0, x1, y1, pr, L;
      // The direction comes from two places on the curve 0.01 of an index apart, and the second
      // rolls over into the next segment: 0.995 becomes 0.005 of segment i + 1. The curve is used
      // here even if the stroke itself is walked in straight lines. Two equal places leave the
      // angle 0.
      curStroke->InterpolateCurve(curI, curF, x0, y0, pr, L);
      int i1 = curI;
      double f1 = curF + 0.01;
      if (f1 >= 1) {
        ++i1;
        f1 -= 1;
      }
      curStroke->InterpolateCurve(i1, f1, x1, y1, pr, L);
      const double dx = x1 - x0, dy = y1 - y0;
      angle = (dx == 0 && dy == 0) ? 0 : -std::atan2(dy, dx);
    }
    const int lside = std::max(img.Width(), img.Height());
    // A turned square needs up to about 1.414 times its side, hence 1.42; an upright one gets a
    // tenth as margin. Level side 20 at residual 0.6 gives a work image of 17 pixels turned and 13
    // upright. K grows by the same 1.42, so the caller's rect takes in the corners.
    const int n = static_cast<int>(lside * res * (angle != 0 ? 1.42 : 1.1));
    if (angle != 0) K *= 1.42;
    if (n < 1) return true;
    CImage8 work(n, n);
    work.Fill(0);
    DrawRotatedImage8(work, img, angle, res, dp.antiAlias);
    const int left = static_cast<int>(x - n / 2), top = static_cast<int>(y - n / 2);
    if (t.selection) {
      TBltParam8 keep;
      keep.kind = 5;
      ApplyTileMask8(keep, work, left + offX, top + offY, *t.selection);
    }
    if (t.depth == 32) {
      TBltParam32 paint;
      paint.kind = 22;
      paint.color = dp.colour;
      paint.opacity = static_cast<uint8_t>(P);
      CompositeCoverage32(paint, *t.layer32, left, top, work);
    } else if (t.depth == 8) {
      TBltParam8 paint;
      paint.kind = 12;
      paint.value = static_cast<uint8_t>(255 - LumaOfPixel(dp.colour));
      paint.opacity = static_cast<uint8_t>(P);
      BlitImage(paint, *t.layer8, left, top, work);
    } else {
      TBltParam1 paint;
      paint.kind = LumaOfPixel(dp.colour) > 127 ? 4 : 2;
      CompositeCoverage1(paint, *t.layer1, left, top, work);
    }
    return true;
  }

  // Draws one dab; false when the kind has no path here.
  bool Dab(const CBrushInfo& b, const TBrushDrawParams& dp, double x, double y, double& K, int P,
           TDabSampling s, double kmax) {
    // These kinds paint straight on the layer, so Finish does not restore or repaint anything for
    // them. The kinds that fill a mask or the stroke image reach the layer in Finish instead. K is
    // passed by reference because the bristles and the turned bitmap tip change the size that the
    // caller goes on with.
    if (kind == 3 || kind == 12 || (t.depth == 1 && (kind == 9 || kind == 2 || kind == 8))) {
      const bool pat = kind == 12;
      if (t.depth == 32) {
        TDabParam d;
        d.color = dp.colour;
        d.opacity = static_cast<uint8_t>(P);
        d.antiAlias = dp.antiAlias;
        d.samples = 5;
        if (pat) d.SetSampling(s);
        d.soft = pat ? b.softEdge : 1;
        d.fullBlend = !protectAlpha;
        d.noise = dp.noise;
        if (pat) d.pattern32 = t.pattern32;
        DrawTileDab32(*t.layer32, t.selection, offX, offY, x, y, K, d);
      } else {
        TDabParam8 q;
        q.value = static_cast<uint8_t>(pat ? InkDensity(dp.colour) : 255 - LumaOfPixel(dp.colour));
        if (t.depth == 1) q.value = IsDarkColour(dp.colour) ? 1 : 0;
        q.opacity = static_cast<uint8_t>(P);
        q.antiAlias = dp.antiAlias;
        q.grid = 5;
        if (pat) q.SetSampling(s);
        q.softFalloff = pat ? b.softEdge : 1;
        q.noise = (t.depth == 1 && !pat) ? 1 : dp.noise;
        if (pat) q.pattern32 = t.pattern32;
        if (t.depth == 8) DrawTileDab8(*t.layer8, t.selection, offX, offY, x, y, K, q);
        if (t.depth == 1) DrawTileDab1(*t.layer1, t.selection, offX, offY, x, y, K, q);
      }
      return true;
    }
    if (kind == 15) return BitmapTip(b, dp, x, y, K, P);
    // Below 32 bits the copy goes on the layer at once. At 32 bits this kind just marks the mask,
    // and Finish copies from the image before the stroke.
    if (kind == 7 && t.depth != 32) {
      TDabParam8 q;
      q.opacity = static_cast<uint8_t>(P);
      q.antiAlias = dp.antiAlias;
      q.grid = 4;
      q.softFalloff = b.softEdge;
      q.noise = dp.noise;
      if (t.depth == 8)
        DrawCopyDab8(*t.layer8, t.selection, offX, offY, x, y, K, q, b.copyOffsetX, b.copyOffsetY);
      else
        DrawCopyDab1(*t.layer1, t.selection, offX, offY, x, y, K, q, b.copyOffsetX, b.copyOffsetY);
      return true;
    }
    if (t.depth == 1) {
      if (kind == 0 || kind == 1) {
        Bit1(dp, x, y, K, P, s);
        return true;
      }
      if (kind == 13) {
        K = Bristles(b, dp, x, y, K, kmax, P);
        return true;
      }
      if (kind == 4) {
        MaskDab(*t.mask, x, y, K, P, true, false, s.samples, s.stepX, s.stepY, dp, true);
        MaskDab(*t.mask2, x, y, K * (1 - b.property.values[0] / 100.0), P, true, false, s.samples,
                s.stepX, s.stepY, dp, true);
        return true;
      }
      return false;
    }
    switch (kind) {
      case 0:
        MaskDab(*t.mask, x, y, K, P, true, false, s.samples, s.stepX, s.stepY, dp, true);
        return true;
      case 4:
        MaskDab(*t.mask, x, y, K, P, true, false, s.samples, s.stepX, s.stepY, dp, true);
        // The second mask gets a smaller dab at the same centre: values[0] of 25 turns K 20 into
        // 15. Finish paints the second colour through it after the first, which leaves the first
        // colour as a rim.
        MaskDab(*t.mask2, x, y, K * (1 - b.property.values[0] / 100.0), P, true, false, s.samples,
                s.stepX, s.stepY, dp, true);
        return true;
      case 1:
        MaskDab(*t.mask, x, y, K, P, !b.softEdge, b.softEdge, s.samples, s.stepX, s.stepY, dp,
                true);
        return true;
      case 7:
        if (t.depth != 32) return false;  // 8 bits copy on the layer itself: not restated here
        MaskDab(*t.mask, x, y, K, P, false, b.softEdge, s.samples, s.stepX, s.stepY, dp, true);
        return true;
      case 5:
        MaskDab(*t.mask, x, y, K, P, false, true, 3, 1, 1, dp, false);
        return true;
      case 13:
        K = Bristles(b, dp, x, y, K, kmax, P);
        return true;
      case 9:
        if (t.depth == 32) {
          TDabParam d;
          d.color = dp.colour;
          d.opacity = static_cast<uint8_t>(P);
          d.antiAlias = dp.antiAlias;
          d.samples = 5;
          d.fullBlend = 1;
          d.soft = 1;
          d.noise = dp.noise;
          DrawTileDab32(*t.strokeImage, t.selection, 0, 0, x + offX, y + offY, K, d);
        } else {
          TDabParam8 q;
          q.value = 255;
          q.opacity = static_cast<uint8_t>(P);
          q.antiAlias = dp.antiAlias;
          q.grid = 5;
          q.softFalloff = 1;
          q.overBlend = 1;
          q.noise = dp.noise;
          DrawTileDab8(*t.mask, t.selection, 0, 0, x + offX, y + offY, K, q);
        }
        return true;
      case 2:
      case 8: {
        // The four samples are the corners of a square of half side 0.8 K: at (50, 50) with K 10
        // they lie at 42 and 58. That is about 11.3 pixels from the centre, just beyond the dab's
        // radius.
        const double h = 0.8 * K;
        const int px[4] = {static_cast<int>(x - h), static_cast<int>(x + h),
                           static_cast<int>(x + h), static_cast<int>(x - h)};
        const int py[4] = {static_cast<int>(y - h), static_cast<int>(y - h),
                           static_cast<int>(y + h), static_cast<int>(y + h)};
        const double f = b.property.values[0] * 0.01 * 0.2;
        const double g = b.property.values[1] * 0.01 * 0.15;
        if (t.depth == 32) {
          uint32_t c[4];
          for (int i = 0; i < 4; ++i) {
            c[i] = t.layer32->GetPixel(px[i], py[i]);
            // Kind 8 paints into the stroke image, and the layer receives it in Finish. Laying the
            // stroke image over the layer's pixel lets a dab pick up paint from the dabs before it
            // in the same call.
            if (kind == 8)
              c[i] = BlendPixelOver(c[i], t.strokeImage->GetPixel(px[i] + offX, py[i] + offY), 255);
          }
          // Mixing comes before drawing, so the dab already carries the colour it picked up, and a
          // position skipped by the walk does not advance the mix.
          mix.Mix32(c, f, g);
          TDabParam d;
          d.color = mix.Colour32();
          d.opacity = static_cast<uint8_t>(P);
          d.antiAlias = dp.antiAlias;
          d.samples = 5;
          d.fullBlend = kind == 8 || !protectAlpha;
          d.soft = b.softEdge;
          d.noise = dp.noise;
          if (kind == 2)
            DrawTileDab32(*t.layer32, t.selection, offX, offY, x, y, K, d);
          else
            DrawTileDab32(*t.strokeImage, t.selection, 0, 0, x + offX, y + offY, K, d);
        } else {
          int v[4];
          for (int i = 0; i < 4; ++i) v[i] = t.layer8->GetPixel(px[i], py[i]);
          mix.Mix8(v, f, g);
          TDabParam8 q;
          q.value = static_cast<uint8_t>(static_cast<int>(mix.r));
          q.opacity = static_cast<uint8_t>(P);
          q.antiAlias = dp.antiAlias;
          q.grid = 5;
          q.softFalloff = b.softEdge;
          q.noise = dp.noise;
          DrawTileDab8(*t.layer8, t.selection, offX, offY, x, y, K, q);
        }
        return true;
      }
      default:
        return false;
    }
  }

  // Mask and stroke image hold the stroke so far, not just the new segment. Painting them again
  // over a layer that already shows them would apply translucent paint twice, so the rect first
  // goes back to the state before the stroke. The 1-bit layer is put back in Finish itself.
  void Restore(const NRECT& q) {
    for (int y = q.y; y < q.y + q.height; ++y)
      for (int x = q.x; x < q.x + q.width; ++x) {
        if (t.depth == 32) t.layer32->SetPixel(x, y, t.before32->GetPixel(x, y));
        if (t.depth == 8) t.layer8->SetPixel(x, y, t.before8->GetPixel(x, y));
      }
  }

  // Divides by 255 and rounds down with shifts, exact for the sums used here, 0 to 65025: 254
  // gives 0, 255 gives 1 and 65025 gives 255.
  static int Div255(int v) { return (v + 1 + ((v + 1) >> 8)) >> 8; }
  // Mixes the four bytes, alpha included, on their own: c 0 returns a and c 255 returns e. For
  // bytes 200 and 100 with c 127 the sum is 38300, which gives 150.
  static uint32_t MixPixel(uint32_t a, uint32_t e, int c) {
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      const int va = static_cast<int>((a >> sh) & 255), ve = static_cast<int>((e >> sh) & 255);
      out |= static_cast<uint32_t>(Div255(va * (255 - c) + ve * c)) << sh;
    }
    return out;
  }
  static uint8_t MixPixel(uint8_t a, uint8_t e, int c) {
    return static_cast<uint8_t>(Div255(a * (255 - c) + e * c));
  }
  static void Blurred(CImageTile32& img, const TFilterArea& area, double r) {
    GaussBlurTiles32(&area, img, r);
  }
  static void Blurred(CImageTile8& img, const TFilterArea& area, double r) {
    GaussBlurTiles8(&area, img, r);
  }

  // Blurs the image from before the stroke into the effect image, then mixes before and effect by
  // the mask. Reading from before each time keeps later segments from blurring a blur, and no
  // Restore is needed since the result replaces the layer's pixels.
  template <class TTile>
  void Blur(const NRECT& q, const CBrushInfo& b, double kmax, TTile& layer, TTile& before,
            TTile& effect) {
    // The radius runs from kmax / 32 at values[0] of 0 to kmax / 6 at 100. For kmax 32 and a
    // setting of 50 that is about 3.17, and the margin m becomes 11.
    const double br = kmax / 32 + (kmax / 6 - kmax / 32) * b.property.values[0] / 100;
    const int m = static_cast<int>(3 * br + 2);
    if (q == segmentRect) return;
    std::vector<NRECT> strips;
    int code = 0;
    // The effect image still holds the blur inside the previous rect, so just the strips of the
    // new rect outside it are computed.
    SubtractRect(q, segmentRect, strips, code);
    for (const NRECT& strip : strips) {
      if (strip.width <= 0 || strip.height <= 0) continue;
      TTile scratch;
      scratch.Resize(layer.Width(), layer.Height());
      // The copied area is wider than the strip by m on each side, so that the blur at the strip's
      // edge reads real neighbours instead of the empty scratch image. Just the strip itself is
      // taken over afterwards.
      const NRECT g(strip.x - m, strip.y - m, strip.width + 2 * m, strip.height + 2 * m);
      for (int y = g.y; y < g.y + g.height; ++y)
        for (int x = g.x; x < g.x + g.width; ++x) scratch.SetPixel(x, y, before.GetPixel(x, y));
      TFilterArea filterArea;
      filterArea.rect = g;
      Blurred(scratch, filterArea, br);
      for (int y = strip.y; y < strip.y + strip.height; ++y)
        for (int x = strip.x; x < strip.x + strip.width; ++x) {
          // Pixels outside the layer stay as they are in the effect image.
          if (x < 0 || y < 0 || x >= layer.Width() || y >= layer.Height()) continue;
          effect.SetPixel(x + offX, y + offY, scratch.GetPixel(x, y));
        }
    }
    for (int y = q.y; y < q.y + q.height; ++y)
      for (int x = q.x; x < q.x + q.width; ++x) {
        if (x < 0 || y < 0 || x >= layer.Width() || y >= layer.Height()) continue;
        const int c = t.mask->GetPixel(x + offX, y + offY);
        layer.SetPixel(x, y,
                       MixPixel(before.GetPixel(x, y), effect.GetPixel(x + offX, y + offY), c));
      }
  }

  // q is in layer coordinates, and the masks and stroke image are read at q plus the offset. Kinds
  // that painted straight on the layer find no case here and change nothing.
  void Finish(const NRECT& q, const TBrushDrawParams& dp, const CBrushInfo& b, double kmax) {
    if (t.depth == 32) {
      TBltParam32 bp;
      bp.kind = protectAlpha ? 6 : 22;
      switch (kind) {
        case 0:
        case 10:
        case 13:
          Restore(q);
          bp.color = dp.colour;
          BlendTile8Rect(*t.layer32, bp, q.x, q.y, *t.mask, q.x + offX, q.y + offY, q.width,
                         q.height);
          break;
        case 4:
          Restore(q);
          bp.color = dp.colour;
          BlendTile8Rect(*t.layer32, bp, q.x, q.y, *t.mask, q.x + offX, q.y + offY, q.width,
                         q.height);
          bp.color = dp.colour2;
          BlendTile8Rect(*t.layer32, bp, q.x, q.y, *t.mask2, q.x + offX, q.y + offY, q.width,
                         q.height);
          break;
        case 8:
        case 9:
          Restore(q);
          BlitRect(*t.layer32, bp, q.x, q.y, *t.strokeImage, q.x + offX, q.y + offY, q.width,
                   q.height);
          break;
        case 1:
        case 11:
          Restore(q);
          bp.kind = 17;
          BlendTile8Rect(*t.layer32, bp, q.x, q.y, *t.mask, q.x + offX, q.y + offY, q.width,
                         q.height);
          break;
        case 5:
          Blur(q, b, kmax, *t.layer32, *t.before32, *t.effect32);
          break;
        case 7:
          Restore(q);
          for (int y = q.y; y < q.y + q.height; ++y)
            for (int x = q.x; x < q.x + q.width; ++x) {
              // The source is read from the before image at the shifted place, so the stroke does
              // not copy paint it laid down itself. The mask value serves as the opacity.
              const int m = t.mask->GetPixel(x + offX, y + offY);
              if (m != 0)
                t.layer32->BlendPixel(x, y,
                                      t.before32->GetPixel(x + b.copyOffsetX, y + b.copyOffsetY),
                                      static_cast<uint8_t>(m));
            }
          break;
        default:
          break;
      }
    } else if (t.depth == 8) {
      TBltParam8 bp;
      switch (kind) {
        case 0:
        case 9:
        case 10:
        case 13:
          Restore(q);
          bp.kind = 12;
          bp.value = static_cast<uint8_t>(InkDensity(dp.colour));
          BlitRect(*t.layer8, bp, q.x, q.y, *t.mask, q.x + offX, q.y + offY, q.width, q.height);
          break;
        case 4:
          Restore(q);
          bp.kind = 12;
          bp.value = static_cast<uint8_t>(InkDensity(dp.colour));
          BlitRect(*t.layer8, bp, q.x, q.y, *t.mask, q.x + offX, q.y + offY, q.width, q.height);
          bp.value = static_cast<uint8_t>(InkDensity(dp.colour2));
          BlitRect(*t.layer8, bp, q.x, q.y, *t.mask2, q.x + offX, q.y + offY, q.width, q.height);
          break;
        case 5:
          Blur(q, b, kmax, *t.layer8, *t.before8, *t.effect8);
          break;
        case 1:
        case 11:
          Restore(q);
          bp.kind = 4;
          BlitRect(*t.layer8, bp, q.x, q.y, *t.mask, q.x + offX, q.y + offY, q.width, q.height);
          break;
        default:
          break;
      }
    } else if (kind == 4) {
      // On 1 bit, kind 4 is the one kind collected in masks, so it alone is put back and painted
      // again, the inner mask after the outer.
      for (int y = q.y; y < q.y + q.height; ++y)
        for (int x = q.x; x < q.x + q.width; ++x)
          t.layer1->SetPixel(x, y, t.before1->GetPixel(x, y));
      TBltParam1 bp;
      bp.kind = 2;
      PaintCoverageRect(*t.layer1, bp, q.x, q.y, *t.mask, q.x + offX, q.y + offY, q.width,
                        q.height);
      bp.kind = 4;
      PaintCoverageRect(*t.layer1, bp, q.x, q.y, *t.mask2, q.x + offX, q.y + offY, q.width,
                        q.height);
    }
  }

  // from and to are point indices, and tt walks between them: its whole part is the segment and
  // its fraction the place in it. from must be below to, since the returned rect is built from the
  // positions visited. The result tells whether any dab was drawn, while out covers skipped
  // positions as well.
  bool Segment(CBrushStroke& st, NRECT& out, const TBrushDrawParams& dp, int from, int to) {
    double tt = from;
    const double end = to;
    // Going back means a new stroke. After calls 0 to 1 and 1 to 2, a call from 0 lies below
    // lastEnd 2 and starts over, while a call from 2 carries on. The masks are not cleared here.
    if (from < lastEnd) {
      firstDab = true;
      segmentRect = NRECT();
    }
    lastEnd = to;
    const CBrushInfo& b = *st.GetBrush();
    if (firstDab) Begin(st, dp);
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
    const double kmax = b.ScaleByPressure(dp.width, 1.0) / 2;
    bool any = false;
    dabs = 0;
    while (tt < end) {
      const int i = static_cast<int>(tt);
      const double f = tt - i;
      if (kind == 10 || kind == 11) {
        double x0, y0, x1, y1, pr, L;
        st.InterpolateLinear(i, 0, x0, y0, pr, L);
        st.InterpolateLinear(i + 1, 0, x1, y1, pr, L);
        // The stamping call gets a copy of the flag. firstDab itself is cleared below even if the
        // line missed the image and drew nothing.
        bool first = firstDab;
        bool drew = false;
        if (t.depth == 1) {
          const int bit = kind == 11 ? 0 : (IsDarkColour(dp.colour) ? 1 : 0);
          drew = StampLine1(*t.layer1, x0, y0, x1, y1, b.pixelOption, bit, 255, history, first,
                            t.selection, offX, offY);
        } else {
          drew = StampLine8(*t.mask, x0 + offX, y0 + offY, x1 + offX, y1 + offY, b.pixelOption, 255,
                            255, history, first, t.selection, 0, 0);
        }
        if (drew) {
          any = true;
          ++dabs;
        }
        // The squares hang right of and below the points they are stamped
        // at: the rect takes in their whole side.
        const double side = std::clamp(b.pixelOption, 0, 1 << 20);
        minx = std::min({minx, x0 - 3, x1 - 3});
        miny = std::min({miny, y0 - 3, y1 - 3});
        maxx = std::max({maxx, x0 + 3 + side, x1 + 3 + side});
        maxy = std::max({maxy, y0 + 3 + side, y1 + 3 + side});
        firstDab = false;
        tt += 1.0;
        continue;
      }
      double x, y, pr, L;
      if (st.lagOnePoint)
        st.InterpolateCurve(i, f, x, y, pr, L);
      else
        st.InterpolateLinear(i, f, x, y, pr, L);
      // L divides the step at the end of the loop. Without this floor a segment of no length would
      // make the step infinite.
      L = std::max(L, 0.1);
      const double p = b.PressureCurve(pr);
      // ScaleByPressure gives a width, so it is halved to a radius. The floors come before the
      // factor for soft kinds: without anti-aliasing a soft dab is at least 0.7 in radius, not
      // 0.5.
      double K = b.ScaleByPressure(dp.width, p) / 2;
      K = std::max(K, 0.1);
      if (!dp.antiAlias) K = std::max(K, 0.5);
      if (b.IsSoftKind()) K *= 1.4;
      // The cut to int comes after adding 0.45: alpha 1 gives 255, alpha 0.5 gives 127.95 and so
      // 127. Negative values and NaN become 0 and large ones 255 before the cast, which would be
      // undefined for values an int cannot hold.
      double pv = b.alpha * 255 + 0.45;
      int P = !(pv > 0) ? 0 : pv >= 255 ? 255 : static_cast<int>(pv);
      if (b.pressTrans) P = static_cast<int>(P * p + 0.45);
      // Compares movement since the last drawn dab, not since the last step. Mainly sideways and
      // mainly vertical travel take mirrored samplings, and a diameter of 250 or more drops from
      // 25 samples to 16. Equal distances, as for a first dab on the starting point, take 11.
      const double dx = std::fabs(x - lastDabX), dy = std::fabs(y - lastDabY);
      TDabSampling s;
      if (dx > dy)
        s = 2 * K < 250 ? TDabSampling{25, 5, 1} : TDabSampling{16, 4, 1};
      else if (dy > dx)
        s = 2 * K < 250 ? TDabSampling{25, 1, 5} : TDabSampling{16, 1, 4};
      else
        s = TDabSampling{11, 1, 1};
      const double R = firstDab ? 1.0 : std::sqrt(dx * dx + dy * dy) / K;
      curStroke = &st;
      curI = i;
      curF = f;
      bitmapSpacing = b.property.values[0] * 0.02;
      bool drew = false;
      if (firstDab || R >= MinDistance()) drew = Dab(b, dp, x, y, K, P, s, kmax);
      if (drew) {
        any = true;
        ++dabs;
      }
      // Dab may have changed K by now. For kind 13 it is the finest bristle, too small to describe
      // the dab, so the rect uses kmax instead. The rect grows at each position, drawn or not.
      double r = K;
      if (firstDab && dp.wideFirstRect) r = kmax + 32;
      if (kind == 13) r = kmax * 1.2 + 2;
      minx = std::min(minx, x - r);
      miny = std::min(miny, y - r);
      maxx = std::max(maxx, x + r);
      maxy = std::max(maxy, y + r);
      firstDab = false;
      double sp = 2;
      // One-segment calls with a small radius take steps ten times as long. With K 10 and L 50
      // that is 0.04 of an index per step, against 0.004 in a longer call. Bristles keep the short
      // step.
      if (std::abs(to - from) <= 1 && K < 15) sp = 20;
      if (kind == 13) sp = 2;
      tt += 0.01 * sp * std::max(K, 0.2) / L;
      // Moves just when a dab was drawn, so that the distance can grow over skipped positions
      // until it reaches the gap.
      if (drew) {
        lastDabX = x;
        lastDabY = y;
      }
    }
    // Two more pixels on each side make up for the cut to int: bounds from 10.5 to 20.2 give x 8
    // and width 13, up to 21.
    out = NRECT(static_cast<int>(minx - 2), static_cast<int>(miny - 2),
                static_cast<int>(maxx - minx + 4), static_cast<int>(maxy - miny + 4));
    // Finish must run before segmentRect is replaced, because Blur compares the two.
    Finish(out, dp, b, kmax);
    segmentRect = out;
    return any;
  }
};

// ---- the small rules ----

TEST(StrokeRenderReference, MipLevelsGridAndPickUp) {
  std::mt19937 rng(19);
  std::uniform_real_distribution<double> unit(0, 1);
  // Values at and just past the limits: 1/128 itself is rejected and 1/128 + 1e-12 is not, while
  // 0.25 and 0.5 belong to the deeper of two levels. The random scales run from 2^-8 to 4 and so
  // cross both ends.
  const double edges[] = {0,         -1, 1.0 / 128, 1.0 / 128 + 1e-12, 0.25,        0.2500001, 0.5,
                          0.5000001, 1,  3.5,       std::pow(0.5, 5),  std::nan("")};
  std::vector<double> scales(std::begin(edges), std::end(edges));
  for (int i = 0; i < 3000; ++i) scales.push_back(std::pow(2.0, -8 + 10 * unit(rng)));
  for (double s : scales) {
    double ls = -9, res = -9, rls = -9, rres = -9;
    const int got = CMangaBrush::PickMipLevel(s, ls, res);
    const int want = RefPickMip(s, rls, rres);
    ASSERT_EQ(got, want) << s;
    if (want >= 0) {
      ASSERT_EQ(ls, rls) << s;
      ASSERT_DOUBLE_EQ(res, rres) << s;
    }
  }

  for (int n = 0; n < 50; ++n) {
    const double x = unit(rng) * 200 - 50, y = unit(rng) * 200 - 50, side = unit(rng) * 300;
    // The list starts with one point because SampleGrid17 must append and not clear; hence the
    // size plus 1 and the index i + 1 below.
    std::vector<Vector2d> got = {Vector2d(7, 7)};
    SampleGrid17(got, x, y, side);
    const std::vector<Vector2d> want = RefGrid17(x, y, side);
    ASSERT_EQ(got.size(), want.size() + 1);
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_DOUBLE_EQ(got[i + 1].x, want[i].x);
      ASSERT_DOUBLE_EQ(got[i + 1].y, want[i].y);
    }
  }

  // Images with transparent, opaque and half-transparent parts, missing
  // tiles, and grids reaching past every edge.
  for (int n = 0; n < 60; ++n) {
    CImageTile32 img32;
    CImageTile8 img8;
    img32.Resize(150, 90);
    img8.Resize(150, 90);
    const int mode = n % 3;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 150; ++x) {
        if (rng() % 4 == 0) continue;
        uint32_t c = static_cast<uint32_t>(rng());
        if (mode == 0) c &= 0x00FFFFFFu;
        if (mode == 1) c |= 0xFF000000u;
        if (x < 64) img32.SetPixel(x, y, c);
        if (x >= 20) img8.SetPixel(x, y, static_cast<uint8_t>(c));
      }
    for (int k = 0; k < 10; ++k) {
      std::vector<Vector2d> pts;
      // Drawn into variables one at a time: C++ does not fix the order in which function arguments
      // are evaluated, so drawing inside the call could give other cases with another compiler.
      const double sampleGrid17X = unit(rng) * 200 - 25;
      const double sampleGrid17Y = unit(rng) * 140 - 25;
      const double sampleGrid17Side = unit(rng) * 120;
      SampleGrid17(pts, sampleGrid17X, sampleGrid17Y, sampleGrid17Side);
      ASSERT_EQ(CMangaBrush::PickColour32(img32, pts), RefPick32(img32, pts));
      ASSERT_EQ(CMangaBrush::PickValue8(img8, pts), RefPick8(img8, pts));
    }
  }
  EXPECT_EQ(CMangaBrush::PickValue8(CImageTile8(), {}), 0);
}

TEST(StrokeRenderReference, ColourMixing) {
  std::mt19937 rng(1919);
  std::uniform_real_distribution<double> unit(0, 1);
  auto colour = [&](int mode) {
    uint32_t c = static_cast<uint32_t>(rng());
    if (mode == 0) c &= 0x00FFFFFFu;
    if (mode == 1) c |= 0xFF000000u;
    return c;
  };
  for (int n = 0; n < 4000; ++n) {
    ColourMix m;
    RefMix r;
    // Each fifth case sits on an end of the range. The parity also picks the branch, so the 32-bit
    // cases get 0 there and the 8-bit cases get 1.
    const double keep = (n % 5 == 0) ? (n % 2) : unit(rng);
    if (n % 2 == 0) {
      const uint32_t picked = colour(n % 3), draw = colour(1);
      ColourMix::Start32(m, picked, draw, keep);
      r.Start32(picked, draw, keep);
      ASSERT_EQ(m.base, r.base);
      // Eight mixes run on one state, so an error in one step carries over into the later ones.
      // The doubles may differ by 1e-9, the packed colour not at all.
      for (int d = 0; d < 8; ++d) {
        uint32_t c[4];
        for (uint32_t& v : c) v = colour(static_cast<int>(rng() % 3));
        const double f = unit(rng) * 0.2, g = unit(rng) * 0.15;
        ColourMix::Mix32(m, c, f, g);
        r.Mix32(c, f, g);
        ASSERT_NEAR(m.red, r.r, 1e-9);
        ASSERT_NEAR(m.green, r.g, 1e-9);
        ASSERT_NEAR(m.blue, r.b, 1e-9);
        ASSERT_EQ(ColourMix::Colour32(m), r.Colour32());
      }
    } else {
      const int picked = static_cast<int>(rng() % 256);
      const uint32_t draw = colour(1);
      ColourMix::Start8(m, picked, draw, keep);
      r.Start8(picked, draw, keep);
      ASSERT_EQ(R8(m.base), R8(r.base));
      for (int d = 0; d < 8; ++d) {
        int v[4];
        for (int& x : v) x = static_cast<int>(rng() % 256);
        const double f = unit(rng) * 0.2, g = unit(rng) * 0.15;
        ColourMix::Mix8(m, v, f, g);
        r.Mix8(v, f, g);
        ASSERT_NEAR(m.red, r.r, 1e-9);
        ASSERT_EQ(ColourMix::Value8(m), static_cast<int>(r.r));
      }
    }
  }
}

// ---- whole strokes ----

struct Side {
  // A full set of images for one renderer. Each case has two, filled from one seed, so that the
  // renderer and the reference never share a target.
  CImageTile32 layer32, before32, strokeImage, effect32;
  CImageTile8 layer8, before8, mask, mask2, selection, effect8;
  CImageTile1 layer1, before1;
};

// Fills the layer of the given depth and leaves the other layers empty but sized, so they can be
// compared too. w and h are the layer's size, cw and ch the canvas size of the masks, selection,
// stroke and effect images.
void Fill(Side& s, int depth, int w, int h, int cw, int ch, uint32_t seed, bool content,
          bool withSelection) {
  std::mt19937 rng(seed);
  s.layer32.Resize(w, h);
  s.before32.Resize(w, h);
  s.layer8.Resize(w, h);
  s.before8.Resize(w, h);
  s.layer1.Resize(w, h);
  s.before1.Resize(w, h);
  s.strokeImage.Resize(cw, ch);
  s.effect32.Resize(cw, ch);
  s.effect8.Resize(cw, ch);
  s.mask.Resize(cw, ch);
  s.mask2.Resize(cw, ch);
  s.selection.Resize(cw, ch);
  if (content) {
    // Blocks of colour with holes, so pick-ups and restores meet both.
    for (int by = 0; by < h; by += 8)
      for (int bx = 0; bx < w; bx += 8) {
        if (rng() % 3 == 0) continue;
        const uint32_t first = static_cast<uint32_t>(rng());
        const uint32_t second = ((rng() % 2) ? 0xFF000000u : 0u);
        const uint32_t c = first | second;
        for (int y = by; y < std::min(by + 8, h); ++y)
          for (int x = bx; x < std::min(bx + 8, w); ++x) {
            if (depth == 32) s.layer32.SetPixel(x, y, c);
            if (depth == 8) s.layer8.SetPixel(x, y, static_cast<uint8_t>(c));
            if (depth == 1) s.layer1.SetPixel(x, y, c & 1);
          }
      }
  }
  // Must come after the content: restoring and blurring read the before images as the layer's
  // state at the start of the stroke.
  CopyFrom(s.before32, 0, 0, s.layer32);
  CopyFrom(s.before8, 0, 0, s.layer8);
  CopyFrom(s.before1, 0, 0, s.layer1);
  if (withSelection)
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x)
        if (x > cw / 4 && y > ch / 5) s.selection.SetPixel(x, y, static_cast<uint8_t>(x * 3 + y));
}

template <class TTile>
void ExpectSame(const TTile& a, const TTile& b, const char* what, int n) {
  ASSERT_EQ(a.Width(), b.Width());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y))
          << what << " differs at " << x << "," << y << " in case " << n;
}

// kind selects the drawing path, while brushKind goes into the settings. The two may differ, as in
// {32, 2, 8}.
struct Case {
  int depth;
  int kind;
  int brushKind;  // the settings' kind
};

// Draws random strokes with CMangaBrush on one Side and with RefRenderer on the other, and
// compares them after each call. The running number n picks options by remainders, so the place of
// a case in the list decides its offset, selection and call pattern: inserting a case changes the
// settings of those after it.
void RunStrokes(const std::vector<Case>& cases, int runs, uint32_t seed, int w = 120, int h = 96) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  int n = 0;
  for (int run = 0; run < runs; ++run)
    for (const Case& c : cases) {
      ++n;
      // At most 11, and Fill gets a canvas 12 larger than the layer, so the shifted layer stays
      // inside the masks.
      const int offX = (n % 3 == 0) ? static_cast<int>(rng() % 12) : 0;
      const int offY = (n % 3 == 0) ? static_cast<int>(rng() % 12) : 0;
      const bool withSel = n % 4 == 1;
      // Kinds whose result depends on the pixels already there get content each time; on an empty
      // layer a wrong pick-up, erase, copy or blur could go unseen.
      const bool content =
          c.kind == 2 || c.kind == 8 || c.kind == 1 || c.kind == 7 || c.kind == 5 || n % 2 == 0;
      const uint32_t fillSeed = static_cast<uint32_t>(rng());
      Side a, b;
      Fill(a, c.depth, w, h, w + 12, h + 12, fillSeed, content, withSel);
      Fill(b, c.depth, w, h, w + 12, h + 12, fillSeed, content, withSel);

      CMangaBrushBitmap tip;
      const int resizeWidth = 9 + static_cast<int>(rng() % 40);
      const int resizeHeight = 9 + static_cast<int>(rng() % 40);
      tip.GetImage().Resize(resizeWidth, resizeHeight);
      for (int y = 0; y < tip.GetImage().Height(); ++y)
        for (int x = 0; x < tip.GetImage().Width(); ++x)
          tip.GetImage().SetPixel(x, y, static_cast<uint8_t>((x * 37 + y * 11) % 3 ? rng() : 0));
      // The levels are derived from the pixels, so they are built after the last SetPixel. brush
      // keeps a pointer to tip, which must therefore live as long as brush is used.
      tip.GetMipmap().BuildAll();
      CBrushInfo brush;
      brush.bitmap = &tip;
      brush.kind = c.brushKind;
      for (int i = 0; i < 10; ++i) brush.property.values[i] = static_cast<int>(rng() % 101);
      if (c.kind == 15) brush.property.values[1] = n % 2;
      // Each seventh case takes alpha from -0.3 to 1.3, to reach the clamping of the opacity at
      // both ends.
      brush.alpha = (n % 7 == 3) ? unit(rng) * 1.6 - 0.3 : unit(rng);
      brush.pressWidth = rng() % 2;
      brush.pressTrans = rng() % 2;
      brush.minR = unit(rng);
      brush.control = (rng() % 2) ? 1.0 : 0.5 + unit(rng) * 1.5;
      brush.softEdge = rng() % 2;
      brush.copyOffsetX = static_cast<int>(rng() % 21) - 10;
      brush.copyOffsetY = static_cast<int>(rng() % 21) - 10;
      // Dot squares from one pixel to wider than the margin around the line.
      brush.pixelOption = 1 + (n * 7) % 16;

      TBrushDrawParams dp;
      dp.width = (n % 5 == 0) ? 0.5 + unit(rng) * 2 : 1 + unit(rng) * 34;
      dp.colour = static_cast<uint32_t>(rng()) | 0xFF000000u;
      dp.colour2 = static_cast<uint32_t>(rng()) | 0xFF000000u;
      dp.antiAlias = rng() % 4 != 0;
      dp.noise = n % 6 == 2;
      dp.wideFirstRect = rng() % 2;
      const bool protect = c.depth == 32 && n % 5 == 4;

      CBrushStroke stroke;
      stroke.SetBrush(&brush);
      stroke.lagOnePoint = rng() % 2;
      const int np = 3 + static_cast<int>(rng() % 3);
      for (int i = 0; i < np; ++i) {
        TStrokePoint p;
        // With w 120 the x values run from -6 to 126, so strokes also leave the image on both
        // sides.
        p.x = unit(rng) * w * 1.1 - 6;
        p.y = unit(rng) * h * 1.1 - 6;
        if (i > 0 && rng() % 6 == 0) {  // a repeated sample: a segment of no length
          p.x = stroke.points.back().x;
          p.y = stroke.points.back().y;
        }
        p.pressure = unit(rng);
        stroke.points.push_back(p);
      }

      CMangaBrush impl;
      impl.SetKind(c.kind);
      impl.SetLayerOffset(offX, offY);
      impl.SetProtectAlpha(protect);
      impl.strokeStartTick = static_cast<uint32_t>(rng());
      CImageTile8* selA = withSel ? &a.selection : nullptr;
      CImageTile8* selB = withSel ? &b.selection : nullptr;
      if (c.depth == 32)
        impl.SetTarget32(&a.layer32, &a.before32, &a.mask, &a.mask2, &a.strokeImage, selA,
                         &a.effect32);
      if (c.depth == 8) impl.SetTarget8(&a.layer8, &a.before8, &a.mask, &a.mask2, selA, &a.effect8);
      CImage32 pattern(7, 5);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
          pattern.SetPixel(x, y, (x + 2 * y) % 3 ? 0xFF2060C0u : 0x80F0A020u);
      impl.SetPattern(&pattern, nullptr, nullptr);
      if (c.depth == 1) impl.SetTarget1(&a.layer1, &a.before1, &a.mask, &a.mask2, selA);

      RefRenderer ref;
      ref.kind = c.kind;
      ref.offX = offX;
      ref.offY = offY;
      ref.protectAlpha = protect;
      ref.startTick = impl.strokeStartTick;
      ref.t.depth = c.depth;
      ref.t.layer32 = &b.layer32;
      ref.t.before32 = &b.before32;
      ref.t.strokeImage = &b.strokeImage;
      ref.t.layer8 = &b.layer8;
      ref.t.before8 = &b.before8;
      ref.t.layer1 = &b.layer1;
      ref.t.before1 = &b.before1;
      ref.t.mask = &b.mask;
      ref.t.mask2 = &b.mask2;
      ref.t.selection = selB;
      ref.t.effect32 = &b.effect32;
      ref.t.effect8 = &b.effect8;
      ref.t.pattern32 = &pattern;
      ref.history = impl.stampHistory;

      // The whole stroke at once, or live: one segment per call, then the
      // stroke again from the start (a new stroke over the same masks).
      std::vector<std::pair<int, int>> calls;
      if (n % 2 == 0) {
        calls.push_back({0, np - 1});
      } else {
        // With np 4 the calls are 0 to 1, 1 to 2, 2 to 3 and then 0 to 1 again, whose start lies
        // before the last end and so resets the walk.
        for (int i = 0; i + 1 < np; ++i) calls.push_back({i, i + 1});
        calls.push_back({0, 1});
      }
      for (const auto& [from, to] : calls) {
        NRECT outA, outB;
        const bool gotA = impl.RenderSegment(stroke, outA, dp, from, to);
        const bool gotB = ref.Segment(stroke, outB, dp, from, to);
        SCOPED_TRACE(testing::Message() << "case " << n << " depth " << c.depth << " kind "
                                        << c.kind << " segment " << from << ".." << to);
        ASSERT_EQ(gotA, gotB);
        ASSERT_EQ(impl.GetDabCount(), ref.dabs);
        ASSERT_EQ(outA.x, outB.x);
        ASSERT_EQ(outA.y, outB.y);
        ASSERT_EQ(outA.width, outB.width);
        ASSERT_EQ(outA.height, outB.height);
        // The intermediate images are compared as well as the layer, since a wrong mask may show
        // on the layer only in a later segment.
        ExpectSame(a.mask, b.mask, "mask", n);
        ExpectSame(a.mask2, b.mask2, "second mask", n);
        ExpectSame(a.strokeImage, b.strokeImage, "stroke image", n);
        ExpectSame(a.effect32, b.effect32, "effect", n);
        ExpectSame(a.effect8, b.effect8, "effect", n);
        ExpectSame(a.layer32, b.layer32, "layer", n);
        ExpectSame(a.layer8, b.layer8, "layer", n);
        ExpectSame(a.layer1, b.layer1, "layer", n);
        if (c.kind == 2 || c.kind == 8) {
          // Compared with no tolerance, so the reference has to do its arithmetic in an order that
          // rounds the same way.
          ASSERT_EQ(brush.colourMix.red, ref.mix.r);
          ASSERT_EQ(brush.colourMix.green, ref.mix.g);
          ASSERT_EQ(brush.colourMix.blue, ref.mix.b);
        }
        // An assertion in ExpectSame returns from that function alone, so this check is what stops
        // the run at the first differing call.
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
}

TEST(StrokeRenderReference, StrokesOn32Bits) {
  RunStrokes({{32, 0, 0},
              {32, 1, 1},
              {32, 4, 4},
              {32, 5, 5},
              {32, 7, 0},
              {32, 9, 9},
              {32, 3, 3},
              {32, 2, 8},
              {32, 8, 8},
              {32, 12, 0},
              {32, 10, 0},
              {32, 11, 0},
              {32, 13, 13},
              {32, 15, 15}},
             Runs(1), 32);
}

TEST(StrokeRenderReference, StrokesOn8And1Bits) {
  // The list holds 24 cases, a multiple of 2, 3 and 4, so in further runs a case keeps its call
  // pattern and its choice of offset and selection. The random numbers and the options picked by 5
  // and 7 do change.
  RunStrokes({{8, 0, 0},   {8, 1, 1},  {8, 4, 4},  {8, 5, 5},   {8, 7, 0},   {8, 9, 9},
              {8, 3, 3},   {8, 2, 8},  {8, 8, 8},  {8, 12, 0},  {8, 10, 0},  {8, 11, 0},
              {8, 13, 13}, {1, 0, 0},  {1, 1, 1},  {1, 4, 4},   {1, 7, 0},   {1, 9, 9},
              {1, 12, 0},  {1, 10, 0}, {1, 11, 0}, {1, 13, 13}, {8, 15, 15}, {1, 15, 15}},
             Runs(1), 81);
}

// The blur brush keeps its scratch tiles from segment to segment and frees
// those the stroke has left: on a layer of many tiles, strokes that jump
// across it (odd cases are drawn one segment at a time, then restarted)
// must blur exactly as with a fresh scratch image for every piece.
TEST(StrokeRenderReference, BlurStrokesAcrossManyTiles) {
  // Each case stands twice because the parity of n alternates: the first of a pair is drawn live
  // and the second in one call.
  RunStrokes({{32, 5, 5}, {32, 5, 5}, {8, 5, 5}, {8, 5, 5}}, Runs(2), 519, 700, 300);
}

// The newest segment while the pen is down: which segment, the smoothing of
// its end sample, and nothing at all without enough samples.
TEST(StrokeRenderReference, LatestSegment) {
  std::mt19937 rng(4103);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int n = 0; n < 120; ++n) {
    CBrushInfo brush;
    brush.pressWidth = rng() % 2;
    CBrushStroke a, b;
    a.SetBrush(&brush);
    a.lagOnePoint = rng() % 2;
    a.smoothLatest = rng() % 2;
    const int np = static_cast<int>(rng() % 7);
    for (int i = 0; i < np; ++i) {
      TStrokePoint p;
      p.x = unit(rng) * 100;
      p.y = unit(rng) * 80;
      p.pressure = unit(rng);
      a.points.push_back(p);
    }
    // Copied before rendering, because RenderLatest may smooth a sample inside a's own list.
    b.CopyFrom(a);
    b.SetBrush(&brush);
    const bool resmooth = rng() % 2;
    TBrushDrawParams dp;
    dp.width = 2 + unit(rng) * 20;

    CImageTile32 layerA, layerB, beforeA, beforeB;
    CImageTile8 maskA, maskB;
    for (CImageTile32* t : {&layerA, &layerB, &beforeA, &beforeB}) t->Resize(100, 80);
    maskA.Resize(100, 80);
    maskB.Resize(100, 80);
    CMangaBrush impl, ref;
    impl.SetKind(kBrushPen);
    ref.SetKind(kBrushPen);
    impl.SetTarget32(&layerA, &beforeA, &maskA, nullptr, nullptr, nullptr, nullptr);
    ref.SetTarget32(&layerB, &beforeB, &maskB, nullptr, nullptr, nullptr, nullptr);

    NRECT outA, outB;
    const bool got = impl.RenderLatest(a, outA, dp, resmooth);
    const int need = a.lagOnePoint ? 4 : 3;
    bool want = false;
    if (np >= need) {
      // With 6 samples the curve gives segment 2 to 3 and straight lines give 3 to 4.
      const int start = np - need;
      if (resmooth && b.smoothLatest) {
        // The end sample averaged with its neighbours, as the list holds them.
        const int e = start + 1;
        // A copy, written back once at the end, so the sums read the unsmoothed sample. x values
        // 10, 16 and 13 give 13.
        TStrokePoint m = b.points[static_cast<size_t>(e)];
        const TStrokePoint& p0 = b.points[static_cast<size_t>(e - 1)];
        const TStrokePoint& p2 = b.points[static_cast<size_t>(std::min(e + 1, np - 1))];
        m.x = (p0.x + m.x + p2.x) / 3;
        m.y = (p0.y + m.y + p2.y) / 3;
        m.pressure = (p0.pressure + m.pressure + p2.pressure) / 3;
        b.points[static_cast<size_t>(e)] = m;
      }
      // The expected side uses RenderSegment of the same class: what is tested here is the choice
      // of segment and the smoothing, not the dabs.
      want = ref.RenderSegment(b, outB, dp, start, start + 1);
    }
    ASSERT_EQ(got, want) << n;
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t i = 0; i < a.points.size(); ++i) {
      ASSERT_NEAR(a.points[i].x, b.points[i].x, 1e-9) << n;
      ASSERT_NEAR(a.points[i].y, b.points[i].y, 1e-9) << n;
      ASSERT_NEAR(a.points[i].pressure, b.points[i].pressure, 1e-9) << n;
    }
    if (want) {
      ASSERT_EQ(outA.x, outB.x) << n;
      ASSERT_EQ(outA.width, outB.width) << n;
      ExpectSame(maskA, maskB, "mask", n);
    } else {
      ASSERT_FALSE(maskA.HasAnyTile()) << n;
    }
  }
}

// A script brush whose script does not load: red crosses at least 20
// pixels in radius, each more than 1.3 radii from the last one, drawn with
// the renderer's own polygon fill; the segment reports what they covered.
TEST(StrokeRenderReference, CrossesOfAScriptThatDoesNotLoad) {
  std::mt19937 rng(1414);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int n = 0; n < 24; ++n) {
    CBrushInfo brush;
    brush.SetKindProgram();
    brush.scriptFile = "/nonexistent/folder/missing.lua";
    brush.pressWidth = rng() % 2;
    CBrushStroke stroke;
    stroke.SetBrush(&brush);
    stroke.lagOnePoint = rng() % 2;
    const int np = 3 + static_cast<int>(rng() % 3);
    for (int i = 0; i < np; ++i) {
      TStrokePoint p;
      p.x = unit(rng) * 160;
      p.y = unit(rng) * 120;
      p.pressure = unit(rng);
      stroke.points.push_back(p);
    }
    TBrushDrawParams dp;
    dp.width = 2 + unit(rng) * 70;
    dp.antiAlias = rng() % 2;

    CImageTile32 layerA, layerB;
    layerA.Resize(160, 120);
    layerB.Resize(160, 120);
    CMangaBrush impl, painter;
    impl.SetKind(kBrushProgram);
    impl.SetTarget32(&layerA, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    painter.SetTarget32(&layerB, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    painter.antiAlias = dp.antiAlias;

    const int to = (n % 2) ? np - 1 : 1;
    NRECT out;
    const bool got = impl.RenderSegment(stroke, out, dp, 0, to);

    // The walk: a dab every 0.01 of an index, each placed on the curve.
    NRECT area;
    int crosses = 0;
    double lastX = stroke.points[0].x, lastY = stroke.points[0].y;
    bool first = true;
    for (double t = 0; t < to; t += 0.01) {
      const int i = static_cast<int>(t);
      double x, y, pr, L, x0, y0, pr0;
      if (stroke.lagOnePoint)
        stroke.InterpolateCurve(i, t - i, x, y, pr, L);
      else
        stroke.InterpolateLinear(i, t - i, x, y, pr, L);
      // The distance is measured on the stroke's own walk, but the cross sits on the curve, so in
      // straight-line mode the two places may differ.
      stroke.InterpolateCurve(i, t - i, x0, y0, pr0, L);
      double K = std::max(brush.ScaleByPressure(dp.width, brush.PressureCurve(pr)) / 2, 0.1);
      if (!dp.antiAlias) K = std::max(K, 0.5);
      const double dist = std::sqrt((x - lastX) * (x - lastX) + (y - lastY) * (y - lastY));
      // Uses the radius before it is raised to 20, so the order of the two lines matters: K 5
      // skips moves below 0.05 pixels.
      if (!first && dist / K < 0.01) continue;
      K = std::max(K, 20.0);
      // With the least radius of 20 a new cross needs more than 26 pixels from the last one. lastX
      // and lastY move with crosses alone.
      if (first || dist > 1.3 * K) {
        const std::vector<Vector2d> a = {{x0 + 0.3 * K, y0 - 0.5 * K},
                                         {x0 + 0.5 * K, y0 - 0.3 * K},
                                         {x0 - 0.3 * K, y0 + 0.5 * K},
                                         {x0 - 0.5 * K, y0 + 0.3 * K}};
        const std::vector<Vector2d> b = {{x0 - 0.3 * K, y0 - 0.5 * K},
                                         {x0 - 0.5 * K, y0 - 0.3 * K},
                                         {x0 + 0.3 * K, y0 + 0.5 * K},
                                         {x0 + 0.5 * K, y0 + 0.3 * K}};
        area.Union(painter.FillPolygon(a, 0xFFFF0000u, 255));
        area.Union(painter.FillPolygon(b, 0xFFFF0000u, 255));
        ++crosses;
        lastX = x;
        lastY = y;
      }
      first = false;
    }
    area.Inflate(2, 2);
    ASSERT_TRUE(got);
    ASSERT_EQ(impl.GetDabCount(), crosses) << n;
    ASSERT_EQ(out.x, area.x) << n;
    ASSERT_EQ(out.y, area.y) << n;
    ASSERT_EQ(out.width, area.width) << n;
    ASSERT_EQ(out.height, area.height) << n;
    ExpectSame(layerA, layerB, "layer", n);
  }
}

// The brush preview: the S of four samples rendered in one call on private
// images, over the light checkerboard.
void RefPreview(CBrushInfo* brush, CImage32& image, uint32_t seed, bool fit) {
  const int w = image.Width(), h = image.Height();
  CImageTile32 layer, before, strokeImage, effect;
  CImageTile8 mask, mask2;
  for (CImageTile32* t : {&layer, &before, &strokeImage, &effect}) t->Resize(w, h);
  mask.Resize(w, h);
  mask2.Resize(w, h);
  if (brush) {
    CrtSrand(seed);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t c = 0;
        // Erasing and blurring need something to work on: kind 1 starts from solid grey and kind 5
        // from a checker of 2 pixel squares. The before image gets the same pixels, since it
        // stands for the layer before the stroke.
        if (brush->kind == 1) c = 0xFFB0B0B0u;
        if (brush->kind == 5) c = ((x / 2 + y / 2) % 2) ? 0xFF404040u : 0xFFFFFFFFu;
        layer.SetPixel(x, y, c);
        before.SetPixel(x, y, c);
      }
    CBrushStroke stroke;
    stroke.SetBrush(brush);
    CMangaBrush r;
    r.strokeStartTick = seed;  // the preview's bristles follow its seed
    r.SetCanvasInfo(w, h, 150, 0);
    TBrushDrawParams dp;
    InitBrushDrawParams(dp);
    dp.colour = 0xFF000000u;
    dp.wideFirstRect = 0;
    dp.antiAlias = 1;
    dp.width = brush->WidthAtPressure(1.0);
    // Height 40 caps the width at 52.
    if (fit && 1.3 * h < dp.width) dp.width = 1.3 * h;
    // Integer division: height 40 gives c 20 and q 10, so the samples stand at y 20, 10, 25 and
    // 20, with pressure rising from 0 to 1 and falling back to 0.
    const int c = h / 2, q = h / 4;
    const double pts[4][3] = {{0.05 * w, double(c), 0},
                              {0.4 * w, double(c - q), 0.6},
                              {0.75 * w, double(c + q / 2), 1.0},
                              {double(w), double(c), 0}};
    for (const auto& p : pts) {
      TStrokePoint s;
      s.x = p[0];
      s.y = p[1];
      s.pressure = p[2];
      stroke.AddPoint(s, 1.0, true, false);
    }
    r.SetKind(brush->kind);
    r.SetTarget32(&layer, &before, &mask, &mask2, &strokeImage, nullptr, &effect);
    NRECT out;
    r.RenderSegment(stroke, out, dp, 0, 3);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.SetPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xFFE8E8E8u : 0xFFFFFFFFu);
  if (brush) {
    TBltParam32 over;
    over.kind = 22;
    CompositeTileImage32(over, image, 0, 0, layer);
  }
}

TEST(StrokeRenderReference, Preview) {
  // -1 stands for no brush at all, and kind 0 keeps the kind of a newly built CBrushInfo.
  const int kinds[] = {-1, 0, 1, 4, 5, 8, 9, 13};
  const int sizes[][2] = {{90, 40}, {48, 48}, {150, 24}};
  int n = 0;
  for (int kind : kinds)
    for (const auto& size : sizes) {
      ++n;
      CBrushInfo brush;
      if (kind == 4) brush.SetKindEdge();
      if (kind == 5) brush.SetKindBlur();
      if (kind == 8) brush.SetKindWatercolor();
      if (kind == 9) brush.SetKindAir();
      if (kind == 13) brush.SetKindRound();
      if (kind == 1) brush.SetKindErase();
      // n counts sizes within kinds, so width 120 falls on the 150 by 24 image each time, where
      // fit sets a cap of 31.2 in even cases. The other widths lie between 4 and 20.
      brush.width = (n % 3 == 0) ? 120 : 4 + n % 17;
      brush.minR = 0.2;
      const bool fit = n % 2 == 0;
      const uint32_t seed = 1000u + static_cast<uint32_t>(n);
      CImage32 got(size[0], size[1]), want(size[0], size[1]);
      CBrushInfo* b = kind < 0 ? nullptr : &brush;
      CMangaBrush::DrawPreview(b, got, seed, fit);
      // The reference gets its own copy, as rendering may write to the brush, for instance to its
      // colour mix.
      CBrushInfo copy(brush);
      RefPreview(kind < 0 ? nullptr : &copy, want, seed, fit);
      for (int y = 0; y < size[1]; ++y)
        for (int x = 0; x < size[0]; ++x)
          ASSERT_EQ(got.GetPixel(x, y), want.GetPixel(x, y))
              << "kind " << kind << " size " << size[0] << "x" << size[1] << " at " << x << ","
              << y;
    }
}

}  // namespace
}  // namespace gesk
