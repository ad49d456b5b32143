// The canvas view's render: the visible canvas composited at the mip level
// of the zoom, enlarged by pixel replication to a power of two, grid and
// snap guides drawn at that scale, then turned, mirrored and reduced into
// the view's picture and presented. Partial renders redraw one changed
// canvas rect; the hand tool's drags shift a scroll image with 256 pixels
// of margin and re-render it through a cache of composited tiles.

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/AffineBlit.h"
#include "image/NumericHelpers.h"
#include "image/RectHelpers.h"
#include "image/Shape.h"
#include "image/Vector2.h"
#include "view/MangaView.h"
#include "view/RenderScales.h"

namespace gesk {

namespace {

constexpr uint32_t kAround = 0xFF707070;
constexpr int kCacheTile = 256;
constexpr int kScrollReuse = 256;
constexpr int kRulerSide = 20;
constexpr double kPromoteToFull = 4194304.0;

int Trunc(double v) { return TruncToInt32Saturated(v); }
int Floor(double v) { return TruncToInt32Saturated(std::floor(v)); }
int MakeEvenSide(int v) { return v + (v & 1); }

}  // namespace

void CMangaView::AllocCacheEntries(int n) {
  cacheClock_ = 0;
  n = std::max(n, 0);
  if (n == int(cache_.size())) {
    ResetCacheEntries();
    return;
  }
  cache_.clear();
  cache_.shrink_to_fit();
  cache_.resize(size_t(n));
}

void CMangaView::ResetCacheEntries() {
  for (TScrollCacheEntry& e : cache_) e = TScrollCacheEntry();
  cacheClock_ = 0;
}

void CMangaView::ClearScrollCacheOnChange(int32_t changeCounter) {
  if (changeCounter == lastChangeCounter_) return;
  lastChangeCounter_ = changeCounter;
  ClearScrollCache();
}

CImage32* CMangaView::GetCacheTile(const NRECT& rect, int level, double s, bool& hit,
                                   bool renderNow) {
  hit = false;
  if (cache_.empty()) return nullptr;
  for (TScrollCacheEntry& e : cache_) {
    if (e.image && e.x == rect.x && e.y == rect.y && e.scale == s) {
      hit = true;
      e.stamp = ++cacheClock_;
      ++e.useCount;
      return e.image.get();
    }
  }
  TScrollCacheEntry* victim = nullptr;
  for (TScrollCacheEntry& e : cache_) {
    if (!e.image) {
      victim = &e;
      break;
    }
  }
  if (!victim) {
    victim = &cache_[0];
    for (TScrollCacheEntry& e : cache_)
      if (e.stamp < victim->stamp) victim = &e;
  }
  victim->image.reset();
  auto image = std::make_unique<CImage32>();
  if (!image->Resize(kCacheTile, kCacheTile)) {
    *victim = TScrollCacheEntry();
    return nullptr;
  }
  victim->image = std::move(image);
  victim->x = rect.x;
  victim->y = rect.y;
  victim->scale = s;
  victim->stamp = ++cacheClock_;
  victim->useCount = 0;
  if (renderNow) ComposeCanvas(*victim->image, true, rect, level, s, true);
  return victim->image.get();
}

void CMangaView::GetScreenRectOfCanvasRect(int x, int y, int w, int h, double angle, double g,
                                           NRECT& out) const {
  double cx, cy;
  CanvasToScreen(x + w / 2.0, y + h / 2.0, cx, cy);
  double side = std::max(w, h) * g;
  if (angle != 0) side *= std::sqrt(2.0);
  const int r = Trunc(side + 2);
  out = NRECT(Trunc(cx - r / 2), Trunc(cy - r / 2), r, r);
}

bool CMangaView::IsOffRightAngle(double angle) {
  if (angle == 0) return false;
  const double d = angle * 180 / M_PI;
  for (const double right : {90.0, 180.0, 270.0, 360.0})
    if (std::fabs(d - right) < 0.1) return false;
  return true;
}

CMangaView::TFullRenderState CMangaView::CurrentRenderState() const {
  TFullRenderState st;
  st.valid = true;
  st.zoom = info_->GetScale();
  st.angle = info_->GetAngle();
  double mx, my;
  info_->GetMirror(mx, my);
  st.mirror = mx * 2 + my;
  st.scrollX = info_->GetScrollX();
  st.scrollY = info_->GetScrollY();
  st.workW = workImage_.Width();
  st.workH = workImage_.Height();
  st.canvasW = GetCanvasWidth();
  st.canvasH = GetCanvasHeight();
  return st;
}

void CMangaView::Paint(CWindowSurface* wnd, const TPaintFlags& flags) {
  if (!engine_) return;
  if (engine_->IsReshaping()) {
    Present(wnd);
    return;
  }
  Render(wnd, 0, 0, 0, 0, flags);
}

void CMangaView::Redraw(CWindowSurface* wnd) { Paint(wnd, TPaintFlags()); }

void CMangaView::FastPaint(CWindowSurface* wnd) {
  TPaintFlags flags;
  flags.cached = flags.fast = 1;
  Paint(wnd, flags);
}

void CMangaView::Render(CWindowSurface* wnd, int x, int y, int w, int h, const TPaintFlags& flags) {
  if (!engine_) return;
  ++renderCount_;
  CMangaSystem* system = engine_->GetSystem();
  const int cw = GetCanvasWidth(), ch = GetCanvasHeight();
  const double z = info_->GetScale();
  const double angle = info_->GetAngle();
  double mx, my;
  info_->GetMirror(mx, my);
  const double sx = info_->GetScrollX(), sy = info_->GetScrollY();

  // 1. Scales.
  const TRenderScales t = RenderScalesFor(z);
  renderLevel_ = t.level;
  renderMipScale_ = t.s;
  SetRenderScales(t.g, t.l);
  bool full = x == 0 && y == 0 && w == 0 && h == 0;
  if (!full && double(w) * t.s * (double(h) * t.s) >= kPromoteToFull) full = true;
  // A partial render draws over the work image of the last full render,
  // which must show the canvas where the view now puts it.
  if (!full) {
    TFullRenderState now = CurrentRenderState();
    if (!lastFull_.valid || !(now == lastFull_)) full = true;
  }
  const bool cached = flags.cached != 0;
  const bool fast = flags.fast != 0;
  if (full && !cached) {
    RenderWhole(wnd);
    return;
  }
  // A cached paint puts the scroll image or its tiles into the picture.
  if (cached) lastFull_.valid = false;

  // 2. Target: the view image, or the scroll image of a cached paint.
  CImageView* target = &viewImage_;
  // The tiles and the scroll image show the document as it was when they
  // were made: after any change they are made anew, as after a zoom, turn
  // or resize of the view.
  bool changed = false;
  bool showScrollImage = false;
  if (cached) {
    MakeComposeStamp(stampScratch_, -1, 1.0);
    changed = previewing_ || stampScratch_ != cacheStamp_;
    if (changed) {
      ClearScrollCache();
      std::swap(cacheStamp_, stampScratch_);
    }
  }
  if (cached && !fast) {
    stateScratch_.clear();
    for (const double v : {z, angle, mx, my})
      stateScratch_.push_back(uint64_t(std::bit_cast<int64_t>(v)));
    stateScratch_.push_back(uint64_t(uint32_t(viewWidth_)) << 32 | uint32_t(viewHeight_));
    stateScratch_.push_back(uint64_t(uint32_t(scrollImage_.Width())) << 32 |
                            uint32_t(scrollImage_.Height()));
    if (stateScratch_ != scrollImageState_) {
      changed = true;
      scrollImageState_.swap(stateScratch_);
    }
    Vector2d shift(double(scrollOriginX_) - std::trunc(sx),
                   double(scrollOriginY_) - std::trunc(sy));
    shift.Rotate(-angle);
    if (mx != 1) shift.x = -shift.x;
    // Rounded: a quarter turn of whole pixels gives whole pixels, give or
    // take the last bit.
    const int shiftX = Trunc(std::round(shift.x)), shiftY = Trunc(std::round(shift.y));
    if (std::abs(shiftX) < kScrollReuse && std::abs(shiftY) < kScrollReuse && !flags.refresh &&
        !changed) {
      viewImage_.CopyImage((viewWidth_ - scrollImage_.Width()) / 2 - shiftX,
                           (viewHeight_ - scrollImage_.Height()) / 2 - shiftY, scrollImage_);
      PresentWithRulers(wnd);
      return;
    }
    target = &scrollImage_;
    scrollOriginX_ = Trunc(sx);
    scrollOriginY_ = Trunc(sy);
    full = true;
    // Made anew for a change during the drag, the scroll image shows at
    // once: the picture of the last move may show the document as it was.
    showScrollImage = changed && !flags.refresh;
  }
  const auto presentScrollImage = [&] {
    viewImage_.CopyImage((viewWidth_ - scrollImage_.Width()) / 2,
                         (viewHeight_ - scrollImage_.Height()) / 2, scrollImage_);
    PresentWithRulers(wnd);
    backImage_.CopyImage(0, 0, viewImage_);
  };

  // 3. Work image.
  if (full) {
    int ww = target->Width(), wh = target->Height();
    if (t.l != 1 || angle != 0) {
      double bw, bh;
      RotatedRectExtent(NRECT(0, 0, target->Width() + 4, target->Height() + 4), angle, bw, bh);
      ww = MakeEvenSide(Trunc(bw / t.l + 1));
      wh = MakeEvenSide(Trunc(bh / t.l + 1));
    }
    // The scroll image's work image: the last full render's picture is
    // gone from it.
    lastFull_.valid = false;
    if (!workImage_.Resize(ww, wh)) return;
    workImage_.Fill(kAround);
  }

  // 4.-6. The canvas rect to composite.
  NRECT I;
  if (full) {
    I = GetFullRenderCanvasRect();
  } else {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = int(std::min<int64_t>(int64_t(x) + w, cw));
    const int y1 = int(std::min<int64_t>(int64_t(y) + h, ch));
    if (x < cw && y < ch && x1 > x0 && y1 > y0) {
      I = NRECT(x0, y0, x1 - x0, y1 - y0);
      if (z < 1) I.AlignToGrid(std::max(1, int(1 / t.s)));
    }
  }
  if (I.width < 1 || I.height < 1) {
    if (full) {
      target->Fill(kAround);
      if (target == &viewImage_) {
        PresentWithRulers(wnd);
        backImage_.CopyImage(0, 0, viewImage_);
      } else if (showScrollImage) {
        presentScrollImage();
      }
    }
    return;
  }

  // 7. Composite image.
  CImage32& composite = composeImage_;
  if (!composite.Resize(std::max(1, Trunc(I.width * t.s)), std::max(1, Trunc(I.height * t.s))))
    return;

  // 8.-10. Compositing.
  uint32_t start = GetTickMs();
  if (full && !cached) UpdateVectorLayers(true, false, -1);
  if (cached) {
    const int columns = composite.Width() / kCacheTile + 2;
    const int rows = composite.Height() / kCacheTile + 2;
    const int J = std::max(1, Trunc(kCacheTile / t.s));
    const int X0 = I.x / J * J, Y0 = I.y / J * J;
    const int dx0 = Trunc(-(I.x % J) * t.s), dy0 = Trunc((Y0 - I.y) * t.s);
    int hits = 0;
    for (int j = 0; j < rows; ++j) {
      for (int k = 0; k < columns; ++k) {
        const NRECT tileRect(Trunc(X0 + k * kCacheTile / t.s), Trunc(Y0 + j * kCacheTile / t.s), J,
                             J);
        bool hit = false;
        if (CImage32* tile = GetCacheTile(tileRect, t.level, t.s, hit, true)) {
          composite.CopyImage(k * kCacheTile + dx0, j * kCacheTile + dy0, *tile);
        } else {
          composite.FillRect(k * kCacheTile + dx0, j * kCacheTile + dy0, kCacheTile, kCacheTile,
                             kAround);
        }
        hits += hit ? 1 : 0;
      }
    }
    cacheHitPercent_ = hits * 100 / (rows * columns);
  } else {
    // The next full render draws this rect again from the kept composite:
    // the stroke that asks for it has changed the document there.
    partialDrawn_.Union(I);
    ComposeCanvas(composite, full, I, t.level, t.s, false);
  }
  composeTime_ = GetTickMs() - start;

  // 11. Placement in the work image.
  const double originX = workImage_.Width() / 2 - cw / 2.0 * t.g;
  const double originY = workImage_.Height() / 2 - ch / 2.0 * t.g;
  const int Q = Trunc(std::floor(I.x * t.g + originX + sx / t.l));
  const int R = Trunc(std::floor(I.y * t.g + originY + sy / t.l));
  SetCanvasOrigin(originX + sx / t.l, originY + sy / t.l);
  SetSubImageOffset(0, 0);

  // Grid and guides through a copy of a work-image rect, placed so that
  // their lines continue those of the rest of the picture.
  const auto gridThroughCopy = [&](const NRECT& r) {
    if (!partialImage_.Resize(r.width, r.height)) return;
    partialImage_.CopyRect(0, 0, workImage_, r.x, r.y, r.width, r.height);
    const double ox = GetCanvasOriginX(), oy = GetCanvasOriginY();
    SetCanvasOrigin(ox - r.x, oy - r.y);
    SetSubImageOffset(r.x, r.y);
    const NRECT clip(0, 0, r.width, r.height);
    DrawGrid(partialImage_, clip);
    DrawSnapGuides(partialImage_, clip, cached);
    workImage_.CopyImage(r.x, r.y, partialImage_);
    SetCanvasOrigin(ox, oy);
    SetSubImageOffset(0, 0);
  };

  // 12. Into the work image.
  if (z <= 1) {
    workImage_.CopyImage(Q, R, composite);
    if (full) {
      const NRECT clip(Q, R, composite.Width(), composite.Height());
      DrawGrid(workImage_, clip);
      DrawSnapGuides(workImage_, clip, cached);
    } else {
      NRECT r;
      r.Intersect(NRECT(Q, R, composite.Width(), composite.Height()),
                  NRECT(0, 0, workImage_.Width(), workImage_.Height()));
      if (r.width > 0 && r.height > 0) gridThroughCopy(r);
    }
  } else {
    const int sw = Trunc(composite.Width() * t.g), sh = Trunc(composite.Height() * t.g);
    workImage_.StretchImageTo(Q, R, sw, sh, composite);
    NRECT r;
    r.Intersect(NRECT(Q, R, sw, sh), NRECT(0, 0, workImage_.Width(), workImage_.Height()));
    if (r.width > 0 && r.height > 0) gridThroughCopy(r);
  }

  // 13. Smoothing.
  start = GetTickMs();
  bool smooth = t.l != 1 || IsOffRightAngle(angle);
  if (fast) smooth = false;
  if (cached && IsOffRightAngle(angle)) smooth = false;

  // 14. Into the target.
  const double wcx = workImage_.Width() / 2, wcy = workImage_.Height() / 2;
  NRECT V;
  if (full) {
    const bool mirrored = mx != 1 || my != 1;
    const bool general = cached ? (smooth || angle != 0 || mirrored) : true;
    const bool identity = angle == 0 && !mirrored && t.l == 1;
    if (general && !identity) {
      TransformImage(*target, workImage_, angle, t.l, smooth, mx, my, wcx, wcy);
    } else if (t.l != 1) {
      const int dw = Trunc(workImage_.Width() * t.l), dh = Trunc(workImage_.Height() * t.l);
      target->StretchImageTo(Floor(target->Width() / 2 - workImage_.Width() / 2.0 * t.l),
                             Floor(target->Height() / 2 - workImage_.Height() / 2.0 * t.l), dw, dh,
                             workImage_);
    } else {
      target->CopyImage(Floor(target->Width() / 2 - workImage_.Width() / 2.0),
                        Floor(target->Height() / 2 - workImage_.Height() / 2.0), workImage_);
    }
    DrawCurveGuides(*target, NRECT(0, 0, target->Width(), target->Height()), cached);
  } else {
    GetScreenRectOfCanvasRect(x, y, w, h, angle, t.g, V);
    TransformImageRect(*target, V, workImage_, angle, t.l, smooth, mx, my, wcx, wcy);
    DrawCurveGuides(*target, V, cached);
  }
  transformTime_ = GetTickMs() - start;

  // 16. Object handles and the transform box.
  const bool quickMask = system && system->IsQuickMask();
  if (!cached && (full || quickMask)) {
    DrawSelectedObjectHandles(engine_->GetCurrentLayer());
    DrawTransformBox();
  }

  // 17. Present.
  if (full) {
    if (showScrollImage) {
      presentScrollImage();
      return;
    }
    PresentPicture(wnd);
    return;
  }
  if (system && system->IsRulerShow()) {
    // The rulers stay on top of the redrawn rect.
    NRECT top, left;
    top.Intersect(V, NRECT(0, 0, viewWidth_, kRulerSide));
    if (top.width > 0 && top.height > 0)
      viewImage_.CopyRect(top.x, top.y, rulerH_, top.x, top.y, top.width, top.height);
    left.Intersect(V, NRECT(0, 0, kRulerSide, viewHeight_));
    if (left.width > 0 && left.height > 0)
      viewImage_.CopyRect(left.x, left.y, rulerV_, left.x, left.y, left.width, left.height);
  }
  PresentRect(wnd, viewImage_, V.x, V.y, V.width, V.height);
  NRECT b;
  b.Intersect(V, NRECT(0, 0, viewWidth_, viewHeight_));
  if (b.width > 0 && b.height > 0)
    backImage_.CopyRect(b.x, b.y, viewImage_, b.x, b.y, b.width, b.height);
}

void CMangaView::RenderWhole(CWindowSurface* wnd) {
  const int cw = GetCanvasWidth(), ch = GetCanvasHeight();
  const double z = info_->GetScale();
  const double angle = info_->GetAngle();
  double mx, my;
  info_->GetMirror(mx, my);
  const double sx = info_->GetScrollX(), sy = info_->GetScrollY();
  const TRenderScales t = RenderScalesFor(z);
  CImageView& target = viewImage_;

  // The work image: the target's size, or the turned target's extent at
  // render scale.
  int ww = target.Width(), wh = target.Height();
  if (t.l != 1 || angle != 0) {
    double bw, bh;
    RotatedRectExtent(NRECT(0, 0, target.Width() + 4, target.Height() + 4), angle, bw, bh);
    ww = MakeEvenSide(Trunc(bw / t.l + 1));
    wh = MakeEvenSide(Trunc(bh / t.l + 1));
  }
  // What the last full render left in the work image and the picture: the
  // canvas where this render puts it, and what it drew over the canvas.
  const bool samePlace = lastFull_.valid;
  const TFullRenderState before = lastFull_;
  const int beforeLevel = lastFullLevel_;
  const NRECT beforeRect = lastFullRect_;
  const bool beforeOverlays = lastFullOverlays_;
  lastFull_.valid = false;
  if (!workImage_.Resize(ww, wh)) return;
  const TFullRenderState now = CurrentRenderState();

  const NRECT I = GetFullRenderCanvasRect();
  if (I.width < 1 || I.height < 1) {
    target.Fill(kAround);
    PresentPicture(wnd);
    return;
  }

  // Compositing: the vector layers' caches for this place, then what
  // changed of the composite since the last full render.
  uint32_t start = GetTickMs();
  for (auto& copy : vectorCopies_) copy->seen = false;
  UpdateVectorLayers(true, false, -1);
  std::erase_if(vectorCopies_, [](const auto& copy) { return !copy->seen; });
  NRECT changed;
  bool all = true;
  CImage32* composite = UpdateComposite(I, t.level, t.s, changed, all);
  if (!composite) return;
  composeTime_ = GetTickMs() - start;
  if (!partialDrawn_.IsEmpty()) {
    // Partial renders drew strokes into the picture: drawn again here.
    NRECT drawn;
    drawn.Intersect(MipRectOf(partialDrawn_, t.s),
                    NRECT(TruncToInt32Saturated(I.x * t.s), TruncToInt32Saturated(I.y * t.s),
                          composite->Width(), composite->Height()));
    if (drawn.width > 0 && drawn.height > 0) {
      drawn.x -= TruncToInt32Saturated(I.x * t.s);
      drawn.y -= TruncToInt32Saturated(I.y * t.s);
      changed.Union(drawn);
    }
    partialDrawn_.Clear();
  }

  // Placement in the work image.
  const double originX = workImage_.Width() / 2 - cw / 2.0 * t.g;
  const double originY = workImage_.Height() / 2 - ch / 2.0 * t.g;
  const int Q = Trunc(std::floor(I.x * t.g + originX + sx / t.l));
  const int R = Trunc(std::floor(I.y * t.g + originY + sy / t.l));
  SetCanvasOrigin(originX + sx / t.l, originY + sy / t.l);
  SetSubImageOffset(0, 0);
  const int sw = Trunc(composite->Width() * t.g), sh = Trunc(composite->Height() * t.g);
  const NRECT placed =
      z <= 1 ? NRECT(Q, R, composite->Width(), composite->Height()) : NRECT(Q, R, sw, sh);
  const NRECT workRect(0, 0, workImage_.Width(), workImage_.Height());

  // Smoothing, and how the work image reaches the picture.
  bool smooth = t.l != 1 || IsOffRightAngle(angle);
  const bool mirrored = mx != 1 || my != 1;
  const bool identity = angle == 0 && !mirrored && t.l == 1;
  const double wcx = workImage_.Width() / 2, wcy = workImage_.Height() / 2;
  const auto transform = [&](const NRECT& rect) {
    if (!identity) {
      TransformImageRect(target, rect, workImage_, angle, t.l, smooth, mx, my, wcx, wcy);
      return;
    }
    const int dx = Floor(target.Width() / 2 - workImage_.Width() / 2.0);
    const int dy = Floor(target.Height() / 2 - workImage_.Height() / 2.0);
    NRECT r;
    r.Intersect(rect, NRECT(dx, dy, workImage_.Width(), workImage_.Height()));
    if (r.width > 0 && r.height > 0)
      target.CopyRect(r.x, r.y, workImage_, r.x - dx, r.y - dy, r.width, r.height);
  };

  // What is drawn over the canvas: the grid and guides into the work
  // image, curve guides, handles and the transform box into the picture.
  const bool overlays = IsGridShown() || AreSnapGuidesShown(false) || AreCurveGuidesShown(false) ||
                        AreObjectHandlesShown() || IsTransforming();
  if (samePlace && before == now && beforeLevel == t.level && beforeRect == I && !all &&
      !beforeOverlays && !overlays) {
    // The picture is the last one but for what changed: that part of the
    // composite into the work image, turned into the picture and presented.
    start = GetTickMs();
    NRECT work;
    if (!changed.IsEmpty()) {
      if (z <= 1) {
        work.Intersect(NRECT(Q + changed.x, R + changed.y, changed.width, changed.height),
                       workRect);
        if (work.width > 0 && work.height > 0)
          workImage_.CopyRect(work.x, work.y, *composite, work.x - Q, work.y - R, work.width,
                              work.height);
      } else {
        const int g = Trunc(t.g);
        const NRECT grown(Q + changed.x * g, R + changed.y * g, changed.width * g,
                          changed.height * g);
        work.Intersect(grown, workRect);
        if (work.width > 0 && work.height > 0)
          workImage_.StretchBlitRect(TBltParam32{}, grown.x, grown.y, grown.width, grown.height,
                                     *composite, changed.x, changed.y, changed.width,
                                     changed.height);
      }
    }
    NRECT V;
    if (work.width > 0 && work.height > 0) {
      // The picture's pixels that sample the work rect (grown by the
      // bilinear reach), from its corners turned into the picture.
      NRECT r = work;
      r.Inflate(2, 2);
      double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
      for (const double u : {double(r.x), double(r.x + r.width)})
        for (const double v : {double(r.y), double(r.y + r.height)}) {
          Vector2d p((u - wcx) * t.l, (v - wcy) * t.l);
          p.Rotate(-angle);
          const double px = target.Width() / 2 + p.x * mx, py = target.Height() / 2 + p.y * my;
          left = std::min(left, px), right = std::max(right, px);
          top = std::min(top, py), bottom = std::max(bottom, py);
        }
      V.Intersect(
          NRECT(Floor(left) - 2, Floor(top) - 2, Trunc(right - left) + 5, Trunc(bottom - top) + 5),
          NRECT(0, 0, target.Width(), target.Height()));
      if (V.width > 0 && V.height > 0) transform(V);
    }
    transformTime_ = GetTickMs() - start;
    if (windowShowsOther_) {
      PresentPicture(wnd);
    } else {
      // The rulers stay on top, drawn anew for the pointer.
      const bool rulers = PutRulersOnPicture();
      std::vector<NRECT> shown;
      if (V.width > 0 && V.height > 0) shown.push_back(V);
      if (rulers) {
        shown.push_back(NRECT(0, 0, viewWidth_, kRulerSide));
        shown.push_back(NRECT(0, 0, kRulerSide, viewHeight_));
      }
      for (const NRECT& r : shown) {
        PresentRect(wnd, viewImage_, r.x, r.y, r.width, r.height);
        NRECT b;
        b.Intersect(r, NRECT(0, 0, viewWidth_, viewHeight_));
        if (b.width > 0 && b.height > 0)
          backImage_.CopyRect(b.x, b.y, viewImage_, b.x, b.y, b.width, b.height);
      }
    }
    lastFull_ = now;
    lastFullLevel_ = t.level;
    lastFullRect_ = I;
    lastFullOverlays_ = false;
    return;
  }

  // The whole picture: the composite into the work image (the colour
  // around the canvas only where it does not go), grid and guides over it.
  {
    NRECT in;
    in.Intersect(placed, workRect);
    if (in.width < 1 || in.height < 1) {
      workImage_.Fill(kAround);
    } else {
      const NRECT around[4] = {
          NRECT(0, 0, workRect.width, in.y),
          NRECT(0, in.y + in.height, workRect.width, workRect.height - in.y - in.height),
          NRECT(0, in.y, in.x, in.height),
          NRECT(in.x + in.width, in.y, workRect.width - in.x - in.width, in.height)};
      for (const NRECT& r : around)
        if (r.width > 0 && r.height > 0) workImage_.FillRect(r.x, r.y, r.width, r.height, kAround);
    }
  }
  const auto gridThroughCopy = [&](const NRECT& r) {
    if (!partialImage_.Resize(r.width, r.height)) return;
    partialImage_.CopyRect(0, 0, workImage_, r.x, r.y, r.width, r.height);
    const double ox = GetCanvasOriginX(), oy = GetCanvasOriginY();
    SetCanvasOrigin(ox - r.x, oy - r.y);
    SetSubImageOffset(r.x, r.y);
    const NRECT clip(0, 0, r.width, r.height);
    DrawGrid(partialImage_, clip);
    DrawSnapGuides(partialImage_, clip, false);
    workImage_.CopyImage(r.x, r.y, partialImage_);
    SetCanvasOrigin(ox, oy);
    SetSubImageOffset(0, 0);
  };
  if (z <= 1) {
    workImage_.CopyImage(Q, R, *composite);
    const NRECT clip(Q, R, composite->Width(), composite->Height());
    DrawGrid(workImage_, clip);
    DrawSnapGuides(workImage_, clip, false);
  } else {
    workImage_.StretchImageTo(Q, R, sw, sh, *composite);
    NRECT r;
    r.Intersect(NRECT(Q, R, sw, sh), workRect);
    if (r.width > 0 && r.height > 0 && (IsGridShown() || AreSnapGuidesShown(false)))
      gridThroughCopy(r);
  }

  start = GetTickMs();
  transform(NRECT(0, 0, target.Width(), target.Height()));
  DrawCurveGuides(target, NRECT(0, 0, target.Width(), target.Height()), false);
  transformTime_ = GetTickMs() - start;

  // Object handles and the transform box.
  DrawSelectedObjectHandles(engine_->GetCurrentLayer());
  DrawTransformBox();

  lastFull_ = now;
  lastFullLevel_ = t.level;
  lastFullRect_ = I;
  lastFullOverlays_ = overlays;
  PresentPicture(wnd);
}

void CMangaView::DrawTransformBox() {
  if (!IsTransforming()) return;
  const NRECT& box = GetFloatingBox();
  CShape shape;
  shape.SetRect8(box.x + box.width / 2.0 + std::floor(GetTransformOffsetX() + 0.5),
                 box.y + box.height / 2.0 + std::floor(GetTransformOffsetY() + 0.5),
                 box.width * GetTransformScaleX(), box.height * GetTransformScaleY(),
                 GetTransformAngle());
  const std::vector<Vector2d>& p = shape.GetPoints();
  for (size_t i = 0; i < p.size(); ++i) {
    const Vector2d& a = p[i];
    const Vector2d& b = p[(i + 1) % p.size()];
    DrawHandleEdge(viewImage_, a.x, a.y, b.x, b.y);
  }
  for (const Vector2d& q : p) DrawHandle(viewImage_, q.x, q.y, false);
}

void CMangaView::PresentPicture(CWindowSurface* wnd) {
  PresentWithRulers(wnd);
  backImage_.CopyImage(0, 0, viewImage_);
  windowShowsOther_ = false;
}

}  // namespace gesk
