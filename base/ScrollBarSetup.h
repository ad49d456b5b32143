#pragma once

// Setting up the scroll bar of a list that shows `count` rows of `unit`
// pixels in a window `visible` pixels high, and keeping its position in range.

#include "platform/ScrollBar.h"

namespace gesk {

// When the rows do not fit (visible < count x unit): maximum count x unit,
// small change unit / 3, large change unit, page visible + 1, enabled.
// Otherwise position 0 and disabled.
void SetupScrollBar(CScrollBar& bar, int count, int unit, int visible);
int GetScrollBarPage(const CScrollBar& bar);
// An enabled bar's position is lowered to at most maximum - page.
void ClampScrollBarPosition(CScrollBar& bar);
// An enabled bar moves to the position, at most maximum - page; a disabled
// bar is left alone.
void SetScrollBarPosition(CScrollBar& bar, int position);

}  // namespace gesk
