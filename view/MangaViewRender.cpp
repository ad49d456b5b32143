// The canvas view's render: the visible canvas composited at the mip level
// of the zoom, enlarged by pixel replication to a power of two, grid and
// snap guides drawn at that scale, then turned, mirrored and reduced into
// the view's picture and presented. Partial renders redraw one changed
// canvas rect; the hand tool's drags shift a scroll image with 256 pixels
// of margin and re-render it through a cache of composited tiles.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "base/Parallel.h"
#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/AffineBlit.h"
#include "image/NumericHelpers.h"
#include "image/RectHelpers.h"
#include "image/Shape.h"
#include "image/Vector2.h"
#include "view/HandleDrawing.h"
#include "view/KeptComposite.h"
#include "view/MangaView.h"
#include "view/OverlayDrawing.h"
#include "view/RectStrips.h"
#include "view/RenderScales.h"
#include "view/UprightStretch.h"

namespace gesk {

namespace {

constexpr uint32_t kAround = 0xFF707070;

// Rows [first, end) of a work image, held in `into` from work row `top` on:
// the colour around the canvas where `placed` does not cover them.
void FillAround(CImage32& into, int top, const NRECT& placed, int first, int end) {
  const NRECT rows(0, first, into.Width(), end - first);
  NRECT in;
  in.Intersect(placed, rows);
  if (in.width < 1 || in.height < 1) {
    into.FillRect(rows.x, rows.y - top, rows.width, rows.height, kAround);
    return;
  }
  const NRECT around[4] = {NRECT(0, first, rows.width, in.y - first),
                           NRECT(0, in.y + in.height, rows.width, end - in.y - in.height),
                           NRECT(0, in.y, in.x, in.height),
                           NRECT(in.x + in.width, in.y, rows.width - in.x - in.width, in.height)};
  for (const NRECT& r : around)
    if (r.width > 0 && r.height > 0) into.FillRect(r.x, r.y - top, r.width, r.height, kAround);
}

constexpr int kRulerSide = 20;
constexpr double kPromoteToFull = 4194304.0;

int Trunc(double v) { return TruncToInt32Saturated(v); }
int Floor(double v) { return TruncToInt32Saturated(std::floor(v)); }
int MakeEvenSide(int v) { return v + (v & 1); }

}  // namespace

CImage32* CMangaView::GetCacheTile(const NRECT& rect, int level, double s, bool& hit,
                                   bool renderNow) {
  hit = false;
  if (TScrollCacheEntry* e = scrollCache_.Find(rect, s)) {
    hit = true;
    return e->image.get();
  }
  TScrollCacheEntry* victim = scrollCache_.Claim(rect, s);
  if (!victim) return nullptr;
  if (renderNow) {
    bands_.TakeRefusal();
    try {
      ComposeCanvas(*victim->image, true, rect, level, s, true);
    } catch (...) {
      // A tile left half made is not kept.
      scrollCache_.Drop(*victim);
      throw;
    }
    // A tile that lacks its clip groups is not kept.
    if (bands_.TakeRefusal()) {
      scrollCache_.Drop(*victim);
      return nullptr;
    }
  }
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

// The view state one render works from and the choices its steps share.
struct CMangaView::TRenderPass {
  CWindowSurface* wnd = nullptr;
  int x = 0, y = 0, w = 0, h = 0;  // the canvas rect asked for
  int cw = 0, ch = 0;              // the canvas
  double z = 1, angle = 0, mx = 1, my = 1, sx = 0, sy = 0;
  TRenderScales t;
  bool full = false, cached = false, fast = false, refresh = false;
  CImageView* target = nullptr;
  // Made anew for a change during the drag, the scroll image shows at once.
  bool showScrollImage = false;
  // A cache tile that could not be had left the colour around the canvas.
  mutable bool tileMissing = false;
  NRECT I;           // the canvas rect composited
  int Q = 0, R = 0;  // where the composite lies in the work image
  NRECT V;           // a partial render's rect in the view
};

void CMangaView::Render(CWindowSurface* wnd, int x, int y, int w, int h, const TPaintFlags& flags) {
  if (!engine_) return;
  ++renderCount_;
  TRenderPass p;
  p.wnd = wnd;
  p.x = x, p.y = y, p.w = w, p.h = h;
  p.cw = GetCanvasWidth(), p.ch = GetCanvasHeight();
  p.z = info_->GetScale();
  p.angle = info_->GetAngle();
  info_->GetMirror(p.mx, p.my);
  p.sx = info_->GetScrollX(), p.sy = info_->GetScrollY();
  p.cached = flags.cached != 0;
  p.fast = flags.fast != 0;
  p.refresh = flags.refresh != 0;

  // 1. Scales.
  ChooseRenderScales(p);
  if (p.full && !p.cached) {
    RenderWhole(wnd);
    return;
  }
  // A cached paint puts the scroll image or its tiles into the picture.
  if (p.cached) lastFull_.valid = false;

  // 2. Target: the view image, or the scroll image of a cached paint.
  if (ChooseRenderTarget(p)) return;
  const bool intoScroll = p.target == &scroll_.Image();
  if (intoScroll && scroll_.InParts()) {
    // Made anew: the part the view shows now; a drag draws the rest as it
    // comes into view.
    if (!DrawScrollWindow(p, 0, 0)) scroll_.Forget();
    // Presented as the whole drawing presents it: not when its work image
    // could not be had, and when it shows none of the canvas only if it
    // shows at once.
    int ww = 0, wh = 0;
    WorkImageSize(p, ww, wh);
    if (workImage_.Width() != ww || workImage_.Height() != wh) return;
    if (!GetFullRenderCanvasRect().IsEmpty() || p.showScrollImage) PresentRender(p);
    return;
  }
  // The scroll image counts as made only once drawn whole: a paint refused
  // on the way, or short of a cache tile, leaves it for the next to draw.
  if (intoScroll) scroll_.BeginDraw();

  // 3. Work image.
  if (p.full && !PrepareWorkImage(p)) return;

  // 4.-6. The canvas rect to composite.
  p.I = RenderCanvasRect(p);
  if (p.I.width < 1 || p.I.height < 1) {
    if (intoScroll) scroll_.EndDraw();
    if (p.full) PresentEmptyRender(p);
    return;
  }

  // 7. Composite image.
  if (!composeImage_.Resize(std::max(1, Trunc(p.I.width * p.t.s)),
                            std::max(1, Trunc(p.I.height * p.t.s))))
    return;

  // 8.-10. Compositing.
  ComposeRenderRect(p);

  // 11.-12. Placement in the work image, and into it.
  PlaceComposite(p);

  // 13.-14. Smoothing, and into the target.
  TransformIntoTarget(p);
  if (intoScroll && !p.tileMissing) scroll_.EndDraw();

  // 16. Object handles and the transform box (a cached paint shows none).
  if (!p.cached && !p.full) DrawHandlesWithin(p.V);

  // 17. Present.
  PresentRender(p);
}

void CMangaView::ChooseRenderScales(TRenderPass& p) {
  p.t = RenderScalesFor(p.z);
  renderLevel_ = p.t.level;
  renderMipScale_ = p.t.s;
  SetRenderScales(p.t.g, p.t.l);
  p.full = p.x == 0 && p.y == 0 && p.w == 0 && p.h == 0;
  if (!p.full && double(p.w) * p.t.s * (double(p.h) * p.t.s) >= kPromoteToFull) p.full = true;
  // A partial render draws over the work image of the last full render,
  // which must show the canvas where the view now puts it. One reduced from
  // the composite straight is made first, from that composite, which no
  // render has changed since.
  if (!p.full) {
    TFullRenderState now = CurrentRenderState();
    if (!lastFull_.valid || !(now == lastFull_))
      p.full = true;
    else if (workUnmade_)
      GetWorkImage();
  }
}

bool CMangaView::ChooseRenderTarget(TRenderPass& p) {
  p.target = &viewImage_;
  // The tiles and the scroll image show the document as it was when they
  // were made: after any change they are made anew, as after a zoom, turn
  // or resize of the view.
  bool changed = false;
  if (p.cached) {
    MakeComposeStamp(stampScratch_, -1, 1.0);
    changed = scrollCache_.Renew(stampScratch_, previewing_ != 0);
  }
  if (!p.cached || p.fast) return false;
  if (scroll_.NoteState(p.z, p.angle, p.mx, p.my, viewWidth_, viewHeight_)) changed = true;
  int shiftX = 0, shiftY = 0;
  scroll_.ShiftSince(p.sx, p.sy, p.angle, p.mx, shiftX, shiftY);
  const CImageView& scrollImage = scroll_.Image();
  if (CScrollImage::Reuses(shiftX, shiftY) && !p.refresh && !changed) {
    // What the shift brings into view drawn first; a part refused is shown
    // as drawn and drawn again by the next paint.
    if (scroll_.InParts()) {
      TRenderPass into = p;
      into.target = &scroll_.Image();
      into.full = true;
      DrawScrollWindow(into, shiftX, shiftY);
    }
    viewImage_.CopyImage((viewWidth_ - scrollImage.Width()) / 2 - shiftX,
                         (viewHeight_ - scrollImage.Height()) / 2 - shiftY, scrollImage);
    PresentWithRulers(p.wnd);
    return true;
  }
  p.target = &scroll_.Image();
  scroll_.MakeAt(p.sx, p.sy);
  p.full = true;
  // Made anew for a change during the drag, the scroll image shows at
  // once: the picture of the last move may show the document as it was.
  p.showScrollImage = changed && !p.refresh;
  return false;
}

void CMangaView::PresentScrollImage(CWindowSurface* wnd) {
  const CImageView& scrollImage = scroll_.Image();
  viewImage_.CopyImage((viewWidth_ - scrollImage.Width()) / 2,
                       (viewHeight_ - scrollImage.Height()) / 2, scrollImage);
  PresentWithRulers(wnd);
  backImage_.CopyImage(0, 0, viewImage_);
}

void CMangaView::WorkImageSize(const TRenderPass& p, int& ww, int& wh) {
  ww = p.target->Width(), wh = p.target->Height();
  if (p.t.l != 1 || p.angle != 0) {
    double bw, bh;
    RotatedRectExtent(NRECT(0, 0, p.target->Width() + 4, p.target->Height() + 4), p.angle, bw, bh);
    ww = MakeEvenSide(Trunc(bw / p.t.l + 1));
    wh = MakeEvenSide(Trunc(bh / p.t.l + 1));
  }
}

bool CMangaView::PrepareWorkImage(const TRenderPass& p) {
  int ww = 0, wh = 0;
  WorkImageSize(p, ww, wh);
  // The scroll image's work image: the last full render's picture is
  // gone from it.
  lastFull_.valid = false;
  workUnmade_ = false;
  if (!workImage_.Resize(ww, wh)) return false;
  workImage_.Fill(kAround);
  return true;
}

// The view's steps a part of the scroll image is drawn with, at the scroll
// the image was made at (the render's steps read the scroll from the view's
// state; it goes back once the parts are drawn).
class CMangaView::TScrollCanvas final : public CScrollParts::ICanvas {
 public:
  TScrollCanvas(CMangaView& view, const TRenderPass& p)
      : view_(view), p_(p), scrollX_(view.info_->GetScrollX()), scrollY_(view.info_->GetScrollY()) {
    p_.sx = view.scroll_.MadeScrollX(), p_.sy = view.scroll_.MadeScrollY();
    view.info_->SetScroll(p_.sx, p_.sy);
  }
  ~TScrollCanvas() { view_.info_->SetScroll(scrollX_, scrollY_); }
  TScrollCanvas(const TScrollCanvas&) = delete;
  TScrollCanvas& operator=(const TScrollCanvas&) = delete;

  CScrollParts::TView View() const {
    CScrollParts::TView v;
    v.t = p_.t;
    v.zoom = p_.z, v.angle = p_.angle, v.mx = p_.mx, v.my = p_.my, v.sx = p_.sx, v.sy = p_.sy;
    v.cw = p_.cw, v.ch = p_.ch;
    v.smooth = p_.t.l != 1 && !IsOffRightAngle(p_.angle);
    return v;
  }

  CImage32* WorkImage() override {
    int ww = 0, wh = 0;
    WorkImageSize(p_, ww, wh);
    view_.lastFull_.valid = false;
    view_.workUnmade_ = false;
    return view_.workImage_.Resize(ww, wh) ? &view_.workImage_ : nullptr;
  }
  NRECT WholeRect(double originX, double originY) override {
    view_.SetCanvasOrigin(originX, originY);
    view_.SetSubImageOffset(0, 0);
    return view_.GetFullRenderCanvasRect();
  }
  TPlaced PlaceCanvas(const NRECT& I, double originX, double originY, NRECT& placed) override;
  void FillAround(const NRECT& r, const NRECT& whole) override;
  void DrawOver(const NRECT& V) override { view_.DrawCurveGuides(*p_.target, V, true); }

 private:
  CMangaView& view_;
  TRenderPass p_;
  double scrollX_, scrollY_;
};

CScrollParts::ICanvas::TPlaced CMangaView::TScrollCanvas::PlaceCanvas(const NRECT& I,
                                                                      double originX,
                                                                      double originY,
                                                                      NRECT& placed) {
  TRenderPass& p = p_;
  const TRenderScales& t = p.t;
  CImage32& work = view_.workImage_;
  p.I = I;
  CImage32& composite = view_.composeImage_;
  if (!composite.Resize(std::max(1, Trunc(I.width * t.s)), std::max(1, Trunc(I.height * t.s))))
    return TPlaced::kRefused;
  p.tileMissing = false;
  NRECT common;
  int kx = 0, ky = 0;
  const CImage32* kept = view_.ComposeScrollPart(p, common, kx, ky);
  if (kept && p.z <= 1) {
    // The composite's pixels put into the work image straight from where
    // they are, where PlaceComposite copies the whole composite.
    p.Q = Trunc(I.x * t.g) + Floor(originX);
    p.R = Trunc(I.y * t.g) + Floor(originY);
    view_.SetCanvasOrigin(originX, originY);
    view_.SetSubImageOffset(0, 0);
    const NRECT all(0, 0, composite.Width(), composite.Height());
    for (const NRECT& r : StripsAround(all.width, all.height, common))
      if (r.width > 0 && r.height > 0)
        work.CopyRect(p.Q + r.x, p.R + r.y, composite, r.x, r.y, r.width, r.height);
    work.CopyRect(p.Q + common.x, p.R + common.y, *kept, common.x - kx, common.y - ky, common.width,
                  common.height);
    NRECT r;
    r.Intersect(NRECT(p.Q, p.R, all.width, all.height), NRECT(0, 0, work.Width(), work.Height()));
    if (r.width > 0 && r.height > 0) view_.DrawOverlaysOver(r, true);
  } else {
    if (kept)
      composite.CopyRect(common.x, common.y, *kept, common.x - kx, common.y - ky, common.width,
                         common.height);
    // Placed and overlaid as a partial render places its rect: grid and
    // guides are those of the whole render, drawn within the placed rect.
    p.full = false;
    view_.PlaceComposite(p);
    p.full = true;
  }
  const int pw = p.z <= 1 ? composite.Width() : Trunc(composite.Width() * t.g);
  const int ph = p.z <= 1 ? composite.Height() : Trunc(composite.Height() * t.g);
  placed = NRECT(p.Q, p.R, pw, ph);
  return p.tileMissing ? TPlaced::kMissing : TPlaced::kDone;
}

// Up to zoom 1 the whole render's grid, cut to its composite's rect, may
// reach the pixels just past it: drawn there as well.
void CMangaView::TScrollCanvas::FillAround(const NRECT& r, const NRECT& whole) {
  CImage32& work = view_.workImage_;
  for (int y = r.y; y < r.y + r.height; ++y)
    std::fill_n(work.RowAddress(y) + r.x, r.width, kAround);
  if (whole.width < 1 || whole.height < 1 || p_.z > 1 || !view_.IsGridShown()) return;
  const NRECT overlayRect =
      COverlayClip::WholeFrame(whole, p_.t, view_.canvasOriginX_, view_.canvasOriginY_,
                               work.Width(), work.Height())
          .rect;
  if (overlayRect.width > 0 && overlayRect.height > 0) view_.DrawGridPart(work, overlayRect, r);
}

bool CMangaView::DrawScrollWindow(const TRenderPass& p, int shiftX, int shiftY) {
  if (scroll_.PartsFor(shiftX, shiftY, viewWidth_, viewHeight_).count == 0) return true;
  TScrollCanvas canvas(*this, p);
  return scroll_.DrawWindow(shiftX, shiftY, viewWidth_, viewHeight_, canvas.View(), canvas);
}

const CImage32* CMangaView::KeptCompositeFor(int level, double s, NRECT& rect, int& end) {
  // Only where it shows what it did when kept (nothing changed since: its
  // whole record is the document's now) and it holds the layers below the
  // first vector layer's group: the layers from there on, composited over
  // it as the finished composite is, with the vector layers left out, give
  // a cache tile's pixels. Not with preview tiles, a move or a free
  // transform (their current layer is drawn anew, with floating pixels).
  const CKeptComposite::TKept& kept = keptComposite_->Kept();
  if (!engine_ || previewing_ || moving_ || transforming_ || !kept.valid || kept.level != level)
    return nullptr;
  MakeComposeStamp(keptCheck_, level, s);
  if (!(keptCheck_ == kept.stamp)) return nullptr;
  end = KeptLayerEnd();
  rect = kept.rect;
  scroll_.NoteFromKept();
  return &kept.image;
}

const CImage32* CMangaView::ComposeScrollPart(TRenderPass& p, NRECT& common, int& kx, int& ky) {
  const TRenderScales& t = p.t;
  common = NRECT();
  NRECT keptRect;
  int end = 0;
  const CImage32* kept = KeptCompositeFor(t.level, t.s, keptRect, end);
  if (!kept) {
    ComposeFromCacheTiles(p);
    return nullptr;
  }
  // A pixel's mip place is the same in both.
  CImage32& composite = composeImage_;
  const int count = engine_->GetLayerCount();
  kx = Trunc(keptRect.x * t.s) - Trunc(p.I.x * t.s);
  ky = Trunc(keptRect.y * t.s) - Trunc(p.I.y * t.s);
  const NRECT all(0, 0, composite.Width(), composite.Height());
  common.Intersect(all, NRECT(kx, ky, kept->Width(), kept->Height()));
  TComposePart part;
  part.end = count;
  part.drawFloating = true;
  part.skipVectors = true;
  const auto compose = [&](const TComposePart& what, const NRECT& clip) {
    bands_.TakeRefusal();
    ComposePart(composite, what, p.I, t.level, t.s, clip);
    if (bands_.TakeRefusal()) {
      composite.FillRect(clip.x, clip.y, clip.width, clip.height, kAround);
      p.tileMissing = true;
    }
  };
  const int64_t area = int64_t(all.width) * all.height;
  scrollCache_.SetHitPercent(int(int64_t(common.width) * common.height * 100 / area));
  if (common.width < 1 || common.height < 1) {
    ++composeCount_;
    compose(part, all);
    return nullptr;
  }
  // The rest composited as a cache tile is.
  if (int64_t(common.width) * common.height < area) ++composeCount_;
  for (const NRECT& r : StripsAround(all.width, all.height, common))
    if (r.width > 0 && r.height > 0) compose(part, r);
  if (end == count) return kept;
  composite.CopyRect(common.x, common.y, *kept, common.x - kx, common.y - ky, common.width,
                     common.height);
  TComposePart upper = part;
  upper.first = end;
  upper.background = false;
  compose(upper, common);
  common = NRECT();
  return nullptr;
}

NRECT CMangaView::RenderCanvasRect(const TRenderPass& p) const {
  if (p.full) return GetFullRenderCanvasRect();
  NRECT I;
  // A layer's mip pixels lie on its own grid, placed at the floor of its
  // offset: a changed canvas pixel may show in the mip pixel left of or
  // above its own.
  // The reach also takes in a rect past the right or bottom edge whose
  // pixels show in that edge's mip pixels, which the alignment below makes
  // whole.
  const int reach = p.t.s < 1 ? int(1 / p.t.s) : 0;
  const int x0 = int(std::max<int64_t>(int64_t(p.x) - reach, 0));
  const int y0 = int(std::max<int64_t>(int64_t(p.y) - reach, 0));
  const int x1 = int(std::min<int64_t>(int64_t(p.x) + p.w, p.cw));
  const int y1 = int(std::min<int64_t>(int64_t(p.y) + p.h, p.ch));
  if (x1 > x0 && y1 > y0) {
    I = NRECT(x0, y0, x1 - x0, y1 - y0);
    if (p.z < 1) I.AlignToGrid(std::max(1, int(1 / p.t.s)));
  }
  return I;
}

void CMangaView::PresentEmptyRender(const TRenderPass& p) {
  p.target->Fill(kAround);
  if (p.target == &viewImage_) {
    PresentWithRulers(p.wnd);
    backImage_.CopyImage(0, 0, viewImage_);
  } else if (p.showScrollImage) {
    PresentScrollImage(p.wnd);
  }
}

void CMangaView::ComposeRenderRect(const TRenderPass& p) {
  const uint32_t start = GetTickMs();
  if (p.full && !p.cached) UpdateVectorLayers(true, false, -1);
  if (!p.full && !p.cached) TakeBackVectorCaches();
  if (p.cached) {
    ComposeFromCacheTiles(p);
  } else {
    // The next full render draws this rect again from the kept composite:
    // the stroke that asks for it has changed the document there.
    partialDrawn_.Union(p.I);
    ComposeCanvas(composeImage_, p.full, p.I, p.t.level, p.t.s, false);
  }
  composeTime_ = GetTickMs() - start;
}

void CMangaView::ComposeFromCacheTiles(const TRenderPass& p) {
  CImage32& composite = composeImage_;
  const TRenderScales& t = p.t;
  constexpr int kCacheTile = CScrollCache::kTile;
  const int columns = composite.Width() / kCacheTile + 2;
  const int rows = composite.Height() / kCacheTile + 2;
  const int J = std::max(1, Trunc(kCacheTile / t.s));
  const int X0 = p.I.x / J * J, Y0 = p.I.y / J * J;
  const int dx0 = Trunc(-(p.I.x % J) * t.s), dy0 = Trunc((Y0 - p.I.y) * t.s);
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
        p.tileMissing = true;
      }
      hits += hit ? 1 : 0;
    }
  }
  scrollCache_.SetHitPercent(hits * 100 / (rows * columns));
}

