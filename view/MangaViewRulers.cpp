// What the canvas view shows over its picture without rendering the canvas
// again: the rulers with the pointer marker, the brush-size outline that
// follows the pointer, the brush size in the middle of the view and the
// preview of one layer.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/BlendKinds.h"
#include "image/Dab.h"
#include "image/NumericHelpers.h"
#include "image/RectHelpers.h"
#include "image/TileBlit.h"
#include "image/Units.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"
#include "view/MangaView.h"
#include "view/OverlayDrawing.h"

namespace gesk {

namespace {

constexpr int kRulerSize = 20;
constexpr int kBorder = 19;  // the ruler's inner border lies at 18 and 19
constexpr int kOutlineLimit = 512;

// One ruler's scale: millimetre ticks from the canvas origin both ways and
// a label every `step` millimetres, in whole centimetres.
struct TRulerScale {
  CImage32& image;
  bool horizontal;
  uint32_t ink;
  int millimetres;     // ticks on each side of the origin
  double pixelsPerCm;  // view pixels
  double origin;       // view position of the canvas origin
  bool reversed;       // the canvas counts the other way
};

void DrawScale(const TRulerScale& r, CTextRender& text) {
  const int length = r.horizontal ? r.image.Width() : r.image.Height();
  const int n = r.millimetres;
  const int step = n / 10 >= 1000 ? 1000 : n / 10 >= 100 ? 100 : 10;
  CTextTarget target(r.image);
  text.SetColors(r.ink, r.ink);
  const auto line = [&](int v, int len) {
    if (r.horizontal) {
      r.image.DrawLine(v, kBorder - len, v, kBorder, r.ink, 255);
    } else {
      r.image.DrawLine(kBorder - len, v, kBorder, v, r.ink, 255);
    }
  };
  // The second pass covers the part of the ruler before the origin.
  for (const int pass : {1, -1}) {
    const int direction = r.reversed ? -pass : pass;
    int64_t lastTick = INT32_MIN, lastLabel = INT32_MIN;
    for (int i = 0; i <= n; ++i) {
      const int len = i % 10 == 0 ? 15 : i % 5 == 0 ? 10 : 5;
      const int v =
          TruncToInt32Saturated(std::floor(direction * i * r.pixelsPerCm * 0.1 + r.origin));
      const bool labelled = i % step == 0;
      const bool due = labelled && (i == 0 || std::abs(v - lastLabel) > 20);
      bool tick = std::abs(v - lastTick) > 4 || labelled;
      if (r.pixelsPerCm < 50 && len != 15) tick = false;
      if (tick || i == 0) {
        line(v, len);
        if (i % (10 * step) == 0) line(v + 1, len);
        lastTick = v;
      }
      if (due) {
        lastLabel = v;
        if (v >= -20 && v <= length + 20) {
          text.SetBold(i == 0);
          NRECT cell;
          const std::string label = std::to_string(i / 10);
          if (r.horizontal) {
            text.DrawString(target, label, v + 4, 1, cell, true);
          } else {
            text.DrawString(target, label, 1, v + 4, cell, true);
          }
        }
      }
    }
  }
}

// The part of a rect inside an image of the size.
NRECT ClipTo(const NRECT& rect, int w, int h) {
  NRECT r;
  r.Intersect(rect, NRECT(0, 0, w, h));
  return r;
}

}  // namespace

void CMangaView::DrawRulers() {
  if (!engine_) return;
  const CMangaViewInfo& info = *info_;
  const bool mirrored = info.IsMirrored();
  const uint32_t hBack = mirrored ? kOverlayBlack : kOverlayWhite,
                 hInk = mirrored ? kOverlayWhite : kOverlayBlack;
  const uint32_t hMarker = mirrored ? kOverlayWhite : kOverlayRed;
  rulerH_.Fill(hBack);
  rulerV_.Fill(kOverlayWhite);
  const int w = rulerH_.Width(), h = rulerV_.Height();
  rulerH_.DrawLine(0, kBorder, w - 1, kBorder, hInk, 255);
  rulerH_.DrawLine(0, kBorder - 1, w - 1, kBorder - 1, hInk, 255);
  rulerV_.DrawLine(kBorder, 0, kBorder, h - 1, kOverlayBlack, 255);
  rulerV_.DrawLine(kBorder - 1, 0, kBorder - 1, h - 1, kOverlayBlack, 255);

  double ox, oy;
  CanvasToScreen(0, 0, ox, oy);
  const int dpi = engine_->GetDpi();
  const double perCm = CmToPixel(1, dpi) * info.GetScale();
  // A turned or mirrored canvas reaches further along a ruler.
  const auto millimetres = [&](int side) {
    const int n = TruncToInt32Saturated(PixelToCm(side * 10.0, dpi));
    return info.IsRotatedOrMirrored() ? TruncToInt32Saturated(n * 1.5) : n;
  };
  CTextRender text;
  text.SetHeight(12);
  DrawScale({rulerH_, true, hInk, millimetres(GetCanvasWidth()), perCm, ox, mirrored}, text);
  DrawScale({rulerV_, false, kOverlayBlack, millimetres(GetCanvasHeight()), perCm, oy, false},
            text);

  rulerH_.DrawLine(mouseX_, 0, mouseX_, kRulerSize, hMarker, 128);
  rulerV_.DrawLine(0, mouseY_, kRulerSize, mouseY_, kOverlayRed, 128);
}

namespace {

// The blank corner where the rulers meet.
void DrawRulerCorner(CImage32& vertical) {
  vertical.FillRect(0, 0, kBorder, kBorder, kOverlayWhite);
  vertical.DrawRectFrame(0, 0, kBorder - 1, kBorder - 1, kOverlayBlack, 127);
}

}  // namespace

void CMangaView::PresentRulers(CWindowSurface* wnd) {
  const CMangaSystem* system = engine_ ? engine_->GetSystem() : nullptr;
  if (!system || !system->IsRulerShow()) return;
  DrawRulers();
  DrawRulerCorner(rulerV_);
  PresentRect(wnd, rulerH_, kRulerSize, 0, viewWidth_ - kRulerSize, kRulerSize);
  PresentRect(wnd, rulerV_, 0, kRulerSize, kRulerSize, viewHeight_ - kRulerSize);
}

bool CMangaView::PutRulersOnPicture() {
  const CMangaSystem* system = engine_ ? engine_->GetSystem() : nullptr;
  if (!system || !system->IsRulerShow()) return false;
  DrawRulers();
  DrawRulerCorner(rulerV_);
  viewImage_.CopyImage(0, 0, rulerH_);
  viewImage_.CopyImage(0, 0, rulerV_);
  return true;
}

void CMangaView::PresentWithRulers(CWindowSurface* wnd) {
  pictureDrawn_ = true;
  PutRulersOnPicture();
  PresentImage(wnd, viewImage_);
}

void CMangaView::SetBrushCursorSize(int diameter) {
  if (diameter < 2 || diameter >= kOutlineLimit) {
    brushOutlineValid_ = 0;
    brushOutline_.Resize(1, 1);
    brushOutline_.Fill(0);
    return;
  }
  brushOutlineValid_ = 1;
  if (brushOutline_.Width() == diameter + 2) return;
  if (!brushOutline_.Resize(diameter + 2, diameter + 2)) {
    brushOutlineValid_ = 0;
    return;
  }
  brushOutline_.Fill(0);
  DrawBrushOutline(brushOutline_, diameter / 2, diameter / 2, diameter / 2.0);
}

void CMangaView::DrawBrushOutline(CImage32& image, double x, double y, double r) {
  if (r > 4) {
    DrawCircleOutline(image, x, y, std::trunc(r - 1), kOverlayWhite, 255);
    DrawCircleOutline(image, x, y, std::trunc(r), kOverlayBlack, 255);
    return;
  }
  // Small brushes: a black disc with a white one inside, so a one-pixel
  // black ring remains. Like the circles above, the discs are centred on
  // the middle of pixel (x, y): centred on its corner they would sit off
  // the middle of the outline image and lose their top and left edges.
  TDabParam dab;
  dab.color = kOverlayBlack;
  DrawDab32(image, x + 0.5, y + 0.5, r, dab);
  dab.color = kOverlayWhite;
  if (r - 1 > 0) DrawDab32(image, x + 0.5, y + 0.5, r - 1, dab);
}

void CMangaView::DrawBrushCursor(CWindowSurface* wnd, bool rectOnly, bool withStartMark, double dx,
                                 double dy) {
  const int w = brushOutline_.Width(), h = brushOutline_.Height();
  const NRECT place(mouseX_ - w / 2, mouseY_ - h / 2, w, h);
  NRECT area = lastBrushRect_;
  area.Union(place);
  area.Inflate(2, 2);
  if (!brushOutlineValid_ || !mouseInside_) return;

  const NRECT refresh = ClipTo(area, backImage_.Width(), backImage_.Height());
  if (rectOnly && !lastBrushRect_.IsEmpty() && !withStartMark) {
    backImage_.CopyRect(refresh.x, refresh.y, viewImage_, refresh.x, refresh.y, refresh.width,
                        refresh.height);
  } else {
    backImage_.CopyImage(0, 0, viewImage_);
  }
  TBltParam32 param;
  param.kind = BltKind::kNormalKeep;
  backImage_.BlitImage(param, place.x, place.y, brushOutline_);
  if (withStartMark) {
    // Where a straight stroke from the start point would begin.
    const double zoom = info_->GetScale();
    param.opacity = 128;
    backImage_.BlitImage(param, place.x + TruncToInt32Saturated(dx * zoom),
                         place.y + TruncToInt32Saturated(dy * zoom), brushOutline_);
  }
  lastBrushRect_ = place;
  windowShowsOther_ = true;
  if (rectOnly) {
    if (!refresh.IsEmpty())
      PresentRect(wnd, backImage_, refresh.x, refresh.y, refresh.width, refresh.height);
  } else {
    PresentImage(wnd, backImage_);
  }
}

void CMangaView::ShowBrushSize(CWindowSurface* wnd, double size) {
  CopyViewToBack();
  windowShowsOther_ = true;
  const double r = info_->GetScale() * size / 2;
  if (r >= 2) DrawBrushOutline(backImage_, backImage_.Width() / 2, backImage_.Height() / 2, r);
  PresentImage(wnd, backImage_);
}

void CMangaView::CopyViewToBack() { backImage_.CopyImage(0, 0, viewImage_); }

void CMangaView::ShowLayerPreview(CWindowSurface* wnd, int index) {
  CopyViewToBack();
  windowShowsOther_ = true;
  CMangaLayer* layer = engine_ ? engine_->GetLayer(index) : nullptr;
  if (!layer) return;
  const int bw = backImage_.Width(), bh = backImage_.Height();
  // The first level smaller than the view both ways; the smallest level
  // when none is.
  const auto fits = [&](const auto& level) { return level.Width() < bw && level.Height() < bh; };
  // The level of the pyramid drawn (first k and up: the first that fits, or
  // the last), its size in w and h; nothing when that level is missing.
  int chosen = -1;
  CImage32 objects;
  int w = 0, h = 0;
  const auto choose = [&](const auto& mip, int first) {
    for (int k = first; k < kMipLevels; ++k) {
      chosen = k;
      bool fit = false;
      mip.VisitLevel(k, [&](const auto& level) { fit = fits(level); });
      if (fit) break;
    }
    mip.VisitLevel(chosen, [&](const auto& level) { w = level.Width(), h = level.Height(); });
  };
  const auto drawChosen = [&](const auto& mip, const TBltParam32& param, int x, int y) {
    mip.VisitLevel(chosen, [&](auto& level) { DrawInto32(param, backImage_, x, y, level); });
  };
  switch (layer->GetType()) {
    case kLayer32:
      choose(layer->GetMipmap32(), 0);
      break;
    case kLayer8:
      choose(layer->GetMipmap8(), 0);
      break;
    case kLayer1: {
      const CImageTile1* base = layer->GetMipmap1().GetBase();
      choose(layer->GetMipmap1(), base && fits(*base) ? 0 : 1);
      break;
    }
    default: {
      // The visible objects scaled into the canvas's shape in 70 % of the
      // view.
      NRECT fit;
      FitAspectRect(TruncToInt32Saturated(bw * 0.7), TruncToInt32Saturated(bh * 0.7),
                    GetCanvasWidth(), GetCanvasHeight(), fit);
      if (fit.width < 1 || fit.height < 1 || !objects.Resize(fit.width, fit.height)) break;
      objects.Fill(0);
      TVectorDrawParam param;
      param.scaleX = double(fit.width) / GetCanvasWidth();
      param.scaleY = double(fit.height) / GetCanvasHeight();
      param.aaMode = layer->GetAntiAliasMode();
      const CVectorList& list = layer->GetVectorList();
      for (int32_t k = 0; k < list.GetCount(); ++k)
        if (list.GetItem(k)->IsVisible()) list.GetItem(k)->Render(objects, param);
      w = fit.width;
      h = fit.height;
      break;
    }
  }
  if (w > 0 && h > 0) {
    const int x = bw / 2 - w / 2, y = bh / 2 - h / 2;
    backImage_.BlendRect(x, y, w, h, kOverlayWhite, 240);
    TBltParam32 param;
    param.kind = BltKind::kNormalKeep;
    param.color = kOverlayBlack;
    if (layer->GetType() == kLayerVector) backImage_.BlitImage(param, x, y, objects);
    VisitLayerTiles(*layer, [&](auto& tiles) {
      drawChosen(LayerTilesOf<decltype(tiles)>::Mipmap(*layer), param, x, y);
    });
    backImage_.DrawRectFrame(x - 1, y - 1, w + 2, h + 2, kOverlayBlack, 192);
    if (index == engine_->GetCurrentLayerIndex()) {
      backImage_.DrawRectFrame(x, y, w, h, kOverlayRed, 96);
      backImage_.DrawRectFrame(x + 1, y + 1, w - 2, h - 2, kOverlayRed, 96);
    }
  }
  PresentImage(wnd, backImage_);
}

}  // namespace gesk
