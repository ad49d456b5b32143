// Motion blur along one direction in half-pixel steps.

#include "filters/MotionBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "filters/BlurWindow.h"

namespace gesk {

namespace {

// trunc(2 x strength), 0 for a strength that is not a number and capped so
// that the sample arithmetic cannot overflow.
int SampleCount(double strength) {
  const double n = std::trunc(2.0 * strength);
  // Only NaN differs from itself. The clamp must come before the cast, since converting a double
  // outside int's range is undefined.
  if (!(n == n)) return 0;
  return int(std::clamp(n, -1.0, 65535.0));
}

// Half a pixel in 16.16 fixed point: a unit of 1.0 gives 32768.
int HalfStep(double unit) { return int(std::trunc(unit * 65536.0 / 2.0)); }

// The same offsets for every pixel; their window indices are worked out
// once per window width.
class CMotionRay {
 public:
  CMotionRay(double strength, double angle) { MotionBlurOffsets(strength, angle, offsets_); }
  // The offsets are the same everywhere, so the bound ignores its first two arguments.
  void TileBound(int, int, int& reach, int64_t& samples) const {
    reach = 0;
    for (const TBlurOffset& o : offsets_) reach = std::max({reach, std::abs(o.x), std::abs(o.y)});
    samples = int64_t(offsets_.size());
  }
  void Begin(int, int) {}
  template <class F>
  void ForEach(F f) const {
    for (const TBlurOffset& o : offsets_) f(o.x, o.y);
  }
  template <class Packed, class Cell>
  Packed SumCells(int side, const Cell* base) {
    // side_ starts at -1, so the first call builds the indices; later calls rebuild them only for
    // a new width. This changes the object, so two threads must not share one.
    if (side != side_) {
      side_ = side;
      at_.clear();
      // Relative to base, so an index may be negative: offset (2, -1) with side 300 gives -298.
      for (const TBlurOffset& o : offsets_) at_.push_back(o.y * side + o.x);
    }
    Packed packed;
    for (const int at : at_) packed.Add(base[at]);
    return packed;
  }

 private:
  std::vector<TBlurOffset> offsets_;
  std::vector<int> at_;
  int side_ = -1;
};

template <class TDepth>
void MotionBlur(const TFilterArea* area, const typename TDepth::Tile& source,
                typename TDepth::Tile& target, double strength, double angle) {
  if (!area) return;
  CMotionRay ray(strength, angle);
  RunLineBlur<TDepth>(*area, source, target, BlurTileReach(SampleCount(strength)), ray);
}

}  // namespace

int BlurTileReach(int n) { return n >= 256 ? 3 : n >= 128 ? 2 : 1; }

void MotionBlurOffsets(double strength, double angle, std::vector<TBlurOffset>& offsets) {
  const int n = SampleCount(strength);
  const int64_t dx = HalfStep(std::cos(angle)), dy = HalfStep(std::sin(angle));
  offsets.clear();
  // The shift rounds down, not toward zero: strength 1 at angle 0 has n = 2 and gives x = -1, -1,
  // 0, 0, 1. Repeats stay in the list, so such a pixel is counted twice. With n = -1, from a
  // strength of -0.5 or less, the list is empty.
  for (int64_t i = -n; i <= n; ++i) offsets.push_back({int((i * dx) >> 16), int((i * dy) >> 16)});
}

void MotionBlurFrom32(const TFilterArea* area, const CImageTile32& source, CImageTile32& target,
                      double strength, double angle) {
  MotionBlur<TBlurDepth32>(area, source, target, strength, angle);
}

void MotionBlurFrom8(const TFilterArea* area, const CImageTile8& source, CImageTile8& target,
                     double strength, double angle) {
  MotionBlur<TBlurDepth8>(area, source, target, strength, angle);
}

void MotionBlurTiles32(const TFilterArea* area, CImageTile32& target, double strength,
                       double angle) {
  CImageTile32 copy;
  // Samples must come from unchanged pixels; reading the target while it is written would blur
  // results already blurred.
  copy.Assign(target);
  MotionBlurFrom32(area, copy, target, strength, angle);
}

void MotionBlurTiles8(const TFilterArea* area, CImageTile8& target, double strength, double angle) {
  CImageTile8 copy;
  copy.Assign(target);
  MotionBlurFrom8(area, copy, target, strength, angle);
}

}  // namespace gesk