void CMangaView::PlaceComposite(TRenderPass& p) {
  const CImage32& composite = composeImage_;
  const TRenderScales& t = p.t;
  // 11. Placement in the work image.
  const double originX = workImage_.Width() / 2 - p.cw / 2.0 * t.g;
  const double originY = workImage_.Height() / 2 - p.ch / 2.0 * t.g;
  // The rect starts on a whole work pixel: the canvas origin is rounded
  // apart from it, the same for every rect, or a fractional scroll would
  // round two renders' rects onto work pixels one apart.
  p.Q = Trunc(p.I.x * t.g) + Floor(originX + p.sx / t.l);
  p.R = Trunc(p.I.y * t.g) + Floor(originY + p.sy / t.l);
  SetCanvasOrigin(originX + p.sx / t.l, originY + p.sy / t.l);
  SetSubImageOffset(0, 0);

  // 12. Into the work image.
  if (p.z <= 1) {
    workImage_.CopyImage(p.Q, p.R, composite);
    if (p.full) {
      const NRECT clip(p.Q, p.R, composite.Width(), composite.Height());
      DrawGrid(workImage_, clip);
      DrawSnapGuides(workImage_, clip, p.cached);
    } else {
      NRECT r;
      r.Intersect(NRECT(p.Q, p.R, composite.Width(), composite.Height()),
                  NRECT(0, 0, workImage_.Width(), workImage_.Height()));
      if (r.width > 0 && r.height > 0) DrawOverlaysOver(r, p.cached);
    }
  } else {
    const int sw = Trunc(composite.Width() * t.g), sh = Trunc(composite.Height() * t.g);
    workImage_.StretchImageTo(p.Q, p.R, sw, sh, composite);
    NRECT r;
    r.Intersect(NRECT(p.Q, p.R, sw, sh), NRECT(0, 0, workImage_.Width(), workImage_.Height()));
    if (r.width < 1 || r.height < 1) return;
    // A whole render's own rect is the one it draws over.
    if (p.full)
      DrawOverlaysOver(r, p.cached, r, true);
    else
      DrawOverlaysOver(r, p.cached);
  }
}

