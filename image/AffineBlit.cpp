/*
 * Copies pictures turned, scaled or mirrored, and stretches single rows. The picture functions
 * work backwards: each target pixel looks up its place in the source, which moves by a constant
 * 16.16 fixed-point step per column and per row. TransformImage goes through TransformImageRect,
 * which reduces mirroring to an angle, a shifted centre and a scale vector for AffineBlit32. The
 * row functions at the end use the same fixed-point stepping along one source row and choose the
 * way of writing by param.kind.
 */
#include "image/AffineBlit.h"

#include <algorithm>
#include <cmath>

#include "base/Parallel.h"
#include "image/Bilinear.h"
#include "image/BlendMath.h"
#include "image/BlendPixel.h"
#include "image/BlitClip.h"
#include "image/BltParam.h"
#include "image/Image32.h"

namespace gesk {

namespace {

// A negative v becomes a huge unsigned number, so one comparison checks both bounds.
bool InRange(int64_t v, int size) { return static_cast<uint64_t>(v) < static_cast<uint64_t>(size); }

}  // namespace

void AffineBlit32(CImage32& target, const CImage32& source, double angle, double scale,
                  bool bilinear, const Vector2d* scaleVector, const NRECT& rect,
                  const Vector2d& centre) {
  int x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  if (!NormalizeClipRect(target.Width(), target.Height(), x, y, w, h) || scale == 0) return;
  const int sw = source.Width(), sh = source.Height();
  if (!source.Pixels() || !target.Pixels()) return;

  // The source movement for one target pixel to the right. At scale 2 and angle 0 it is (0.5, 0),
  // or 32768 in fixed point, so each source pixel covers two target columns. The scale vector is
  // applied before the turn, because it acts along the target's own axes.
  Vector2d stepX(1 / scale, 0);
  if (scaleVector) stepX.MulComponents(*scaleVector);
  stepX.Rotate(angle);
  Vector2d stepY(1 / scale, 0);
  stepY.Rotate(angle + M_PI / 2);
  const int64_t duX = ToFixed16(stepX.x), dvX = ToFixed16(stepX.y);
  const int64_t duY = ToFixed16(stepY.x), dvY = ToFixed16(stepY.y);

  // Nearest-pixel lookup adds half a pixel so that dropping the fraction rounds; bilinear lookup
  // needs the true fraction for its weights.
  const double offset = bilinear ? 0.0 : 0.5;
  // Pixel (width / 2, height / 2) of the target falls on the given centre, with halves cut down:
  // width 101 gives column 50.
  Vector2d corner(-(target.Width() / 2), -(target.Height() / 2));
  if (scaleVector) corner.MulComponents(*scaleVector);
  corner.Scale(1 / scale);
  corner.Rotate(angle);
  const int64_t u0 = ToFixed16(centre.x + offset + corner.x) + duX * x;
  const int64_t v0 = ToFixed16(centre.y + offset + corner.y) + dvX * x;

  // Each row starts from its own place, so bands of rows run on any thread.
  const uint32_t* src = source.Pixels();
  // Sized for about 32768 pixels: a width of 256 gives 128 rows, and widths from 4096 up stay at
  // 8.
  ParallelFor(y, y + h, std::max(8, (1 << 15) / std::max(1, w)), [&](int first, int last) {
    for (int row = first; row < last; ++row) {
      int64_t u = u0 + duY * row;
      int64_t v = v0 + dvY * row;
      uint32_t* dst = target.RowAddress(row) + x;
      for (int i = 0; i < w; ++i, u += duX, v += dvX) {
        const int64_t px = u >> 16, py = v >> 16;
        if (!bilinear) {
          // Target pixels that fall outside the source keep their old colour.
          if (InRange(px, sw) && InRange(py, sh)) dst[i] = src[py * sw + px];
          continue;
        }
        // The blend also reads the pixels to the right and below, so the last source column and
        // row cannot be its upper left corner.
        if (!InRange(px, sw - 1) || !InRange(py, sh - 1)) continue;
        const uint32_t* p = src + py * sw + px;
        const uint32_t a = p[0], b = p[1], c = p[sw], d = p[sw + 1];
        if (a == b && a == c && a == d) {
          dst[i] = a;
          continue;
        }
        dst[i] = MixFour(a, b, c, d, BilinearWeights(FixedFraction(u), FixedFraction(v)));
      }
    }
  });
}

void AffineBlitFull32(CImage32& target, const CImage32& source, double angle, double scale,
                      bool bilinear, const Vector2d* scaleVector, double cx, double cy) {
  AffineBlit32(target, source, angle, scale, bilinear, scaleVector,
               NRECT(0, 0, target.Width(), target.Height()), Vector2d(cx, cy));
}

void TransformImageRect(CImage32& target, const NRECT& rect, const CImage32& source, double angle,
                        double scale, bool smooth, double mx, double my, double cx, double cy) {
  // A mirrored target column p shows what unmirrored column w - 1 - p would
  // (rows likewise): the axis is the middle of the picture, not the pixel
  // edge at w / 2, so that no column falls outside a source of the target's
  // size. Moves the source centre by the difference, turned with the picture.
  if (scale != 0 && (mx < 0 || my < 0)) {
    const int w = target.Width(), h = target.Height();
    // A width of 100 gives 99 - 100 = -1, and a width of 101 gives 100 - 100 = 0. This uses the
    // angle and signs as passed, so it comes before the vertical mirror is rewritten.
    Vector2d shift(mx < 0 ? w - 1 - 2 * (w / 2) : 0, my < 0 ? h - 1 - 2 * (h / 2) : 0);
    shift.Scale(1 / scale);
    shift.Rotate(angle);
    cx += shift.x;
    cy += shift.y;
  }
  // A vertical mirror is a horizontal one turned half round.
  if (my < 0) {
    angle += M_PI;
    // With both mirrors set this cancels the horizontal one, leaving just the half turn.
    mx = -mx;
  }
  const Vector2d mirror(mx < 0 ? -1.0 : 1.0, 1.0);
  AffineBlit32(target, source, angle, scale, smooth, mx < 0 ? &mirror : nullptr, rect,
               Vector2d(cx, cy));
}

void TransformImage(CImage32& target, const CImage32& source, double angle, double scale,
                    bool smooth, double mx, double my, double cx, double cy) {
  TransformImageRect(target, NRECT(0, 0, target.Width(), target.Height()), source, angle, scale,
                     smooth, mx, my, cx, cy);
}

void ScaledRow1To32(const TBltParam32& param, const uint8_t* src, uint32_t* dst, int dx, int count,
                    int64_t pos, int64_t step) {
  if (!src || !dst) return;
  const uint32_t c = param.color;
  const int op = param.opacity;
  uint32_t* d = dst + dx;
  const auto bit = [src](int64_t p) {
    // Bits count from the lowest up: position 10 is bit 2 of byte 1. The caller keeps pos inside
    // the source row for all count steps.
    const int64_t i = p >> 16;
    return (src[i >> 3] >> (i & 7)) & 1;
  };
  switch (param.kind) {
    // Set bits become opaque black and clear ones white; colour and opacity play no part.
    case 0:
      for (int i = 0; i < count; ++i, pos += step) d[i] = bit(pos) ? 0xFF000000u : 0xFFFFFFFFu;
      break;
    case 6:
      for (int i = 0; i < count; ++i, pos += step) {
        if (bit(pos)) d[i] = BlendPixelOverOpaque(d[i], c, op);
      }
      break;
    case 22:
      for (int i = 0; i < count; ++i, pos += step) {
        if (bit(pos)) d[i] = BlendPixelOver(d[i], c, op);
      }
      break;
    default:
      break;
  }
}

void ScaledRow8To32(const TBltParam32& param, const uint8_t* src, uint32_t* dst, int dx, int count,
                    int64_t pos, int64_t step) {
  if (!src || !dst) return;
  const uint32_t c = param.color;
  const int op = param.opacity;
  uint32_t* d = dst + dx;
  switch (param.kind) {
    case 0:
      // The source value becomes the alpha, zero included, and the opacity is not used.
      for (int i = 0; i < count; ++i, pos += step) d[i] = WithAlpha(c, src[pos >> 16]);
      break;
    case 6:
      for (int i = 0; i < count; ++i, pos += step) {
        const int v = src[pos >> 16];
        if (v == 0) continue;
        // 65025 is 255 x 255: with value and opacity both full, the colour is stored without
        // blending. Otherwise the two multiply, so 128 and 128 give 64.
        d[i] = op * v == 65025 ? c : BlendPixelOverOpaque(d[i], c, div255(op * v));
      }
      break;
    case 22:
      for (int i = 0; i < count; ++i, pos += step) {
        const int v = src[pos >> 16];
        if (v != 0) d[i] = BlendPixelOver(d[i], c, div255(op * v));
      }
      break;
    default:
      break;
  }
}

void GatherRowByStep(const TBltParam32& param, const uint32_t* src, uint32_t* dst, int dx,
                     int count, int64_t pos, int64_t step) {
  if (!src || !dst || param.kind != 0) return;
  // From pos 0, a step of 32768 reads source pixels 0, 0, 1, 1 and so doubles the row.
  for (int i = 0; i < count; ++i, pos += step) dst[dx + i] = src[pos >> 16];
}

}  // namespace gesk
