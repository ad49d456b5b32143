/*
 * Composites a document's layer stack at a reduced scale and shows the result as a navigator panel
 * with a frame around what the canvas view shows. The thumbnail belongs to the document, not the
 * panel: work image 2 takes the composite and work image 1 the version scaled to fit. Resize
 * rebuilds both, while Draw and the mouse mapping only read work image 1, so a Resize has to come
 * first. Mouse drags go to the controller, then the panel is redrawn from the view's new state.
 */
#include "view/MangaNaviView.h"

#include <algorithm>
#include <cmath>

#include "base/SysHelpers.h"
#include "document/LayerStack.h"
#include "document/MangaEngine.h"
#include "image/AALine.h"
#include "image/MipLevels.h"
#include "image/NumericHelpers.h"
#include "image/RectHelpers.h"
#include "image/TileBlit.h"
#include "image/Vector2.h"
#include "image/WindowSurface.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"
#include "view/MangaViewInfo.h"
#include "view/NaviController.h"

namespace gesk {

namespace {

constexpr uint32_t kPanelBack = 0xFF808080;
constexpr uint32_t kFrameRed = 0xFFFF0000;
constexpr uint32_t kFrameWhite = 0xFFFFFFFF;
// A pixel count, not a side: a 320 x 320 target has 102400 pixels and is still box-filtered, while
// 400 x 300 = 120000 takes the nearest pixel.
constexpr int kNearestFrom = 102401;

// Rounds down on both sides of zero: an offset of -3 at zoom 0.25 is -0.75 and gives -1, where
// plain truncation would give 0.
int FloorInt(double v) { return TruncToInt32Saturated(std::floor(v)); }

// The layers at one exact mip scale, the clip groups in a picture of the
// target's size flushed whole.
class CDocumentAtScaleSink {
 public:
  CDocumentAtScaleSink(CImage32& target, CImage32& groupImage, double zoom, int level)
      : target_(target), group_(groupImage), zoom_(zoom), level_(level) {}

  void BeginGroup() { group_.Begin(target_.Width(), target_.Height()); }
  void FlushGroup(const TBltParam32& param) {
    // Draw doesn't record which part of the group picture it touched, so the whole area is marked
    // before the flush.
    group_.AddDirty(NRECT(0, 0, target_.Width(), target_.Height()));
    group_.FlushOnto(target_, param);
  }
  void AfterLayer(int32_t) {}

  void Draw(const TLayerDraw& d) {
    // Without a group picture the layer is left out; drawn onto the target instead, it would show
    // unclipped.
    if (d.intoGroup && !group_.IsReady()) return;
    CImage32& onto = d.intoGroup ? group_.Image() : target_;
    CMangaLayer& layer = *d.layer;
    const int x = FloorInt(zoom_ * layer.GetOffsetX()), y = FloorInt(zoom_ * layer.GetOffsetY());
    // Handled before the level test, so vector layers show even when no mip level fits the zoom.
    if (d.depth == kLayerVector) {
      onto.BlitImage(d.param, x, y, layer.GetVectorPreview());
      return;
    }
    if (level_ < 0) return;
    const auto draw = [&](auto& tiles) { DrawInto32(d.param, onto, x, y, tiles); };
    if (d.depth == kLayer32) {
      layer.GetMipmap32().VisitLevel(level_, draw);
    } else if (d.depth == kLayer8) {
      layer.GetMipmap8().VisitLevel(level_, draw);
    } else {
      layer.GetMipmap1().VisitLevel(level_, draw);
    }
  }