void CMangaView::DrawOverlaysOver(const NRECT& r, bool cached) {
  // Placed as a whole render places its composite (PlaceComposite, and
  // RenderWhole), from the same canvas origin.
  const COverlayClip::TFrame frame = COverlayClip::WholeFrame(
      GetFullRenderCanvasRect(), RenderScalesFor(info_->GetScale()), canvasOriginX_, canvasOriginY_,
      workImage_.Width(), workImage_.Height());
  DrawOverlaysOver(r, cached, frame.rect, frame.framed);
}

// Drawn in place, only the pixels inside r, their places found as a whole
// render finds them (where a line a hair off a pixel edge rounds as a copy
// of the framed rect sees it): the lines are those of the whole picture.
void CMangaView::DrawOverlaysOver(const NRECT& r, bool cached, const NRECT& whole, bool framed) {
  const COverlayClip::TPart p = COverlayClip::PartOf(r, COverlayClip::TFrame{whole, framed},
                                                     workImage_.Width(), workImage_.Height());
  if (p.part.IsEmpty()) return;
  const double ox = GetCanvasOriginX(), oy = GetCanvasOriginY();
  SetCanvasOrigin(ox - p.fx, oy - p.fy);
  SetSubImageOffset(p.fx, p.fy);
  if (IsGridShown()) {
    CGridLines lines(workImage_, whole, p.part, renderScale_, canvasOriginX_, canvasOriginY_,
                     GetCanvasWidth(), GetCanvasHeight(), p.fx, p.fy);
    NoteGrid(lines);
    lines.Draw();
  }
  if (AreSnapGuidesShown(cached))
    DrawSnapGuidesInto(TOverlayTarget{workImage_, p.guideFrame, p.part}, p.guideClip, cached);
  SetCanvasOrigin(ox, oy);
  SetSubImageOffset(0, 0);
}

