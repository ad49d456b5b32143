#include "view/MangaView.h"

#include <algorithm>
#include <cmath>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/MipLevels.h"
#include "image/Vector2.h"
#include "view/KeptComposite.h"

namespace gesk {

namespace {

constexpr int kRulerSize = 20;
constexpr uint32_t kAround = 0xFF707070;

int MakeEven(int v) {
  v = std::clamp(v, 0, CMangaView::kMaxViewSide);
  return v + (v & 1);
}

}  // namespace

CMangaView::CMangaView()
    : info_(std::make_unique<CMangaViewInfo>(this)),
      rulerH_(8, 8),
      rulerV_(8, 8),
      keptComposite_(std::make_unique<CKeptComposite>()) {
  floatingMip32_.SetSource(&floating32_);
  floatingMip8_.SetSource(&floating8_);
  floatingMip1_.SetSource(&floating1_);
}

CMangaView::~CMangaView() = default;

void CMangaView::SetEngine(CMangaEngine* engine) {
  // Another document, even one made where the last one was, shares nothing
  // kept of it: its counts start again.
  if (engine != engine_) {
    previewMask_ = nullptr;
    ForgetKeptComposite();
    scrollCache_.ForgetStamp();
    // The picture shows the last document: an expose renders this one
    // first, and a partial render cannot draw over it.
    pictureDrawn_ = false;
    lastFull_.valid = false;
  }
  engine_ = engine;
}

int CMangaView::GetCanvasWidth() const { return engine_ ? engine_->GetWidth() : 0; }

int CMangaView::GetCanvasHeight() const { return engine_ ? engine_->GetHeight() : 0; }

const std::vector<double>& CMangaView::GetZoomTable() const {
  static const std::vector<double> kNone;
  const CMangaSystem* system = engine_ ? engine_->GetSystem() : nullptr;
  return system ? system->GetZoomTable() : kNone;
}

int64_t CMangaView::GetMemoryUse() const {
  int64_t bytes = 0;
  // The plain pictures hold a buffer of their size.
  for (const CImage32* image : {static_cast<const CImage32*>(&viewImage_),
                                static_cast<const CImage32*>(&backImage_),
                                static_cast<const CImage32*>(&scroll_.Image()),
                                static_cast<const CImage32*>(&rulerH_),
                                static_cast<const CImage32*>(&rulerV_),
                                static_cast<const CImage32*>(&antsImage_), &brushOutline_})
    bytes += int64_t(image->Width()) * image->Height() * 4;
  // The reused pictures hold their whole buffers, reserved at the first
  // draw or grown at an earlier size, whatever size they have now.
  for (const CReusedImage32* image : {&workImage_, &composeImage_})
    bytes += int64_t(image->CapacityBytes());
  bytes += keptComposite_->CapacityBytes();
  bytes += overlayClip_.CapacityBytes();
  bytes += vectorCaches_.CapacityBytes();
  bytes += bands_.CapacityBytes();
  bytes += workBands_.CapacityBytes();
  bytes += LayerTileBytes(preview32_.CountTiles(), kLayer32);
  bytes += LayerTileBytes(preview8_.CountTiles(), kLayer8);
  bytes += LayerTileBytes(preview1_.CountTiles(), kLayer1);
  if (previewMask_) bytes += LayerTileBytes(previewMask_->CountTiles(), kLayer8);
  return bytes;
}

bool CMangaView::Resize(int w, int h) {
  w = MakeEven(w);
  h = MakeEven(h);
  // The scroll cache's list first: one that cannot be had leaves the view
  // as it was. Six times the tiles that cover the scroll image, twelve while
  // turned or mirrored.
  constexpr int kTile = CScrollCache::kTile, kMargin = CScrollImage::kMargin;
  int n = ((w + kMargin) / kTile + 2) * ((h + kMargin) / kTile + 2) * 6;
  if (info_->IsRotatedOrMirrored()) n *= 2;
  AllocCacheEntries(n);
  bool ok = rulerH_.Resize(w, kRulerSize);
  ok = rulerV_.Resize(kRulerSize, h) && ok;
  ok = viewImage_.Resize(w, h) && ok;
  ok = scroll_.Resize(w, h) && ok;
  viewWidth_ = w;
  viewHeight_ = h;
  ok = backImage_.Resize(w, h) && ok;
  lastFull_.valid = false;
  pictureDrawn_ = false;
  return ok;
}

void CMangaView::SetSize(int w, int h) {
  Resize(w, h);
  UpdateVectorLayers(true, false, -1);
  UpdateScrollRange();
}

void CMangaView::CanvasToScreen(double x, double y, double& px, double& py) const {
  const CMangaViewInfo& info = *info_;
  if (!info.IsRotatedOrMirrored()) {
    info.CanvasToScreen(x, y, px, py);
    return;
  }
  const double z = info.GetScale();
  Vector2d v((x - GetCanvasWidth() / 2.0) * z + info.GetScrollX(),
             (y - GetCanvasHeight() / 2.0) * z + info.GetScrollY());
  v.Rotate(-info.GetAngle());
  double mx, my;
  info.GetMirror(mx, my);
  px = viewImage_.Width() / 2 + v.x * mx;
  py = viewImage_.Height() / 2 + v.y * my;
}

void CMangaView::ScreenToCanvas(double px, double py, double& x, double& y) const {
  const CMangaViewInfo& info = *info_;
  if (!info.IsRotatedOrMirrored()) {
    info.ScreenToCanvas(px, py, x, y);
    return;
  }
  double mx, my;
  info.GetMirror(mx, my);
  Vector2d v((px - viewImage_.Width() / 2) * mx, (py - viewImage_.Height() / 2) * my);
  v.Rotate(info.GetAngle());
  const double z = info.GetScale();
  x = (v.x - info.GetScrollX()) / z + GetCanvasWidth() / 2.0;
  y = (v.y - info.GetScrollY()) / z + GetCanvasHeight() / 2.0;
}

void CMangaView::GetViewCenter(double& x, double& y) const {
  ScreenToCanvas(viewWidth_ / 2, viewHeight_ / 2, x, y);
}

void CMangaView::CenterOn(double x, double y) {
  const double z = info_->GetScale();
  info_->SetScroll((GetCanvasWidth() / 2.0 - x) * z, (GetCanvasHeight() / 2.0 - y) * z);
}

void CMangaView::CenterCanvas() { CenterOn(GetCanvasWidth() / 2.0, GetCanvasHeight() / 2.0); }

void CMangaView::PlaceCanvasPointAt(double x, double y, double px, double py) {
  CenterCanvas();
  const double z = info_->GetScale();
  info_->ScrollBy((GetCanvasWidth() / 2.0 - x) * z, (GetCanvasHeight() / 2.0 - y) * z);
  if (info_->IsMirrored()) px = viewWidth_ - px;
  Vector2d v(px - viewWidth_ / 2, py - viewHeight_ / 2);
  v.Rotate(info_->GetAngle());
  info_->ScrollBy(v.x, v.y);
}

// The full render draws the vector layers' caches for the new place; a
// caller's rerender asks for nothing more.
void CMangaView::CenterOnAndRedraw(CWindowSurface* wnd, double x, double y, bool /*rerender*/) {
  CenterOn(x, y);
  Redraw(wnd);
}

void CMangaView::PlaceCanvasPointAndRedraw(CWindowSurface* wnd, double x, double y, double px,
                                           double py) {
  PlaceCanvasPointAt(x, y, px, py);
  Redraw(wnd);
}

void CMangaView::ClampedCanvasPoint(double px, double py, double& x, double& y) const {
  ScreenToCanvas(px, py, x, y);
  x = std::clamp(x, 0.0, double(GetCanvasWidth()));
  y = std::clamp(y, 0.0, double(GetCanvasHeight()));
}

void CMangaView::ZoomCentred(CWindowSurface* wnd, bool in) {
  double x, y;
  ClampedCanvasPoint(viewWidth_ / 2, viewHeight_ / 2, x, y);
  if (in) {
    info_->ZoomIn();
  } else {
    info_->ZoomOut();
  }
  CenterOnAndRedraw(wnd, x, y, true);
}

void CMangaView::ZoomAt(CWindowSurface* wnd, double px, double py, bool in) {
  const CMangaSystem* system = engine_ ? engine_->GetSystem() : nullptr;
  if (system && system->IsZoomCenter()) {
    ZoomCentred(wnd, in);
    return;
  }
  double x, y;
  ClampedCanvasPoint(px, py, x, y);
  if (in) {
    info_->ZoomIn();
  } else {
    info_->ZoomOut();
  }
  PlaceCanvasPointAndRedraw(wnd, x, y, px, py);
}

void CMangaView::SetZoomCentred(CWindowSurface* wnd, double zoom) {
  double x, y;
  ClampedCanvasPoint(viewWidth_ / 2, viewHeight_ / 2, x, y);
  info_->SetZoom(zoom);
  CenterOnAndRedraw(wnd, x, y, true);
}

void CMangaView::SetRotation(CWindowSurface* wnd, double angle, bool force) {
  angle = WrapAngleOnce(angle);
  const double old = info_->GetAngle();
  info_->SetAngle(angle);
  if (old == 0 || info_->GetAngle() == 0 || force) {
    Redraw(wnd);
  } else {
    FastPaint(wnd);
  }
}

void CMangaView::RotateBy(CWindowSurface* wnd, double delta) {
  SetRotation(wnd, info_->GetAngle() + delta, false);
}

void CMangaView::ResetRotation(CWindowSurface* wnd) {
  ForgetScrollImage();
  info_->SetAngle(0);
  if (info_->IsMirrored()) info_->FlipMirror();
  Redraw(wnd);
}

void CMangaView::ToggleMirror(CWindowSurface* wnd) {
  ForgetScrollImage();
  info_->FlipMirror();
  Redraw(wnd);
}

void CMangaView::Present(CWindowSurface* wnd) {
  // An expose before the first paint shows the full render, not the
  // picture's memory; while there is nothing to render (no document, or
  // one being reshaped) it shows the colour around the canvas.
  if (!pictureDrawn_) {
    if (engine_ && !engine_->IsReshaping()) {
      Redraw(nullptr);
    } else {
      viewImage_.Fill(kAround);
    }
  }
  PresentImage(wnd, viewImage_);
}

void CMangaView::PresentImage(CWindowSurface* wnd, const CImageView& image) {
  if (wnd) image.DrawToWindowAt(*wnd, 0, 0);
  // Callers outside the render draw over what they present (guides, the
  // crosshair); the render's own whole presents clear this again.
  windowShowsOther_ = true;
}

void CMangaView::PresentRect(CWindowSurface* wnd, const CImageView& image, int x, int y, int w,
                             int h) {
  if (wnd) image.DrawToWindowRect(*wnd, x, y, w, h);
}

void CMangaView::SetMouseInside(bool inside) {
  mouseInside_ = inside;
  lastBrushRect_.Clear();
}

int CMangaView::ViewLevel(double& scale) const {
  scale = 1.0;
  double residual = 1.0;
  const int level = ChooseMipLevel(info_->GetScale(), scale, residual);
  return std::max(level, 0);
}

}  // namespace gesk