 private:
  CImage32& target_;
  CGroupPicture group_;
  double zoom_;
  int level_;
};

}  // namespace

void RenderDocumentAtScale(CMangaView& view, CImage32& target, double scale) {
  CMangaEngine* document = view.GetEngine();
  // Cleared before the document test, so a view without a document leaves a transparent target,
  // not a white one.
  target.Fill(0);
  if (!document) return;
  // A separate view info, so the caller's own zoom and scroll stay as they are.
  CMangaViewInfo info(&view);
  info.SetZoom(scale);
  // Read back because SetZoom may hold the requested scale to the zoom table.
  const double zoom = info.GetScale();
  double s = 1.0, residual = 1.0;
  int level = ChooseMipLevel(zoom, s, residual);
  // Tiles are copied without resampling, so any leftover scale rules out every level; -1 makes the
  // sink skip raster layers.
  if (residual != 1.0) level = -1;

  TComposeOptions options;
  options.plainGray = 1;  // no halftone screens
  CImage32 groupImage;
  CDocumentAtScaleSink sink(target, groupImage, zoom, level);
  WalkLayerStack(*document, options, sink);
  target.FlattenOntoColor(0xFFFFFFFF);
}

void RenderDocumentImage(CMangaEngine& document, CImage32& target) {
  CMangaView view;
  view.SetEngine(&document);
  // Copied before ResizePreview and put back at the end, since the navigator draws from work image
  // 1. Work image 2 is not restored and keeps this call's composite.
  CImage32 saved(document.GetWorkImage1());
  document.ResizePreview(target.Width(), target.Height());
  RenderDocumentAtScale(view, document.GetWorkImage2(), document.GetPreviewScale());
  target.StretchFromImage(document.GetWorkImage2(), 1, nullptr);
  document.GetWorkImage1().CopyFrom(saved);
}

void ScaleThumbnail(CImage32& target, const CImage32& source, bool highQuality) {
  // Widened to 64 bits before multiplying, so large sides cannot overflow.
  if (int64_t(target.Width()) * target.Height() < kNearestFrom || highQuality) {
    target.StretchFromImage(source, 1, nullptr);
  } else {
    target.StretchImage(source);
  }
}

void DrawThickAALine(CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                     uint8_t opacity) {
  const int ax = TruncToInt32Saturated(x0), ay = TruncToInt32Saturated(y0);
  const int bx = TruncToInt32Saturated(x1), by = TruncToInt32Saturated(y1);
  DrawAALine(image, ax, ay, bx, by, colour, opacity);
  // A line from (0, 0) to (10, 3) is mostly horizontal, so its second pass is one pixel lower;
  // steep lines and exact diagonals repeat one pixel to the right. The 64-bit differences keep
  // saturated ends from overflowing.
  if (std::abs(int64_t(bx) - ax) > std::abs(int64_t(by) - ay)) {
    DrawAALine(image, ax, ay + 1, bx, by + 1, colour, opacity);
  } else {
    DrawAALine(image, ax + 1, ay, bx + 1, by, colour, opacity);
  }
}

CMangaNaviView::CMangaNaviView() = default;
CMangaNaviView::~CMangaNaviView() = default;

void CMangaNaviView::Resize(CMangaView* view, int w, int h, bool highQuality) {
  CMangaEngine* document = view ? view->GetEngine() : nullptr;
  // Matches Draw, which presents the panel at topOffset_ with a document but at the window's top
  // without one.
  if (document) h -= topOffset_;
  panel_.Resize(std::max(w, 1), std::max(h, 1));
  if (!document || document->GetWidth() <= 0 || document->GetHeight() <= 0) return;
  NRECT fit;
  FitAspectRect(panel_.Width(), panel_.Height(), document->GetWidth(), document->GetHeight(), fit);
  // A very long, thin canvas can fit to less than one pixel on its short side, so each side is
  // held to at least 1.
  document->ResizePreview(std::max(fit.width, 1), std::max(fit.height, 1));
  RenderDocumentAtScale(*view, document->GetWorkImage2(), document->GetPreviewScale());
  ScaleThumbnail(document->GetWorkImage1(), document->GetWorkImage2(), highQuality);
  // The thumbnail was just rebuilt from the whole document, so earlier changes are already in it.
  document->GetDirtyRect()->Clear();
}

void CMangaNaviView::GetThumbOrigin(CMangaView* view, int& x, int& y) const {
  x = y = 0;
  CMangaEngine* document = view ? view->GetEngine() : nullptr;
  if (!document) return;
  const CImage32& thumb = document->GetWorkImage1();
  x = panel_.Width() / 2 - thumb.Width() / 2;
  y = panel_.Height() / 2 - thumb.Height() / 2;
}

// Undoes Draw's placement: with a 2000 pixel wide canvas, a 200 pixel thumbnail and a 300 pixel
// panel, the origin is 50 and the scale 0.1, so px 150 gives x 1000. Points beside the thumbnail
// are not clamped: px 30 gives -200. py counts from the panel picture's top, so callers subtract
// the top offset first.
void CMangaNaviView::PanelToCanvas(CMangaView* view, double px, double py, double& x,
                                   double& y) const {
  x = y = 0;
  CMangaEngine* document = view ? view->GetEngine() : nullptr;
  if (!document || document->GetWidth() <= 0 || document->GetHeight() <= 0) return;
  const CImage32& thumb = document->GetWorkImage1();
  const double sx = double(thumb.Width()) / document->GetWidth();
  const double sy = double(thumb.Height()) / document->GetHeight();
  // A thumbnail not made yet (or freed) has no scale to divide by.
  if (sx <= 0 || sy <= 0 || thumb.Pixels() == nullptr) return;
  int ox, oy;
  GetThumbOrigin(view, ox, oy);
  x = (px - ox) / sx;
  y = (py - oy) / sy;
}

void CMangaNaviView::Draw(CWindowSurface* wnd, CMangaView* view) {
  panel_.Fill(kPanelBack);
  CMangaEngine* document = view ? view->GetEngine() : nullptr;
  if (!document) {
    if (wnd) panel_.DrawToWindowAt(*wnd, 0, 0);
    return;
  }
  // Returns before presenting, so the window keeps what it last showed.
  if (document->IsReshaping()) return;
  const CImage32& thumb = document->GetWorkImage1();
  int ox, oy;
  GetThumbOrigin(view, ox, oy);
  panel_.CopyImage(ox, oy, thumb);
  if (document->GetWidth() > 0 && document->GetHeight() > 0) {
    const double sx = double(thumb.Width()) / document->GetWidth();
    const double sy = double(thumb.Height()) / document->GetHeight();
    double cx, cy;
    view->ScreenToCanvas(view->GetViewWidth() / 2, view->GetViewHeight() / 2, cx, cy);
    const double z = view->GetViewInfo().GetScale();
    const double vw = view->GetViewWidth(), vh = view->GetViewHeight();
    const double a = view->GetViewInfo().GetAngle();
    if (a != 0) {
      // Corners relative to the view's centre, in canvas pixels: an 800 x 600 view at zoom 2
      // starts at (-200, -150). They are turned first, then moved to the centre and scaled to the
      // thumbnail.
      Vector2d p[4] = {Vector2d(-vw / 2 / z, -vh / 2 / z), Vector2d(vw / 2 / z, -vh / 2 / z),
                       Vector2d(vw / 2 / z, vh / 2 / z), Vector2d(-vw / 2 / z, vh / 2 / z)};
      for (Vector2d& q : p) {
        q.Rotate(a);
        q = Vector2d((cx + q.x) * sx + ox, (cy + q.y) * sy + oy);
      }
      // White goes first, shifted one pixel down and right, so the red frame covers it where they
      // overlap.
      for (const auto& [colour, shift] : {std::pair{kFrameWhite, 1.0}, std::pair{kFrameRed, 0.0}})
        for (int i = 0; i < 4; ++i) {
          const Vector2d& u = p[i];
          const Vector2d& v = p[(i + 1) % 4];
          DrawThickAALine(panel_, u.x + shift, u.y + shift, v.x + shift, v.y + shift, colour, 255);
        }
    } else {
      // With an 800 pixel view at zoom 2 centred on canvas x 1000 and a thumbnail scale of 0.1, x
      // is (1000 - 200) * 0.1 = 80 and w is 40.
      const int x = TruncToInt32Saturated((cx - vw / 2 / z) * sx);
      const int y = TruncToInt32Saturated((cy - vh / 2 / z) * sy);
      const int w = TruncToInt32Saturated(vw / z * sx), h = TruncToInt32Saturated(vh / z * sy);
      // Three nested frames, each one pixel further in and so two pixels smaller: two solid red,
      // then a faint white one.
      panel_.DrawRectFrame(ox + x, oy + y, w, h, kFrameRed, 255);
      panel_.DrawRectFrame(ox + x + 1, oy + y + 1, w - 2, h - 2, kFrameRed, 255);
      panel_.DrawRectFrame(ox + x + 2, oy + y + 2, w - 4, h - 4, kFrameWhite, 96);
    }
  }
  if (wnd) panel_.DrawToWindowAt(*wnd, 0, topOffset_);
}

void CMangaNaviView::MouseDown(CWindowSurface* wnd, CWindowSurface* canvasWnd, CMangaView* view,
                               INaviController* controller, int x, int y, TButton button) {
  dragging_ = 1;
  if (controller && view) {
    double cx, cy;
    view->GetViewInfo().ScreenToCanvas(view->GetViewWidth() / 2, view->GetViewHeight() / 2, cx, cy);
    // Fixed for the whole drag, so right-drag zooming keeps one anchor even as the view's centre
    // moves.
    dragCentreX_ = TruncToInt32Saturated(cx);
    dragCentreY_ = TruncToInt32Saturated(cy);
    lastY_ = y;
  }
  // Runs the move at once, so a plain left click already centres the view; for the right button
  // lastY_ equals y, a zoom step of 0.
  MouseMove(wnd, canvasWnd, view, controller, x, y, button);
}

void CMangaNaviView::MouseMove(CWindowSurface* wnd, CWindowSurface* canvasWnd, CMangaView* view,
                               INaviController* controller, int x, int y, TButton button) {
  pointerX_ = x;
  pointerY_ = y;
  if (!controller || !dragging_ || !view) return;
  if (button == kLeftButton) {
    double cx, cy;
    PanelToCanvas(view, x, y - topOffset_, cx, cy);
    controller->CenterViewOn(canvasWnd, std::trunc(cx), std::trunc(cy), IsKeyDown(VK_SPACE));
    view->UpdateScrollPosition();
    Draw(wnd, view);
  } else if (button == kRightButton) {
    // Moving up zooms by a positive amount: from y 100 to 95 passes 5.
    controller->ZoomByPercentAt(canvasWnd, dragCentreX_, dragCentreY_, lastY_ - y);
    view->UpdateScrollPosition();
    Draw(wnd, view);
    // Updated after each step, so every move passes only the distance since the last one.
    lastY_ = y;
  }
}

void CMangaNaviView::MouseUp(CWindowSurface*, CWindowSurface* canvasWnd, CMangaView* view,
                             INaviController* controller) {
  dragging_ = 0;
  // Called on every release, even when no drag was under way.
  if (controller) controller->RestoreFullView(canvasWnd);
}

}  // namespace gesk