void CMangaView::TransformIntoTarget(TRenderPass& p) {
  const TRenderScales& t = p.t;
  CImageView& target = *p.target;
  // 13. Smoothing.
  const uint32_t start = GetTickMs();
  bool smooth = t.l != 1 || IsOffRightAngle(p.angle);
  if (p.fast) smooth = false;
  if (p.cached && IsOffRightAngle(p.angle)) smooth = false;

  // 14. Into the target.
  const double wcx = workImage_.Width() / 2, wcy = workImage_.Height() / 2;
  if (p.full) {
    const bool mirrored = p.mx != 1 || p.my != 1;
    const bool general = p.cached ? (smooth || p.angle != 0 || mirrored) : true;
    const bool identity = p.angle == 0 && !mirrored && t.l == 1;
    if (general && !identity) {
      TransformImage(target, workImage_, p.angle, t.l, smooth, p.mx, p.my, wcx, wcy);
    } else if (t.l != 1) {
      const int dw = Trunc(workImage_.Width() * t.l), dh = Trunc(workImage_.Height() * t.l);
      target.StretchImageTo(Floor(target.Width() / 2 - workImage_.Width() / 2.0 * t.l),
                            Floor(target.Height() / 2 - workImage_.Height() / 2.0 * t.l), dw, dh,
                            workImage_);
    } else {
      target.CopyImage(Floor(target.Width() / 2 - workImage_.Width() / 2.0),
                       Floor(target.Height() / 2 - workImage_.Height() / 2.0), workImage_);
    }
    DrawCurveGuides(target, NRECT(0, 0, target.Width(), target.Height()), p.cached);
  } else {
    // Below the first level the changed mip pixels reach up to two mip
    // pixels past the rect (the layer's grid, the composite's), and the
    // bilinear filter one work pixel more; from the first level on the
    // filter alone, at most a canvas pixel.
    const int reach = t.s < 1 ? int(1 / t.s) * (smooth ? 3 : 2) : smooth ? 1 : 0;
    const auto grown = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    GetScreenRectOfCanvasRect(grown(int64_t(p.x) - reach), grown(int64_t(p.y) - reach),
                              grown(int64_t(p.w) + 2 * reach), grown(int64_t(p.h) + 2 * reach),
                              p.angle, t.g, p.V);
    TransformImageRect(target, p.V, workImage_, p.angle, t.l, smooth, p.mx, p.my, wcx, wcy);
    DrawCurveGuides(target, p.V, p.cached);
  }
  transformTime_ = GetTickMs() - start;
}

void CMangaView::DrawHandlesWithin(const NRECT& V) {
  if (!AreObjectHandlesShown() && !IsTransforming()) return;
  overlayClip_.DrawWithin(viewImage_, V, HandleReach(), [this] {
    DrawSelectedObjectHandles(engine_->GetCurrentLayer());
    DrawTransformBox();
  });
}

void CMangaView::PresentRender(const TRenderPass& p) {
  if (p.full) {
    if (p.showScrollImage) {
      PresentScrollImage(p.wnd);
    } else if (p.target != &viewImage_ && !pictureDrawn_) {
      // A cached paint that keeps the picture on screen while it makes the
      // scroll image: a picture never drawn is rendered first.
      RenderWhole(p.wnd);
    } else {
      PresentPicture(p.wnd);
    }
    return;
  }
  const NRECT& V = p.V;
  CMangaSystem* system = engine_->GetSystem();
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
  PresentRect(p.wnd, viewImage_, V.x, V.y, V.width, V.height);
  NRECT b;
  b.Intersect(V, NRECT(0, 0, viewWidth_, viewHeight_));
  if (b.width > 0 && b.height > 0)
    backImage_.CopyRect(b.x, b.y, viewImage_, b.x, b.y, b.width, b.height);
}

// The view state one whole render works from and the choices its steps
// share.
struct CMangaView::TWholePass {
  CWindowSurface* wnd = nullptr;
  int cw = 0, ch = 0;  // the canvas
  double z = 1, angle = 0, mx = 1, my = 1, sx = 0, sy = 0;
  TRenderScales t;
  // What the last full render left in the work image and the picture: the
  // canvas where this render puts it, and what it drew over the canvas.
  bool samePlace = false;
  TFullRenderState before, now;
  int beforeLevel = -1;
  NRECT beforeRect;
  bool beforeOverlays = true;
  bool workUnmade = false;
  NRECT I;           // the canvas rect composited
  int Q = 0, R = 0;  // where the composite lies in the work image
  double wasOriginX = 0, wasOriginY = 0;
  double wcx = 0, wcy = 0;  // the work image's centre
  bool smooth = false, mirrored = false, identity = false, upright = false;
  // Curve guides or the transform box are drawn over the picture after it
  // is finished.
  bool drawnOver = false;
  // The picture finished band by band as the composite is made, or the
  // work image reduced so.
  bool inBands = false, reduceInBands = false;
  // The composite and what changed of it since the last full render.
  CImage32* composite = nullptr;
  NRECT changed;
  bool all = true, finished = false;
  bool reduced = false, reducedUpright = true, reducedBacked = false;
  // The composite's size enlarged to render scale, and its place in the
  // work image.
  int sw = 0, sh = 0;
  NRECT placed;
  // Something is drawn over the canvas; the grid is the one the last full
  // render drew.
  bool overlays = false, sameGrid = false;
};

