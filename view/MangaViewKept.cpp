// The canvas view's scroll reuse: a full render copies the part of the last
// composite that stays in view and composites only the strips of canvas
// scrolled in, when nothing the composite shows has changed since it was
// made.

#include <algorithm>
#include <cstring>
#include <utility>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/NumericHelpers.h"
#include "view/MangaView.h"

namespace gesk {

void CMangaView::ForgetKeptComposite() {
  reuseValid_ = 0;
  reuseStamp_.clear();
}

void CMangaView::MakeComposeStamp(TComposeStamp& out) const {
  std::vector<uint64_t>& words = out.words;
  words.clear();
  const auto put = [&words](uint64_t v) { words.push_back(v); };
  const auto putDouble = [&put](double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    put(bits);
  };
  const auto putPointer = [&put](const void* p) { put(uint64_t(reinterpret_cast<uintptr_t>(p))); };
  putPointer(engine_);
  if (!engine_) {
    out.layers.clear();
    return;
  }
  put(engine_->GetChangeCount());
  put(uint64_t(uint32_t(GetCanvasWidth())) << 32 | uint32_t(GetCanvasHeight()));
  const CMangaSystem* system = engine_->GetSystem();
  putPointer(system);
  if (system) {
    put(uint64_t(system->IsCheckerBackground()) | uint64_t(system->IsQuickMask()) << 1 |
        uint64_t(uint32_t(system->GetSelectionDisplay())) << 32);
    put(uint64_t(system->GetQuickMaskColor()) << 8 | system->GetQuickMaskAlpha());
    put(uint64_t(system->GetSelectColorValue()) << 8 | system->GetSelectColorAlpha());
  }
  // The view's own inputs: the filter preview's and the floating pixels.
  put(uint64_t(previewing_) | uint64_t(moving_) << 8 | uint64_t(transforming_) << 16 |
      uint64_t(cut_) << 24);
  if (moving_ || transforming_) {
    putDouble(moveX_), putDouble(moveY_), putDouble(GetMoveOffsetX()), putDouble(GetMoveOffsetY());
    putDouble(transformX_), putDouble(transformY_), putDouble(transformAngle_);
    putDouble(transformScaleX_), putDouble(transformScaleY_);
    put(uint64_t(uint32_t(box_.x)) << 32 | uint32_t(box_.y));
    put(uint64_t(uint32_t(box_.width)) << 32 | uint32_t(box_.height));
    put(uint64_t(uint32_t(boxOriginX_)) << 32 | uint32_t(boxOriginY_));
  }
  const CMangaSelect* selection = engine_->GetCurrentSelection();
  putPointer(selection);
  if (selection) put(selection->GetChangeCount());
  put(uint64_t(uint32_t(engine_->GetCurrentLayerIndex())) << 32 |
      uint32_t(engine_->GetOverlayCount()));
  // Each layer overwrites the entry it had last time: the kept name's
  // storage takes the new name without allocating.
  out.layers.resize(size_t(std::max(0, engine_->GetLayerCount())));
  for (size_t i = 0; i < out.layers.size(); ++i) {
    TLayerStamp& stamp = out.layers[i];
    const CMangaLayer* layer = engine_->GetLayer(int32_t(i));
    stamp.layer = layer;
    if (!layer) continue;
    stamp.changeCount = layer->GetChangeCount();
    stamp.type = layer->GetType(), stamp.id = layer->GetId(), stamp.group = layer->GetGroup();
    stamp.moveOffsetX = layer->GetMoveOffsetX(), stamp.moveOffsetY = layer->GetMoveOffsetY();
    stamp.prop = layer->GetProperties();
  }
}

// A composite of a canvas rect aligned to whole mip pixels holds each mip
// pixel at the same place relative to the rect, whatever the rect: the
// layers, the checker and the selection all sit at whole mip pixels. Not so
// the vector layers' caches, drawn anew for each full render, nor the
// floating pixels of a move or a free transform. A filter preview's tiles
// change without any count, so nothing is kept while it runs.
bool CMangaView::CanKeepComposite() const {
  if (!engine_ || moving_ || transforming_ || previewing_) return false;
  for (int32_t i = 0; i < engine_->GetLayerCount(); ++i) {
    const CMangaLayer* layer = engine_->GetLayer(i);
    if (!layer || layer->GetType() == kLayerVector) return false;
  }
  return true;
}

void CMangaView::ComposeFullCanvas(CImage32& composite, const NRECT& rect, int level, double s) {
  if (!CanKeepComposite()) {
    ForgetKeptComposite();
    ComposeCanvas(composite, true, rect, level, s, false);
    return;
  }
  MakeComposeStamp(stampScratch_);
  // Whole mip pixels: s is 1 / 2^level and the rect is aligned to 1 / s.
  const int step = std::max(1, TruncToInt32Saturated(1 / s));
  const int w = composite.Width(), h = composite.Height();
  const int nx = rect.x / step, ny = rect.y / step;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (reuseValid_ && reuseLevel_ == level && stampScratch_ == reuseStamp_ && rect.x % step == 0 &&
      rect.y % step == 0 && reuseRect_.x % step == 0 && reuseRect_.y % step == 0) {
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
  std::swap(reuseStamp_, stampScratch_);
}

}  // namespace gesk
