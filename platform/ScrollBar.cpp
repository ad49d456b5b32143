/*
 * The setters of maximum, page and position store their value, then let HoldPosition pull the
 * position back into range.
 */
#include "platform/ScrollBar.h"

#include <algorithm>

namespace gesk {

void CHeadlessScrollBar::SetMaximum(int maximum) {
  maximum_ = std::max(maximum, 0);
  HoldPosition();
}

void CHeadlessScrollBar::SetPage(int page) {
  page_ = std::max(page, 0);
  HoldPosition();
}

void CHeadlessScrollBar::SetPosition(int position) {
  position_ = position;
  HoldPosition();
}

void CHeadlessScrollBar::HoldPosition() {
  // Maximum 100 and page 30 give 70; page 120 gives 0, which keeps the bounds of clamp in order.
  const long long last = std::max(0LL, static_cast<long long>(maximum_) - page_);
  position_ = static_cast<int>(std::clamp(static_cast<long long>(position_), 0LL, last));
}

}  // namespace gesk