void CMangaView::RenderWhole(CWindowSurface* wnd) {
  TWholePass p;
  p.wnd = wnd;
  if (!PlanWhole(p)) return;
  if (!ComposeWhole(p)) return;
  NoteWholeOverlays(p);
  if (RedrawsChangedPartsOnly(p)) {
    RedrawChangedParts(p);
    return;
  }
  const bool backKept = FinishWholePicture(p);
  PresentWholePicture(p, backKept);
}

bool CMangaView::PlanWhole(TWholePass& p) {
  p.cw = GetCanvasWidth(), p.ch = GetCanvasHeight();
  p.z = info_->GetScale();
  p.angle = info_->GetAngle();
  info_->GetMirror(p.mx, p.my);
  p.sx = info_->GetScrollX(), p.sy = info_->GetScrollY();
  p.t = RenderScalesFor(p.z);
  const TRenderScales& t = p.t;
  CImageView& target = viewImage_;

  // The work image: the target's size, or the turned target's extent at
  // render scale.
  int ww = target.Width(), wh = target.Height();
  if (t.l != 1 || p.angle != 0) {
    double bw, bh;
    RotatedRectExtent(NRECT(0, 0, target.Width() + 4, target.Height() + 4), p.angle, bw, bh);
    ww = MakeEvenSide(Trunc(bw / t.l + 1));
    wh = MakeEvenSide(Trunc(bh / t.l + 1));
  }
  p.samePlace = lastFull_.valid;
  p.before = lastFull_;
  p.beforeLevel = lastFullLevel_;
  p.beforeRect = lastFullRect_;
  p.beforeOverlays = overlayClip_.WholeHasOverlays();
  p.workUnmade = workUnmade_;
  lastFull_.valid = false;
  workUnmade_ = false;
  workGrid_.reset();
  ReserveRenderImages();
  if (!workImage_.Resize(ww, wh)) return false;
  p.now = CurrentRenderState();

  p.I = GetFullRenderCanvasRect();
  if (p.I.width < 1 || p.I.height < 1) {
    // No canvas in view: the work image, resized above, holds only the
    // colour around it too, not what the buffer held.
    target.Fill(kAround);
    workImage_.Fill(kAround);
    PresentPicture(p.wnd);
    return false;
  }

  // Placement in the work image.
  const double originX = workImage_.Width() / 2 - p.cw / 2.0 * t.g;
  const double originY = workImage_.Height() / 2 - p.ch / 2.0 * t.g;
  p.Q = Trunc(p.I.x * t.g) + Floor(originX + p.sx / t.l);
  p.R = Trunc(p.I.y * t.g) + Floor(originY + p.sy / t.l);
  p.wasOriginX = GetCanvasOriginX(), p.wasOriginY = GetCanvasOriginY();
  SetCanvasOrigin(originX + p.sx / t.l, originY + p.sy / t.l);
  SetSubImageOffset(0, 0);

  // Smoothing, and how the work image reaches the picture.
  p.smooth = t.l != 1 || IsOffRightAngle(p.angle);
  p.mirrored = p.mx != 1 || p.my != 1;
  p.identity = p.angle == 0 && !p.mirrored && t.l == 1;
  // A view that shows the work image as it is makes the rest band by band;
  // the picture goes on into the back image there too unless curve guides
  // or the transform box are drawn over it afterwards (the object handles
  // are drawn on both, the rulers copied after them).
  p.drawnOver = AreCurveGuidesShown(false) || IsTransforming();
  p.inBands = finishInBands_ && p.identity && p.z <= 1 && !AreSnapGuidesShown(false);
  // A smooth upright reduction does the same with the work image: made and
  // reduced within the composite's bands, unless the composite is reduced
  // straight (no grid, and the work image would hold nothing else where
  // the reduction reads).
  p.wcx = workImage_.Width() / 2, p.wcy = workImage_.Height() / 2;
  p.upright = p.angle == 0 && !p.mirrored && p.smooth;
  p.reduceInBands =
      finishInBands_ && !p.inBands && p.z <= 1 && p.upright && workBands_.RowSetting() == 0 &&
      !AreSnapGuidesShown(false) &&
      (IsGridShown() ||
       !UprightReadsSameInWindow(target.Width(), target.Height(), t.l, p.wcx, p.wcy, ww, wh,
                                 NRECT(p.Q, p.R, std::max(1, Trunc(p.I.width * t.s)),
                                       std::max(1, Trunc(p.I.height * t.s)))));
  return true;
}

// Compositing: the vector layers' caches for this place, then what changed
// of the composite since the last full render; a composite made whole
// finishes the picture band by band as it is made.
bool CMangaView::ComposeWhole(TWholePass& p) {
  const TRenderScales& t = p.t;
  const NRECT& I = p.I;
  const uint32_t start = GetTickMs();
  vectorCaches_.BeginSweep();
  UpdateVectorLayers(true, false, -1);
  vectorCaches_.EndSweep();
  std::vector<NRECT>& pieces = pieceScratch_;
  bands_.TakeRefusal();
  if (p.inBands)
    p.composite = UpdateCompositeFinishing(I, t.level, t.s, p.changed, p.all, pieces, p.Q, p.R,
                                           !p.drawnOver, p.finished);
  else if (p.reduceInBands)
    p.composite =
        UpdateCompositeReducing(I, t.level, t.s, p.changed, p.all, pieces, p.Q, p.R, t.l, p.reduced,
                                p.reducedUpright, !p.drawnOver, p.reducedBacked);
  else
    p.composite = UpdateComposite(I, t.level, t.s, p.changed, p.all, pieces);
  // A composite that lacks clip groups is not kept for the next render.
  if (bands_.TakeRefusal()) ForgetKeptComposite();
  if (!p.composite) {
    SetCanvasOrigin(p.wasOriginX, p.wasOriginY);
    return false;
  }
  composeTime_ = GetTickMs() - start;
  const CImage32& composite = *p.composite;
  if (!partialDrawn_.IsEmpty()) {
    // Partial renders drew strokes into the picture: drawn again here.
    NRECT drawn;
    drawn.Intersect(CKeptComposite::MipRectOf(partialDrawn_, t.s),
                    NRECT(TruncToInt32Saturated(I.x * t.s), TruncToInt32Saturated(I.y * t.s),
                          composite.Width(), composite.Height()));
    if (drawn.width > 0 && drawn.height > 0) {
      drawn.x -= TruncToInt32Saturated(I.x * t.s);
      drawn.y -= TruncToInt32Saturated(I.y * t.s);
      p.changed.Union(drawn);
      pieces.push_back(drawn);
    }
    partialDrawn_.Clear();
  }
  p.sw = Trunc(composite.Width() * t.g), p.sh = Trunc(composite.Height() * t.g);
  p.placed = p.z <= 1 ? NRECT(p.Q, p.R, composite.Width(), composite.Height())
                      : NRECT(p.Q, p.R, p.sw, p.sh);
  return true;
}

void CMangaView::TransformWorkRect(const TWholePass& p, const NRECT& rect) {
  CImageView& target = viewImage_;
  if (p.upright && StretchUprightBilinear(target, rect, workImage_, p.t.l, p.wcx, p.wcy)) return;
  if (!p.identity) {
    TransformImageRect(target, rect, workImage_, p.angle, p.t.l, p.smooth, p.mx, p.my, p.wcx,
                       p.wcy);
    return;
  }
  const int dx = Floor(target.Width() / 2 - workImage_.Width() / 2.0);
  const int dy = Floor(target.Height() / 2 - workImage_.Height() / 2.0);
  NRECT r;
  r.Intersect(rect, NRECT(dx, dy, workImage_.Width(), workImage_.Height()));
  if (r.width > 0 && r.height > 0)
    target.CopyRect(r.x, r.y, workImage_, r.x - dx, r.y - dy, r.width, r.height);
}

