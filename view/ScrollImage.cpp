// The scroll image's state and shift: whether the view still shows it, and
// how far it has moved since it was made.

#include "view/ScrollImage.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "image/NumericHelpers.h"
#include "image/Vector2.h"

namespace gesk {

bool CScrollImage::NoteState(double zoom, double angle, double mx, double my, int viewW,
                             int viewH) {
  scratch_.clear();
  for (const double v : {zoom, angle, mx, my})
    scratch_.push_back(uint64_t(std::bit_cast<int64_t>(v)));
  scratch_.push_back(uint64_t(uint32_t(viewW)) << 32 | uint32_t(viewH));
  scratch_.push_back(uint64_t(uint32_t(image_.Width())) << 32 | uint32_t(image_.Height()));
  if (scratch_ == state_) return false;
  state_.swap(scratch_);
  return true;
}

void CScrollImage::ShiftSince(double sx, double sy, double angle, double mx, int& x, int& y) const {
  Vector2d shift(double(originX_) - std::trunc(sx), double(originY_) - std::trunc(sy));
  shift.Rotate(-angle);
  if (mx != 1) shift.x = -shift.x;
  // Rounded: a quarter turn of whole pixels gives whole pixels, give or
  // take the last bit.
  x = TruncToInt32Saturated(std::round(shift.x));
  y = TruncToInt32Saturated(std::round(shift.y));
}

void CScrollImage::MakeAt(double sx, double sy) {
  originX_ = TruncToInt32Saturated(sx);
  originY_ = TruncToInt32Saturated(sy);
  madeX_ = sx, madeY_ = sy;
  made_ = NRECT();
}

NRECT CScrollImage::Window(int shiftX, int shiftY, int viewW, int viewH) const {
  // Where the view's copy puts the image: its middle over the view's,
  // moved back by the shift.
  const int64_t x = (int64_t(image_.Width()) - viewW) / 2 + shiftX;
  const int64_t y = (int64_t(image_.Height()) - viewH) / 2 + shiftY;
  const auto clamp = [](int64_t v, int hi) { return int(std::clamp<int64_t>(v, 0, hi)); };
  const int x0 = clamp(x, image_.Width()), x1 = clamp(x + viewW, image_.Width());
  const int y0 = clamp(y, image_.Height()), y1 = clamp(y + viewH, image_.Height());
  if (x1 <= x0 || y1 <= y0) return NRECT();
  return NRECT(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace gesk
