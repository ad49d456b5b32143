#pragma once

// The geometry every round dab shares: its box clipped to the image, the
// test of a pixel's corners in 1/32 pixel, the fully-inside shortcut and the
// sub-sample grid of the edge pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/BlitClip.h"
#include "image/BrushLimits.h"

namespace gesk {

class CDabGeometry {
 public:
  // Centres this far out cannot reach any image; refusing them keeps every
  // fixed-point product below in range.
  static constexpr double kMaxCentre = 1 << 24;
  static constexpr int kMaxSamples = 256;

  // Plans a dab of radius r around (cx, cy) on an image of the given size,
  // edge pixels sampled on a samples x samples grid taking every stepX-th
  // column and stepY-th row (counts and steps below 1 count as 1). The box is
  // (trunc(cx - r), trunc(cy - r)) with sides trunc(2r + 2), clipped. False,
  // nothing to draw, for a radius outside (0, GetMaxBrushRadius()], a centre
  // that is not finite or lies kMaxCentre or further out, or a box that
  // misses the image; the values are tested before any of them is turned
  // into an integer.
  bool Plan(TSize image, double cx, double cy, double r, int samples, int stepX, int stepY) {
    if (!(r > 0) || r > GetMaxBrushRadius()) return false;
    if (!(std::fabs(cx) < kMaxCentre) || !(std::fabs(cy) < kMaxCentre)) return false;
    const int side = static_cast<int>(2 * r + 2);
    box_ = NRECT(static_cast<int>(cx - r), static_cast<int>(cy - r), side, side);
    if (!ClipRectToSize(image, box_)) return false;
    small_ = r <= 3;
    r32_ = static_cast<int64_t>(32 * r);
    x32_ = static_cast<int64_t>(32 * cx);
    y32_ = static_cast<int64_t>(32 * cy);
    inner32_ = r > 2 ? r32_ - 64 : -1;
    n_ = std::clamp(samples, 1, kMaxSamples);
    stepX_ = std::max(stepX, 1);
    stepY_ = std::max(stepY, 1);
    rs_ = static_cast<int64_t>(n_ * r);
    xs_ = static_cast<int64_t>(n_ * cx);
    ys_ = static_cast<int64_t>(n_ * cy);
    taken_ = ((n_ + stepX_ - 1) / stepX_) * ((n_ + stepY_ - 1) / stepY_);
    centreX_ = static_cast<int>(cx);
    centreY_ = static_cast<int>(cy);
    return true;
  }

  const NRECT& Box() const { return box_; }
  // A radius of 3 or less: every pixel of the box is sub-sampled.
  bool Small() const { return small_; }
  // trunc(cx), trunc(cy).
  int CentreX() const { return centreX_; }
  int CentreY() const { return centreY_; }

  // The top-left corner lies within r - 2 of the centre, so the whole pixel
  // is inside (never for a radius of 2 or less).
  bool Inside(int x, int y) const {
    if (inner32_ < 0) return false;
    const int64_t fx = 32 * int64_t(x) - x32_, fy = 32 * int64_t(y) - y32_;
    return fx * fx + fy * fy < inner32_ * inner32_;
  }

  // How many of the pixel's four corners lie strictly inside the circle.
  int Corners(int x, int y) const {
    const int64_t fx = 32 * int64_t(x) - x32_, fy = 32 * int64_t(y) - y32_;
    const int64_t r2 = r32_ * r32_;
    const int64_t fx2 = fx * fx, gx2 = (fx + 32) * (fx + 32);
    const int64_t fy2 = fy * fy, gy2 = (fy + 32) * (fy + 32);
    return (fx2 + fy2 < r2) + (gx2 + fy2 < r2) + (fx2 + gy2 < r2) + (gx2 + gy2 < r2);
  }

  // Share of the grid's samples inside the circle, 0..255: sample (ox, oy)
  // of pixel (x, y) lies at (n x + ox, n y + oy) in 1/n pixel, measured from
  // (trunc(n cx), trunc(n cy)) against trunc(n r).
  int Coverage(int x, int y) const {
    const int64_t rs2 = rs_ * rs_;
    const int64_t sx0 = n_ * int64_t(x) - xs_, sy0 = n_ * int64_t(y) - ys_;
    int covered = 0;
    for (int oy = 0; oy < n_; oy += stepY_) {
      const int64_t sy = oy + sy0;
      const int64_t left = rs2 - sy * sy;
      if (left <= 0) continue;
      for (int ox = 0; ox < n_; ox += stepX_) {
        const int64_t sx = ox + sx0;
        covered += sx * sx < left;
      }
    }
    return covered * 255 / taken_;
  }

 private:
  NRECT box_;
  bool small_ = false;
  int64_t r32_ = 0, x32_ = 0, y32_ = 0, inner32_ = -1;
  int n_ = 1, stepX_ = 1, stepY_ = 1, taken_ = 1;
  int64_t rs_ = 0, xs_ = 0, ys_ = 0;
  int centreX_ = 0, centreY_ = 0;
};

}  // namespace gesk