// What is drawn over the canvas: the grid and guides into the work image,
// curve guides, handles and the transform box into the picture. A grid up
// to zoom 1 lies in the work image's own pixels and is drawn again where the
// composite changed; any other asks for all of it (see
// RedrawsChangedPartsOnly).
void CMangaView::NoteWholeOverlays(TWholePass& p) {
  const COverlayClip::TGrid grid = CurrentGridState();
  p.overlays = (grid.shown && p.z > 1) || AreSnapGuidesShown(false) || AreCurveGuidesShown(false) ||
               AreObjectHandlesShown() || IsTransforming();
  p.sameGrid = overlayClip_.NoteWholeGrid(grid);
}

bool CMangaView::RedrawsChangedPartsOnly(const TWholePass& p) const {
  return p.samePlace && p.before == p.now && p.beforeLevel == p.t.level && p.beforeRect == p.I &&
         !p.all && !p.beforeOverlays && !p.overlays && p.sameGrid && (!p.workUnmade || p.z <= 1);
}

// The picture is the last one but for what changed: those parts of the
// composite into the work image, turned into the picture and presented. A
// picture reduced from the composite straight left no work image: it is
// made whole first, from the composite that differs only there.
void CMangaView::RedrawChangedParts(const TWholePass& p) {
  const TRenderScales& t = p.t;
  const CImage32& composite = *p.composite;
  const int Q = p.Q, R = p.R;
  CImageView& target = viewImage_;
  const NRECT workRect(0, 0, workImage_.Width(), workImage_.Height());
  const NRECT view(0, 0, viewWidth_, viewHeight_);
  const uint32_t start = GetTickMs();
  if (p.workUnmade) MakeWorkRows(composite, Q, R, 0, workImage_.Height());
  // The picture's pixels that sample a work rect (grown by the bilinear
  // reach), from its corners turned into the picture.
  const auto pictureRectOf = [&](const NRECT& work) {
    NRECT r = work;
    r.Inflate(2, 2);
    double left = 1e30, top = 1e30, right = -1e30, bottom = -1e30;
    for (const double u : {double(r.x), double(r.x + r.width)})
      for (const double v : {double(r.y), double(r.y + r.height)}) {
        Vector2d q((u - p.wcx) * t.l, (v - p.wcy) * t.l);
        q.Rotate(-p.angle);
        const double px = target.Width() / 2 + q.x * p.mx, py = target.Height() / 2 + q.y * p.my;
        left = std::min(left, px), right = std::max(right, px);
        top = std::min(top, py), bottom = std::max(bottom, py);
      }
    NRECT V;
    V.Intersect(
        NRECT(Floor(left) - 2, Floor(top) - 2, Trunc(right - left) + 5, Trunc(bottom - top) + 5),
        NRECT(0, 0, target.Width(), target.Height()));
    return V;
  };
  // A view that shows the work image as it is and finishes in bands takes
  // each part's steps band by band, each band going on into the picture and
  // the back image while it is in the core's cache: the pixels the steps
  // one after the other give, as each part's picture rect covers its work
  // rect.
  const bool inBands = finishInBands_ && p.identity && p.z <= 1 &&
                       workImage_.Width() == target.Width() &&
                       workImage_.Height() == target.Height();
  const bool backEarly = inBands && !windowShowsOther_;
  std::vector<NRECT> works;
  std::vector<NRECT> shown;
  for (const NRECT& piece : pieceScratch_) {
    NRECT work;
    if (p.z <= 1) {
      work.Intersect(NRECT(Q + piece.x, R + piece.y, piece.width, piece.height), workRect);
      if (work.width < 1 || work.height < 1) continue;
      if (inBands) {
        const NRECT V = pictureRectOf(work);
        if (V.width < 1 || V.height < 1) continue;
        CGridLines grid(workImage_, NRECT(Q, R, composite.Width(), composite.Height()), work,
                        GetRenderScale(), GetCanvasOriginX(), GetCanvasOriginY(), GetCanvasWidth(),
                        GetCanvasHeight());
        NoteGrid(grid);
        NRECT b;
        b.Intersect(V, view);
        const int rows = std::max(8, (1 << 15) / V.width);
        ParallelFor(0, (V.height + rows - 1) / rows, 1, [&](int first, int last) {
          for (int k = first; k < last; ++k) {
            const int y0 = V.y + k * rows, y1 = std::min(V.y + V.height, y0 + rows);
            const int w0 = std::max(y0, work.y), w1 = std::min(y1, work.y + work.height);
            if (w0 < w1) {
              workImage_.CopyRect(work.x, w0, composite, work.x - Q, w0 - R, work.width, w1 - w0);
              grid.DrawRows(w0, w1);
            }
            target.CopyRect(V.x, y0, workImage_, V.x, y0, V.width, y1 - y0);
            const int b0 = std::max(y0, b.y), b1 = std::min(y1, b.y + b.height);
            if (backEarly && b.width > 0 && b0 < b1)
              backImage_.CopyRect(b.x, b0, target, b.x, b0, b.width, b1 - b0);
          }
        });
        shown.push_back(V);
        continue;
      }
      workImage_.CopyRect(work.x, work.y, composite, work.x - Q, work.y - R, work.width,
                          work.height);
      DrawGridPart(workImage_, NRECT(Q, R, composite.Width(), composite.Height()), work);
    } else {
      const int g = Trunc(t.g);
      const NRECT grown(Q + piece.x * g, R + piece.y * g, piece.width * g, piece.height * g);
      work.Intersect(grown, workRect);
      if (work.width > 0 && work.height > 0)
        workImage_.StretchBlitRect(TBltParam32{}, grown.x, grown.y, grown.width, grown.height,
                                   composite, piece.x, piece.y, piece.width, piece.height);
    }
    if (work.width > 0 && work.height > 0) works.push_back(work);
  }
  for (const NRECT& work : works) {
    const NRECT V = pictureRectOf(work);
    if (V.width < 1 || V.height < 1) continue;
    TransformWorkRect(p, V);
    shown.push_back(V);
  }
  transformTime_ = GetTickMs() - start;
  if (windowShowsOther_) {
    PresentPicture(p.wnd);
  } else {
    // The rulers stay on top, drawn anew for the pointer.
    const size_t backed = backEarly ? shown.size() : 0;
    const bool rulers = PutRulersOnPicture();
    if (rulers) {
      shown.push_back(NRECT(0, 0, viewWidth_, kRulerSide));
      shown.push_back(NRECT(0, 0, kRulerSide, viewHeight_));
    }
    for (size_t i = 0; i < shown.size(); ++i) {
      const NRECT& r = shown[i];
      PresentRect(p.wnd, viewImage_, r.x, r.y, r.width, r.height);
      if (i < backed) continue;
      NRECT b;
      b.Intersect(r, view);
      if (b.width > 0 && b.height > 0)
        backImage_.CopyRect(b.x, b.y, viewImage_, b.x, b.y, b.width, b.height);
    }
  }
  lastFull_ = p.now;
  lastFullLevel_ = t.level;
  lastFullRect_ = p.I;
  overlayClip_.NoteWholeOverlays(false);
}

