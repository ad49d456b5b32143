/*
 * Does rectangle arithmetic on half-open spans, start included and start + size excluded. Ends are
 * compared as 64-bit sums, and edited values are clamped on their way back to int. Empty rects add
 * nothing to a union and are not inflated or aligned.
 */
#include "image/NRect.h"

#include <algorithm>

#include "image/NumericHelpers.h"

namespace gesk {

namespace {

// Edges are summed in 64 bits so that rectangles near the ends of the int
// range cannot overflow; results are held inside the int range.
constexpr auto Sat = SaturateToInt32;
int64_t End(int32_t start, int32_t size) { return int64_t(start) + size; }

}  // namespace

bool NRECT::Contains(int32_t px, int32_t py) const {
  return x <= px && px < End(x, width) && y <= py && py < End(y, height);
}

bool NRECT::ContainsRect(const NRECT& in) const {
  return in.x >= x && in.y >= y && End(in.x, in.width) <= End(x, width) &&
         End(in.y, in.height) <= End(y, height);
}

bool NRECT::OverlapsSize(int32_t w, int32_t h) const {
  return End(x, width) > 0 && End(y, height) > 0 && x < w && y < h;
}

void NRECT::Intersect(const NRECT& a, const NRECT& b) {
  // One axis: first is the span that starts earlier.
  const auto axis = [](int32_t as, int32_t asz, int32_t bs, int32_t bsz, int32_t& start,
                       int32_t& size) {
    // Spans 0..10 and 6..20 give lo = 6 and size min(10, 20) - 6 = 4; spans that just touch give
    // size 0, which clears the whole rect below.
    const bool aFirst = as < bs;
    const int64_t firstEnd = aFirst ? End(as, asz) : End(bs, bsz);
    const int64_t secondEnd = aFirst ? End(bs, bsz) : End(as, asz);
    const int32_t lo = aFirst ? bs : as;
    start = size = 0;
    if (firstEnd >= lo) {
      start = lo;
      size = Sat(std::min(firstEnd, secondEnd) - lo);
    }
  };
  // Built in a local because a or b may be this very rect.
  NRECT r;
  axis(a.x, a.width, b.x, b.width, r.x, r.width);
  axis(a.y, a.height, b.y, b.height, r.y, r.height);
  if (r.width == 0 || r.height == 0) r.Clear();
  *this = r;
}

void NRECT::Union(const NRECT& o) {
  if (o.IsEmpty()) return;
  if (IsEmpty()) {
    *this = o;
    return;
  }
  int64_t w = width, h = height;
  // The size grows before the start moves, so the far edge stays: 10..15 joined with 4..8 gets w =
  // 5 + 6 and x = 4.
  if (o.x < x) w += int64_t(x) - o.x, x = o.x;
  if (o.y < y) h += int64_t(y) - o.y, y = o.y;
  if (End(o.x, o.width) > x + w) w = End(o.x, o.width) - x;
  if (End(o.y, o.height) > y + h) h = End(o.y, o.height) - y;
  width = Sat(w);
  height = Sat(h);
}

void NRECT::Inflate(int32_t dx, int32_t dy) {
  if (IsEmpty()) return;
  x = Sat(int64_t(x) - dx);
  y = Sat(int64_t(y) - dy);
  width = Sat(int64_t(width) + 2 * int64_t(dx));
  height = Sat(int64_t(height) + 2 * int64_t(dy));
}

void NRECT::AlignToGridXY(int32_t nx, int32_t ny) {
  if (IsEmpty()) return;
  const int32_t ax = FloorToMultiple(x, nx), ay = FloorToMultiple(y, ny);
  // Needs the old x, so x is set last. With x = 5, width 6 and nx = 4, the span 5..11 becomes
  // 4..12.
  width = CeilToMultiple(Sat(End(x, width) - ax), nx);
  height = CeilToMultiple(Sat(End(y, height) - ay), ny);
  x = ax;
  y = ay;
}

void NRECT::DivideBy(int32_t n) {
  if (n == 0) return;
  // Dividing in 64 bits keeps the lowest int divided by -1 from overflowing.
  x = Sat(int64_t(x) / n);
  y = Sat(int64_t(y) / n);
  width = Sat(int64_t(width) / n);
  height = Sat(int64_t(height) / n);
}

}  // namespace gesk
