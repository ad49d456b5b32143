// Radial blur: the motion blur's samples along each pixel's ray from a
// centre.

#include "filters/RadialBlur.h"

#include <algorithm>
#include <cmath>

#include "filters/BlurWindow.h"
#include "filters/RadialRays.h"
#include "image/PixelSimd.h"
#include "image/Vector2.h"

namespace gesk {

namespace {

constexpr int kRowRays = CImageTile32::kTileSide;

// The ray of each pixel in turn. The rays of a tile row are worked out
// together, ahead of its samples: the square roots and divisions of
// neighbouring pixels then overlap instead of each waiting on the last.
class CRadialRay {
 public:
  CRadialRay(double strength, double diagonal, int32_t cx, int32_t cy)
      : strength_(strength), diagonal_(diagonal), cx_(cx), cy_(cy) {}
  void Begin(int x, int y) {
    if (y != rowY_ || x < rowX_ || x >= rowX_ + kRowRays) FillRow(x, y);
    const int k = x - rowX_;
    ray_.n = n_[k];
    ray_.dx = dx_[k];
    ray_.dy = dy_[k];
  }
  // The samples grow with the distance from the centre: the tile's farthest
  // corner pixel takes the most, and every step reaches at most n / 2 + 1
  // pixels.
  void TileBound(int col, int row, int& reach, int64_t& samples) const {
    constexpr int kSide = CImageTile32::kTileSide;
    int n = 0;
    for (const int x : {col * kSide, col * kSide + kSide - 1})
      for (const int y : {row * kSide, row * kSide + kSide - 1})
        n = std::max(n, RadialRayAt(strength_, diagonal_, x, y, cx_, cy_).n);
    reach = n / 2 + 1;
    samples = 2 * int64_t(n) + 1;
  }
  template <class F>
  void ForEach(F f) const {
    // i x step for i = -n .. n, kept as a running sum.
    const int64_t stepX = ray_.dx, stepY = ray_.dy;
    int64_t ax = -int64_t(ray_.n) * stepX, ay = -int64_t(ray_.n) * stepY;
    for (int left = 2 * ray_.n + 1; left > 0; --left, ax += stepX, ay += stepY)
      f(int(ax >> 16), int(ay >> 16));
  }
  // The cells of the same samples, at window indices y x side + x, added
  // up. A window serves at most kBlurMaxSamples samples, so every i x step
  // fits 32 bits, and every position and the side fit 16. Out of line:
  // inside the tile loop the compiler would keep the running sums on the
  // stack; here the sum stays in a register.
  template <class Packed, class Cell>
  [[gnu::noinline]] Packed SumCells(int side, const Cell* base) const {
    Packed packed;
    const int32_t stepX = ray_.dx, stepY = ray_.dy;
    int32_t ax = -ray_.n * stepX, ay = -ray_.n * stepY;
    int left = 2 * ray_.n + 1;
#if KV_PIXEL_SIMD
    // Four samples at a time: the two floors packed as 16-bit pairs (x low,
    // y high: ay with its fraction cleared is floor(ay / 65536) x 65536)
    // and multiplied with (1, side) in one step.
    if (left >= 4) {
      __m128i vx = _mm_setr_epi32(ax, ax + stepX, ax + 2 * stepX, ax + 3 * stepX);
      __m128i vy = _mm_setr_epi32(ay, ay + stepY, ay + 2 * stepY, ay + 3 * stepY);
      const __m128i addX = _mm_set1_epi32(4 * stepX), addY = _mm_set1_epi32(4 * stepY);
      const __m128i low = _mm_set1_epi32(0xFFFF), high = _mm_set1_epi32(int32_t(0xFFFF0000u));
      const __m128i rowCol = _mm_set1_epi32(side << 16 | 1);
      for (; left >= 4; left -= 4) {
        const __m128i pair =
            _mm_or_si128(_mm_and_si128(_mm_srai_epi32(vx, 16), low), _mm_and_si128(vy, high));
        const __m128i at = _mm_madd_epi16(pair, rowCol);
        packed.Add(base[_mm_cvtsi128_si32(at)]);
        packed.Add(base[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 1))]);
        packed.Add(base[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 2))]);
        packed.Add(base[_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 3))]);
        vx = _mm_add_epi32(vx, addX);
        vy = _mm_add_epi32(vy, addY);
      }
      ax = _mm_cvtsi128_si32(vx);
      ay = _mm_cvtsi128_si32(vy);
    }