// The picture made whole from the composite, the way the view shows it
// allows; true when it went on into the back image as it was made.
bool CMangaView::FinishWholePicture(const TWholePass& p) {
  const TRenderScales& t = p.t;
  const CImage32& composite = *p.composite;
  bool backKept = false;
  uint32_t start = GetTickMs();
  // A smooth upright reduction takes the work image a band at a time too,
  // each band reduced while it is still in the cache.
  const NRECT whole(0, 0, viewImage_.Width(), viewImage_.Height());
  if (p.finished) {
    ++finishedInComposeCount_;
    backKept = !p.drawnOver;
  } else if (p.inBands && FinishWholeInBands(composite, p.Q, p.R, !p.drawnOver)) {
    backKept = !p.drawnOver;
  } else if (p.reduced) {
    ++reducedInComposeCount_;
    if (!p.reducedUpright) TransformWorkRect(p, whole);
    backKept = p.reducedUpright && p.reducedBacked;
    if (backKept) ++reducedIntoBackCount_;
  } else if (p.z <= 1 && p.upright && workBands_.RowSetting() >= 0 && !AreSnapGuidesShown(false)) {
    // Each picture row reduced goes on into the back image as well, unless
    // something is drawn over the picture afterwards.
    bool backed = false;
    if (!MakeAndReduceWorkInBands(viewImage_, composite, p.Q, p.R, t.l, p.wcx, p.wcy, 0, 0,
                                  p.drawnOver ? nullptr : &backed))
      TransformWorkRect(p, whole);
    backKept = backed;
  } else if (p.z > 1 && p.upright && workBands_.RowSetting() >= 0 && !AreSnapGuidesShown(false) &&
             !IsGridShown()) {
    // Enlarged without a grid: the enlargement goes into the work image a
    // band at a time as well.
    if (!MakeAndReduceWorkInBands(viewImage_, composite, p.Q, p.R, t.l, p.wcx, p.wcy, p.sw, p.sh))
      TransformWorkRect(p, whole);
  } else {
    FinishWholeInSteps(composite, p.placed, p.Q, p.R, p.sw, p.sh, p.z <= 1);
    start = GetTickMs();
    TransformWorkRect(p, whole);
  }
  DrawCurveGuides(viewImage_, whole, false);
  transformTime_ = GetTickMs() - start;
  return backKept;
}

// Object handles and the transform box over the picture, the render noted
// as the last full one, and the picture presented.
void CMangaView::PresentWholePicture(const TWholePass& p, bool backKept) {
  DrawSelectedObjectHandles(engine_->GetCurrentLayer());
  if (backKept) DrawSelectedObjectHandlesOn(backImage_, engine_->GetCurrentLayer());
  DrawTransformBox();

  lastFull_ = p.now;
  lastFullLevel_ = p.t.level;
  lastFullRect_ = p.I;
  overlayClip_.NoteWholeOverlays(p.overlays);
  if (backKept) {
    PresentWithRulers(p.wnd);
    const CMangaSystem* system = engine_->GetSystem();
    if (system && system->IsRulerShow())
      for (const CImage32* ruler : {&rulerH_, &rulerV_})
        backImage_.CopyRect(0, 0, viewImage_, 0, 0, ruler->Width(), ruler->Height());
    windowShowsOther_ = false;
  } else {
    PresentPicture(p.wnd);
  }
}

void CMangaView::FinishWholeInSteps(const CImage32& composite, const NRECT& placed, int Q, int R,
                                    int sw, int sh, bool copied) {
  const NRECT workRect(0, 0, workImage_.Width(), workImage_.Height());
  // The whole picture: the composite into the work image (the colour
  // around the canvas only where it does not go), grid and guides over it.
  if (copied) {
    MakeWorkRows(composite, Q, R, 0, workRect.height);
    DrawSnapGuides(workImage_, placed, false);
  } else {
    FillAroundRows(placed, 0, workRect.height);
    workImage_.StretchImageTo(Q, R, sw, sh, composite);
    NRECT r;
    r.Intersect(NRECT(Q, R, sw, sh), workRect);
    if (r.width > 0 && r.height > 0) DrawOverlaysOver(r, false, r, true);
  }
}

void CMangaView::FillAroundRows(const NRECT& placed, int first, int end) {
  FillAround(workImage_, 0, placed, first, end);
}

void CMangaView::PlaceWorkRows(const CImage32& composite, int Q, int R, int first, int end) {
  PlaceWorkRowsInto(workImage_, 0, composite, Q, R, first, end);
}

void CMangaView::PlaceWorkRowsInto(CImage32& into, int top, const CImage32& composite, int Q, int R,
                                   int first, int end) {
  const NRECT placed(Q, R, composite.Width(), composite.Height());
  FillAround(into, top, placed, first, end);
  NRECT in;
  in.Intersect(placed, NRECT(0, first, into.Width(), end - first));
  if (in.width > 0 && in.height > 0)
    into.CopyRect(in.x, in.y - top, composite, in.x - Q, in.y - R, in.width, in.height);
}

void CMangaView::MakeWorkRows(const CImage32& composite, int Q, int R, int first, int end) {
  PlaceWorkRows(composite, Q, R, first, end);
  DrawGridPart(workImage_, NRECT(Q, R, composite.Width(), composite.Height()),
               NRECT(0, first, workImage_.Width(), end - first));
}

bool CMangaView::MakeAndReduceWorkInBands(CImage32& target, const CImage32& composite, int Q, int R,
                                          double l, double cx, double cy, int enlargedW,
                                          int enlargedH, bool* backed) {
  if (backed) *backed = false;
  const int ww = workImage_.Width(), wh = workImage_.Height();
  const int tw = target.Width(), th = target.Height();
  // With no grid over it, the work image holds the composite's pixels where
  // it lies and the colour around it elsewhere: where the reduction reads
  // none of the colour around, nor misses any of the composite it could
  // read, the composite is reduced straight and the work image made only
  // if a later render draws over it. An enlarged composite is never read
  // straight: the work image holds it stretched.
  if (enlargedW == 0 && !IsGridShown() &&
      UprightReadsSameInWindow(tw, th, l, cx, cy, ww, wh,
                               NRECT(Q, R, composite.Width(), composite.Height())) &&
      StretchUprightBilinear(target, NRECT(0, 0, tw, th), composite, l, cx, cy, Q, R)) {
    LeaveWorkUnmade(composite, Q, R, std::nullopt);
    ++directReductionCount_;
    return true;
  }
  // A picture row reads source rows v and v + 1.
  const int band = workBands_.Rows(ww);
  if (enlargedW == 0)
    return ReduceWorkInBandsApart(target, composite, Q, R, l, cx, cy, band, backed);
  const int bands = (wh + band - 1) / band;
  const TUprightRows sourceRows = UprightSourceRows(tw, th, l, cx, cy);
  TUprightColumns columns;
  FindUprightColumns(columns, tw, th, 0, tw, l, cx, cy, ww, 0);
  // Each picture row's band: -1 for a row that reads two bands, -2 for one
  // that reads none (it draws nothing). The rows of a band follow each
  // other, as the source row grows with the picture row.
  std::vector<int>& owner = workBands_.RowScratch();
  owner.assign(size_t(th), -2);
  std::vector<std::pair<int, int>> rowsOf(size_t(bands), {th, 0});
  for (int row = 0; row < th; ++row) {
    const int64_t v = sourceRows.Row(row);
    if (v < 0 || v >= wh - 1) continue;
    const int b = int(v / band);
    if (int((v + 1) / band) != b) {
      owner[size_t(row)] = -1;
      continue;
    }
    owner[size_t(row)] = b;
    auto& [first, end] = rowsOf[size_t(b)];
    first = std::min(first, row), end = std::max(end, row + 1);
  }
  std::atomic<bool> upright{true};
  ParallelFor(0, bands, 1, [&](int firstBand, int endBand) {
    for (int b = firstBand; b < endBand; ++b) {
      const int bandEnd = std::min(wh, (b + 1) * band);
      FillAroundRows(NRECT(Q, R, enlargedW, enlargedH), b * band, bandEnd);
      workImage_.StretchImageRowsTo(Q, R, enlargedW, enlargedH, composite, b * band, bandEnd);
      const auto [first, end] = rowsOf[size_t(b)];
      if (first >= end) continue;
      if (columns.upright)
        StretchUprightRows(target, first, end - first, workImage_, 0, columns);
      else
        upright = false;
    }
  });
  if (!upright) return false;
  // The rows between two bands, once both are made.
  for (int row = 0; row < th;) {
    if (owner[size_t(row)] != -1) {
      ++row;
      continue;
    }
    int end = row + 1;
    while (end < th && owner[size_t(end)] == -1) ++end;
    StretchUprightRows(target, row, end - row, workImage_, 0, columns);
    row = end;
  }
  return true;
}

