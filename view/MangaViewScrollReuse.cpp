// The canvas view's scroll reuse: a full render during a scrolling drag
// copies the part of the last composite that stays in view and composites
// only the strips of canvas scrolled in.

#include <algorithm>

#include "document/MangaEngine.h"
#include "image/NumericHelpers.h"
#include "view/MangaView.h"

namespace gesk {

void CMangaView::SetScrollReuse(bool on) {
  scrollReuse_ = on ? 1 : 0;
  reuseValid_ = 0;
  if (!on) reuseImage_.Free(), stripImage_.Free();
}

// A composite of a canvas rect aligned to whole mip pixels holds each mip
// pixel at the same place relative to the rect, whatever the rect: the
// layers, the checker and the selection all sit at whole mip pixels. Not so
// the vector layers' caches, drawn anew for each full render, nor the
// floating pixels of a move or a free transform.
bool CMangaView::CanKeepComposite() const {
  if (!scrollReuse_ || !engine_ || moving_ || transforming_) return false;
  for (int32_t i = 0; i < engine_->GetLayerCount(); ++i) {
    const CMangaLayer* layer = engine_->GetLayer(i);
    if (layer && layer->GetType() == kLayerVector) return false;
  }
  return true;
}

void CMangaView::ComposeFullCanvas(CImage32& composite, const NRECT& rect, int level, double s) {
  // Any other full render ends the reuse: it may follow a change, and a
  // drag whose release never came (the panel hidden, another document made
  // active) leaves nothing kept behind. The next drag turns it on again.
  const bool scrollOnly = scrollOnly_ != 0;
  scrollOnly_ = 0;
  if (!scrollOnly && scrollReuse_) SetScrollReuse(false);
  if (!CanKeepComposite()) {
    reuseValid_ = 0;
    ComposeCanvas(composite, true, rect, level, s, false);
    return;
  }
  // Whole mip pixels: s is 1 / 2^level and the rect is aligned to 1 / s.
  const int step = std::max(1, TruncToInt32Saturated(1 / s));
  const int w = composite.Width(), h = composite.Height();
  const int nx = rect.x / step, ny = rect.y / step;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (reuseValid_ && reuseLevel_ == level && rect.x % step == 0 && rect.y % step == 0 &&
      reuseRect_.x % step == 0 && reuseRect_.y % step == 0) {
    const int ox = reuseRect_.x / step, oy = reuseRect_.y / step;
    x0 = std::max(nx, ox), x1 = std::min(nx + w, ox + reuseImage_.Width());
    y0 = std::max(ny, oy), y1 = std::min(ny + h, oy + reuseImage_.Height());
    if (x0 < x1 && y0 < y1) {
      composite.CopyRect(x0 - nx, y0 - ny, reuseImage_, x0 - ox, y0 - oy, x1 - x0, y1 - y0);
    }
  }
  if (x0 >= x1 || y0 >= y1) {
    ComposeCanvas(composite, true, rect, level, s, false);
  } else {
    // The strips around the copied part, in composite pixels: above and
    // below over the whole width, left and right beside the copy.
    const NRECT strips[4] = {NRECT(0, 0, w, y0 - ny), NRECT(0, y1 - ny, w, ny + h - y1),
                             NRECT(0, y0 - ny, x0 - nx, y1 - y0),
                             NRECT(x1 - nx, y0 - ny, nx + w - x1, y1 - y0)};
    for (const NRECT& r : strips) {
      if (r.width < 1 || r.height < 1) continue;
      if (!stripImage_.Resize(r.width, r.height)) {
        ComposeCanvas(composite, true, rect, level, s, false);
        break;
      }
      ComposeCanvas(
          stripImage_, true,
          NRECT(rect.x + r.x * step, rect.y + r.y * step, r.width * step, r.height * step), level,
          s, false);
      composite.CopyImage(r.x, r.y, stripImage_);
    }
  }
  reuseValid_ = reuseImage_.CopyFrom(composite) ? 1 : 0;
  reuseLevel_ = level;
  reuseRect_ = rect;
}

}  // namespace gesk