#endif
    for (; left > 0; --left, ax += stepX, ay += stepY)
      packed.Add(base[(ay >> 16) * side + (ax >> 16)]);
    return packed;
  }

 private:
  // RadialRayAt for the pixels x0 .. x0 + kRowRays - 1 of row y.
  void FillRow(int x0, int y) {
    rowX_ = x0;
    rowY_ = y;
    const double scale = 2.0 * strength_;
    if (!(diagonal_ > 0) || !std::isfinite(scale)) {
      for (int k = 0; k < kRowRays; ++k) {
        const TRadialRay ray = RadialRayAt(strength_, diagonal_, x0 + k, y, cx_, cy_);
        n_[k] = ray.n;
        dx_[k] = ray.dx;
        dy_[k] = ray.dy;
      }
      return;
    }
    RadialRaysOfRow(strength_, diagonal_, cx_, cy_, x0, y, kRowRays, n_, dx_, dy_);
  }

  double strength_, diagonal_;
  int32_t cx_, cy_;
  TRadialRay ray_;
  int rowX_ = 0, rowY_ = -1;
  int n_[kRowRays], dx_[kRowRays], dy_[kRowRays];
};

template <class TDepth>
void RadialBlur(const TFilterArea* area, const typename TDepth::Tile& source,
                typename TDepth::Tile& target, double strength, int32_t cx, int32_t cy) {
  if (!area) return;
  const int c = strength >= 256 ? 3 : strength >= 128 ? 2 : 1;
  CRadialRay ray(strength, CVector2<double>(source.Width(), source.Height()).Length(), cx, cy);
  RunLineBlur<TDepth>(*area, source, target, c, ray);
}

}  // namespace

TRadialRay RadialRayAt(double strength, double diagonal, int x, int y, int32_t cx, int32_t cy) {
  // The length and the unit vector share one square root, as
  // CVector2::Length and CVector2::Normalize compute it (the zero vector
  // stays zero).
  const double vx = double(x) - cx, vy = double(y) - cy;
  const double c = vx * vx + vy * vy;
  const double length = c == 0 ? 0.0 : std::sqrt(c);
  const double t = std::min(diagonal > 0 ? length / diagonal : 0.0, 1.0);
  TRadialRay ray;
  const double n = std::trunc(2.0 * strength * t);
  ray.n = n == n ? int(std::clamp(n, -1.0, 65535.0)) : 0;
  if (c != 0) {
    ray.dx = int(std::trunc(vx / length * 65536.0 / 2.0));
    ray.dy = int(std::trunc(vy / length * 65536.0 / 2.0));
  }
  return ray;
}

void RadialBlurFrom32(const TFilterArea* area, const CImageTile32& source, CImageTile32& target,
                      double strength, int32_t cx, int32_t cy) {
  RadialBlur<TBlurDepth32>(area, source, target, strength, cx, cy);
}

void RadialBlurFrom8(const TFilterArea* area, const CImageTile8& source, CImageTile8& target,
                     double strength, int32_t cx, int32_t cy) {
  RadialBlur<TBlurDepth8>(area, source, target, strength, cx, cy);
}

void RadialBlurTiles32(const TFilterArea* area, CImageTile32& target, double strength, int32_t cx,
                       int32_t cy) {
  CImageTile32 copy;
  copy.Assign(target);
  RadialBlurFrom32(area, copy, target, strength, cx, cy);
}

void RadialBlurTiles8(const TFilterArea* area, CImageTile8& target, double strength, int32_t cx,
                      int32_t cy) {
  CImageTile8 copy;
  copy.Assign(target);
  RadialBlurFrom8(area, copy, target, strength, cx, cy);
}

}  // namespace gesk