bool CMangaView::ReduceWorkInBandsApart(CImage32& target, const CImage32& composite, int Q, int R,
                                        double l, double cx, double cy, int band, bool* backed) {
  const int ww = workImage_.Width(), wh = workImage_.Height();
  const int tw = target.Width(), th = target.Height();
  const bool back = backed && backImage_.Width() == tw && backImage_.Height() == th;
  const auto intoBack = [&](int from, int to) {
    if (back && from < to) backImage_.CopyRect(0, from, target, 0, from, tw, to - from);
  };
  // The grid's lines are noted once, before any band is drawn.
  const NRECT placed(Q, R, composite.Width(), composite.Height());
  CGridLines grid(workImage_, placed, NRECT(0, 0, ww, wh), GetRenderScale(), GetCanvasOriginX(),
                  GetCanvasOriginY(), GetCanvasWidth(), GetCanvasHeight());
  NoteGrid(grid);
  // Each picture row goes with the band of the lower of the two rows it
  // reads; the band is made with the row above it, so that it holds both.
  // A row that reads outside the work image draws nothing. The rows of a
  // band follow each other, as the source row grows with the picture row.
  const int bands = (wh + band - 1) / band;
  std::vector<std::pair<int, int>> rowsOf(size_t(bands), {th, 0});
  const TUprightRows sourceRows = UprightSourceRows(tw, th, l, cx, cy);
  TUprightColumns columns;
  FindUprightColumns(columns, tw, th, 0, tw, l, cx, cy, ww, 0);
  // The rows that read inside lie together: [readFirst, readEnd).
  int readFirst = th, readEnd = 0;
  for (int row = 0; row < th; ++row) {
    const int64_t v = sourceRows.Row(row);
    if (v < 0 || v >= wh - 1) continue;
    auto& [first, end] = rowsOf[size_t((v + 1) / band)];
    first = std::min(first, row), end = std::max(end, row + 1);
    readFirst = std::min(readFirst, row), readEnd = std::max(readEnd, row + 1);
  }
  workBands_.Provide(ThreadCount());
  std::atomic<bool> upright{true}, refused{false};
  ParallelFor(0, bands, 1, [&](int firstBand, int endBand) {
    for (int b = firstBand; b < endBand; ++b) {
      const auto [first, end] = rowsOf[size_t(b)];
      if (first >= end || !upright.load(std::memory_order_relaxed)) continue;
      const TBandReduce done =
          ReduceWorkRowsApart(target, composite, Q, R, grid, columns, std::max(0, b * band - 1),
                              std::min(wh, (b + 1) * band), first, end);
      if (done == TBandReduce::kNotUpright) upright = false;
      if (done == TBandReduce::kRefused) refused = true;
      // The band's picture rows on into the back image while they are in
      // the core's cache.
      if (done == TBandReduce::kDone) intoBack(first, end);
    }
  });
  if (!upright || refused) {
    // The work image made whole after all, and reduced from there.
    PlaceWorkRows(composite, Q, R, 0, wh);
    grid.DrawRows(0, wh);
    return upright && StretchUprightBilinear(target, NRECT(0, 0, tw, th), workImage_, l, cx, cy);
  }
  ++reducedFromBandsCount_;
  LeaveWorkUnmade(composite, Q, R, std::move(grid));
  // The rows that read outside the work image, as they are.
  if (back) {
    if (readFirst >= readEnd) readFirst = readEnd = 0;
    intoBack(0, readFirst);
    intoBack(readEnd, th);
    *backed = true;
  }
  return true;
}

CImage32& CMangaView::GetWorkImage() {
  // A picture reduced without the work image left it unmade: made now from
  // that composite, which stays as it is until the next whole render, with
  // the grid noted for that render over it.
  if (workUnmade_ && workComposite_) {
    PlaceWorkRows(*workComposite_, workQ_, workR_, 0, workImage_.Height());
    if (workGrid_) workGrid_->DrawRows(0, workImage_.Height());
  }
  workUnmade_ = false;
  workGrid_.reset();
  return workImage_;
}

void CMangaView::LeaveWorkUnmade(const CImage32& composite, int Q, int R,
                                 std::optional<CGridLines> grid) {
  workUnmade_ = true;
  workComposite_ = &composite;
  workQ_ = Q, workR_ = R;
  workGrid_ = std::nullopt;
  if (grid) workGrid_.emplace(std::move(*grid));
}

void CMangaView::ReserveRenderImages() {
  if (!reserveRenderImages_) return;
  TReserved want;
  want.viewW = viewImage_.Width(), want.viewH = viewImage_.Height();
  want.canvasW = GetCanvasWidth(), want.canvasH = GetCanvasHeight();
  want.threads = ThreadCount();
  int workW = want.viewW, workH = want.viewH;
  for (const double z : GetZoomTable()) {
    const TRenderScales t = RenderScalesFor(z);
    if (t.l == 1) continue;
    // As RenderWhole sizes the work image upright; a composite is at most
    // the work image's canvas rect (grown by the grid alignment) at the
    // level, and never more than the canvas there.
    const int ww = MakeEvenSide(Trunc((want.viewW + 4) / t.l + 1));
    const int wh = MakeEvenSide(Trunc((want.viewH + 4) / t.l + 1));
    workW = std::max(workW, ww), workH = std::max(workH, wh);
    want.composeW = std::max(want.composeW, std::min(ww + 4, Trunc(want.canvasW * t.s) + 4));
    want.composeH = std::max(want.composeH, std::min(wh + 4, Trunc(want.canvasH * t.s) + 4));
  }
  if (want == reserved_) return;
  reserved_ = want;
  // Failing here is no failure: the images grow when a render needs it.
  workImage_.Reserve(workW, workH);
  // The handles are drawn again over part of the picture through a copy.
  overlayClip_.Reserve(workW, workH);
  // The kept composites (which trade buffers) with a quarter more rows, room
  // to move a scrolled one within its buffer for many steps before it is
  // copied back to the other end.
  keptComposite_->Reserve(want.composeW, want.composeH + want.composeH / 4);
  vectorCaches_.SetReserve(want.composeW, want.composeH);
  // A band of work rows made apart, with the rows either side of it.
  workBands_.Reserve(ThreadCount(), workW);
  // Each composing thread's group picture: a band of a composite up to
  // composeW wide.
  bands_.Reserve(want.threads, want.composeW);
}

COverlayClip::TGrid CMangaView::CurrentGridState() const {
  COverlayClip::TGrid st;
  st.shown = IsGridShown();
  if (!st.shown) return st;
  const TGridSettings& grid = engine_->GetSystem()->GetGridSettings();
  st.unit = grid.GetUnit();
  st.pixelX = grid.GetPixelX(), st.pixelY = grid.GetPixelY();
  st.zoom = grid.GetZoom();
  st.dpi = engine_->GetDpi();
  st.cmX = grid.GetCmX(), st.cmY = grid.GetCmY();
  st.zoomEnabled = grid.IsZoomEnabled();
  st.g = renderScale_, st.originX = canvasOriginX_, st.originY = canvasOriginY_;
  return st;
}

void CMangaView::MakeTransformBox(CShape& shape) const {
  const NRECT& box = GetFloatingBox();
  shape.SetRect8(box.x + box.width / 2.0 + std::floor(GetTransformOffsetX() + 0.5),
                 box.y + box.height / 2.0 + std::floor(GetTransformOffsetY() + 0.5),
                 box.width * GetTransformScaleX(), box.height * GetTransformScaleY(),
                 GetTransformAngle());
}

void CMangaView::DrawTransformBox() {
  if (!IsTransforming()) return;
  CShape shape;
  MakeTransformBox(shape);
  DrawBoxHandles(viewImage_, shape, CanvasToPicture());
}

void CMangaView::PresentPicture(CWindowSurface* wnd) {
  PresentWithRulers(wnd);
  backImage_.CopyImage(0, 0, viewImage_);
  windowShowsOther_ = false;
}

}  // namespace gesk
