/*
 * Works backwards from target to source: each target pixel gets a 16.16 source position, and the
 * pixel or bilinear mix found there is blended in or stored. The 32-bit functions share one walker
 * that steps the position along each row and calls a lambda per pixel; the whole-target forms pass
 * the full rect to the rect forms. The 8-bit function runs its own loop with the same arithmetic,
 * about the source's own centre. Source and target must be different images, since pixels are
 * written while others are still to be read.
 */
#include "image/RotatedImage.h"

#include <cmath>

#include "image/Bilinear.h"
#include "image/BlendMath.h"
#include "image/BlitClip.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/TileSampler.h"

namespace gesk {

namespace {

// Pixels of a 16.16 position far outside any image read as 0 anyway.
int ClampedPixel(int64_t p) {
  const int64_t v = p >> 16;
  // The low bound is -2 because the bilinear sampler also reads the pixel at +1: -2 + 1 = -1 is
  // still outside, while a far position clamped to -1 would bring in pixel 0. The high bound
  // leaves room for the same +1 without overflow.
  return v < -2 ? -2 : (v > INT32_MAX - 2 ? INT32_MAX - 2 : static_cast<int>(v));
}

}  // namespace

void SampleBilinear32(const CImage32& source, int64_t fx, int64_t fy, uint32_t& out) {
  const int x0 = ClampedPixel(fx), y0 = ClampedPixel(fy);
  const TBilinearWeights w = BilinearWeights(FixedFraction(fx), FixedFraction(fy));
  TAlphaWeightedMix mix;
  mix.Add(source.GetPixel(x0, y0), w.w00);
  mix.Add(source.GetPixel(x0 + 1, y0), w.w10);
  mix.Add(source.GetPixel(x0, y0 + 1), w.w01);
  mix.Add(source.GetPixel(x0 + 1, y0 + 1), w.w11);
  out = mix.Pixel();
}

namespace {

// Walks the pixels of the rect (x, y, w, h) of the target, handing each its
// 16.16 source position: the target's centre (integer halves) shows the
// source point (cx + 0.5, cy + 0.5), the source turned by angle and scaled
// by scale target pixels per source pixel.
template <class PerPixel>
void WalkRotatedRect(const CImage32& target, double angle, double scale, const Vector2d* axisScale,
                     int x, int y, int w, int h, double cx, double cy, TProgressCallback progress,
                     PerPixel perPixel) {
  // The source step for one target pixel to the right: at scale 2 and angle 0 it is (0.5, 0), or
  // 32768 in 16.16. The axis factors come before the turn both here and in the row starts; with
  // differing orders the rows would shear.
  Vector2d s(1 / scale, 0);
  if (axisScale) s.MulComponents(*axisScale);
  s.Rotate(angle);
  const int64_t stepX = ToFixed16(s.x), stepY = ToFixed16(s.y);
  // Taken from the target, not the rect, so a smaller rect shows the same part of the picture in
  // the same place.
  const int halfW = target.Width() / 2, halfH = target.Height() / 2;
  for (int j = y; j < y + h; ++j) {
    Vector2d p(x - halfW, j - halfH);
    if (axisScale) p.MulComponents(*axisScale);
    p.Scale(1 / scale);
    p.Rotate(angle);
    // Each row starts afresh from doubles, so the error of the fixed-point step adds up along one
    // row only.
    int64_t fx = ToFixed16(cx + 0.5 + p.x), fy = ToFixed16(cy + 0.5 + p.y);
    for (int i = x; i < x + w; ++i, fx += stepX, fy += stepY) perPixel(i, j, fx, fy);
    ReportProgressRatio(progress, j - y, h);
  }
}

}  // namespace

void DrawRotatedImageRect(CImage32& target, const CImage32& source, double angle, double scale,
                          bool smooth, const Vector2d* axisScale, int x, int y, int w, int h,
                          double cx, double cy, TProgressCallback progress) {
  if (scale == 0) return;
  if (!NormalizeClipRect(target.Width(), target.Height(), x, y, w, h)) return;
  WalkRotatedRect(target, angle, scale, axisScale, x, y, w, h, cx, cy, progress,
                  [&](int i, int j, int64_t fx, int64_t fy) {
                    uint32_t c;
                    if (smooth) {
                      SampleBilinear32(source, fx, fy, c);
                    } else {
                      c = source.GetPixel(ClampedPixel(fx), ClampedPixel(fy));
                    }
                    // Points outside the source also sample as 0, so the target shows through
                    // there.
                    if (c != 0) target.BlendPixel(i, j, c, 255);
                  });
}

void RotateImage32Rect(CImage32& target, const CImage32& source, double angle, double scale,
                       bool smooth, const Vector2d* axisScale, int x, int y, int w, int h,
                       double cx, double cy) {
  if (scale == 0 || !std::isfinite(scale) || !std::isfinite(angle)) return;
  if (!NormalizeClipRect(target.Width(), target.Height(), x, y, w, h)) return;
  WalkRotatedRect(target, angle, scale, axisScale, x, y, w, h, cx, cy, nullptr,
                  [&](int i, int j, int64_t fx, int64_t fy) {
                    uint32_t* d = target.PixelAddress(i, j);
                    if (smooth) {
                      SampleBilinear32(source, fx, fy, *d);
                    } else {
                      // The unclamped position is tested because a 0 read outside the source could
                      // not be told from a transparent source pixel, which does get stored.
                      const int64_t sx = fx >> 16, sy = fy >> 16;
                      if (sx >= 0 && sy >= 0 && sx < source.Width() && sy < source.Height())
                        *d = source.GetPixel(int(sx), int(sy));
                    }
                  });
}

void RotateImage32(CImage32& target, const CImage32& source, double angle, double scale,
                   bool smooth, double cx, double cy) {
  RotateImage32Rect(target, source, angle, scale, smooth, nullptr, 0, 0, target.Width(),
                    target.Height(), cx, cy);
}

void DrawRotatedImage(CImage32& target, const CImage32& source, double angle, double scale,
                      bool smooth, const Vector2d* axisScale, double cx, double cy,
                      TProgressCallback progress) {
  DrawRotatedImageRect(target, source, angle, scale, smooth, axisScale, 0, 0, target.Width(),
                       target.Height(), cx, cy, progress);
}

void DrawRotatedImage8(CImage8& target, const CImage8& source, double angle, double scale,
                       bool smooth) {
  if (scale == 0 || !std::isfinite(scale) || !std::isfinite(angle)) return;
  Vector2d s(1 / scale, 0);
  s.Rotate(angle);
  const int64_t stepX = ToFixed16(s.x), stepY = ToFixed16(s.y);
  const int w = target.Width(), h = target.Height();
  // The half aims at a pixel's middle: a source 5 wide gives 2.5, so at angle 0 and scale 1 target
  // column w / 2 takes source column 2 with nearest sampling.
  const double cx = source.Width() / 2 + 0.5, cy = source.Height() / 2 + 0.5;
  for (int j = 0; j < h; ++j) {
    Vector2d p(-(w / 2), j - h / 2);
    p.Scale(1 / scale);
    p.Rotate(angle);
    int64_t fx = ToFixed16(cx + p.x), fy = ToFixed16(cy + p.y);
    uint8_t* row = target.RowAddress(j);
    for (int i = 0; i < w; ++i, fx += stepX, fy += stepY) {
      if (smooth) {
        row[i] = SampleBilinear8(source, fx, fy);
      } else if (const uint8_t* q = source.PixelAddress(ClampedPixel(fx), ClampedPixel(fy))) {
        row[i] = *q;
      }
    }
  }
}

}  // namespace gesk
