#include "base/ScrollBarSetup.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace gesk {

namespace {

int LastPosition(const CScrollBar& bar) {
  return static_cast<int>(
      std::clamp<int64_t>(int64_t(bar.Maximum()) - bar.Page(), INT_MIN, INT_MAX));
}

}  // namespace

void SetupScrollBar(CScrollBar& bar, int count, int unit, int visible) {
  // A list long enough to overflow the product still scrolls to its end as
  // far as the bar can count.
  const int64_t total = std::min<int64_t>(int64_t(count) * unit, INT_MAX - 1);
  if (visible < total) {
    bar.SetMaximum(static_cast<int>(total));
    bar.SetSmallChange(unit / 3);
    bar.SetLargeChange(unit);
    bar.SetPage(visible + 1);
    bar.SetEnabled(true);
  } else {
    bar.SetPosition(0);
    bar.SetEnabled(false);
  }
}

int GetScrollBarPage(const CScrollBar& bar) { return bar.Page(); }

void ClampScrollBarPosition(CScrollBar& bar) {
  if (bar.Enabled() && bar.Position() > LastPosition(bar)) bar.SetPosition(LastPosition(bar));
}

void SetScrollBarPosition(CScrollBar& bar, int position) {
  if (bar.Enabled()) bar.SetPosition(std::min(position, LastPosition(bar)));
}

}  // namespace gesk
