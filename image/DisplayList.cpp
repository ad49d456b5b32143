/*
 * Keeps a copy of the monitor rectangles that Refresh reads from the platform and tests points
 * against that copy, so a changed desktop counts only after another Refresh.
 */
#include "image/DisplayList.h"

#include "platform/Platform.h"

namespace gesk {

bool CDisplayList::Refresh() {
  monitors_.clear();
  std::vector<TMonitorRect> found;
  const bool answer = GetPlatform().displays->EnumerateMonitors(found);
  for (const TMonitorRect& m : found) monitors_.emplace_back(m.left, m.top, m.width, m.height);
  return answer;
}

bool CDisplayList::ContainsPoint(int x, int y) const {
  if (monitors_.empty()) return true;
  for (const NRECT& r : monitors_) {
    if (r.Contains(x, y)) return true;
  }
  return false;
}

}  // namespace gesk
