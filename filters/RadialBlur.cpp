// Radial blur: the motion blur's samples along each pixel's ray from a
// centre.

#include "filters/RadialBlur.h"

#include <algorithm>
#include <cmath>

#include "filters/BlurWindow.h"
#include "image/Vector2.h"

namespace gesk {

namespace {

// The ray of each pixel in turn.
class CRadialRay {
 public:
  CRadialRay(double strength, double diagonal, int32_t cx, int32_t cy)
      : strength_(strength), diagonal_(diagonal), cx_(cx), cy_(cy) {}
  void Begin(int x, int y) { ray_ = RadialRayAt(strength_, diagonal_, x, y, cx_, cy_); }
  template <class F>
  void ForEach(int side, F f) {
    for (int64_t i = -ray_.n; i <= ray_.n; ++i) {
      const int dx = int((i * ray_.dx) >> 16), dy = int((i * ray_.dy) >> 16);
      f(dy * side + dx, dx, dy);
    }
  }

 private:
  double strength_, diagonal_;
  int32_t cx_, cy_;
  TRadialRay ray_;
};

template <class TDepth>
void RadialBlur(const TFilterArea* area, const typename TDepth::Tile& source,
                typename TDepth::Tile& target, double strength, int32_t cx, int32_t cy) {
  if (!area) return;
  // The far corner's samples (t = 1) bound every pixel's.
  const double most = std::trunc(2.0 * strength);
  const int n = most == most ? int(std::clamp(most, 0.0, 65535.0)) : 0;
  const int c = strength >= 256 ? 3 : strength >= 128 ? 2 : 1;
  CRadialRay ray(strength, CVector2<double>(source.Width(), source.Height()).Length(), cx, cy);
  RunLineBlur<TDepth>(*area, source, target, c, n / 2 + 1, 2 * int64_t(n) + 1, ray);
}

}  // namespace

TRadialRay RadialRayAt(double strength, double diagonal, int x, int y, int32_t cx, int32_t cy) {
  CVector2<double> v(double(x) - cx, double(y) - cy);
  const double t = std::min(diagonal > 0 ? v.Length() / diagonal : 0.0, 1.0);
  TRadialRay ray;
  const double n = std::trunc(2.0 * strength * t);
  ray.n = n == n ? int(std::clamp(n, -1.0, 65535.0)) : 0;
  v.Normalize();
  ray.dx = int(std::trunc(v.x * 65536.0 / 2.0));
  ray.dy = int(std::trunc(v.y * 65536.0 / 2.0));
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
