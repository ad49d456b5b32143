/*
 * Draws the current selection's outline as moving dashes over the canvas view. The view's method
 * stores the clip and the placement in the ants object, and the shared template reads them back,
 * so both must be set before either wrapper runs. Each segment's start is scaled, turned, mirrored
 * and shifted into the view, then its pixels are plotted in one of two colours. Short outlines go
 * straight to the window; long ones go onto a copy of the view's picture, which is then presented
 * once.
 */
#include "view/AntsDrawing.h"

#include <cmath>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/Image32.h"
#include "image/NumericHelpers.h"
#include "image/Vector2.h"
#include "image/WindowSurface.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// From this many segments on, the ants go through an image and one present instead of a window
// call per pixel.
constexpr int kThroughImageSegments = 20000;
constexpr int kRulerSide = 20;

template <class SetPixel>
void DrawAnts(const CSelectionAnts& ants, int phase, uint32_t colour1, uint32_t colour2, int ox,
              int oy, SetPixel set) {
  const double scale = ants.GetScale();
  // Pixels plotted per segment when the scale is 1 or more, rounded up so that neighbours meet: at
  // 2.5 the starts fall at 0, 2 and 5, and 3 pixels each leave no gap.
  const int L = int(std::ceil(scale));
  // The scale in 16.16 fixed point, for unrotated views up to scale 1: at 0.25 it is 16384, and x
  // = 10 gives 163840 >> 16 = 2.
  const int64_t S = int64_t(scale * 65536);
  double angle = std::fmod(ants.GetAngle(), 2 * M_PI);
  // fmod keeps the sign of its input, so a negative angle gains a full turn: -90 degrees becomes
  // 270, inside the second range of alongX.
  if (angle < 0) angle += 2 * M_PI;
  const int d = TruncToInt32Saturated(angle * 180 / M_PI) % 360;
  const bool alongX = (d > 44 && d <= 135) || (d > 224 && d <= 315);
  const bool rotated = angle != 0;
  const bool mirror = ants.IsMirror();
  const double cs = std::cos(angle), sn = std::sin(angle);
  const int cx0 = ants.GetClipX(), cy0 = ants.GetClipY();
  const int cx1 = cx0 + ants.GetClipWidth(), cy1 = cy0 + ants.GetClipHeight();
  const int W = ants.GetMaskWidth(), H = ants.GetMaskHeight();
  const int offX = ox + ants.GetOriginX(), offY = oy + ants.GetOriginY();

  const auto plot = [&](int x, int y) {
    if (x < cx0 || y < cy0 || x >= cx1 || y >= cy1) return;
    const int c = alongX ? x : y;
    set(x, y, ((phase + c) & 4) != 0 ? colour2 : colour1);
  };
  // (px, py) plus (u, v) turned by the angle, x negated when mirrored.
  const auto plotTurned = [&](int px, int py, double u, double v) {
    double rx = u * cs - v * sn;
    const double ry = u * sn + v * cs;
    if (mirror) rx = -rx;
    plot(px + TruncToInt32Saturated(rx), py + TruncToInt32Saturated(ry));
  };

  for (const TAntsData& seg : ants.GetSegments()) {
    int sx, sy;
    if (rotated) {
      const double x = seg.x * scale, y = seg.y * scale;
      sx = TruncToInt32Saturated(x * cs - y * sn);
      sy = TruncToInt32Saturated(x * sn + y * cs);
    } else if (scale <= 1) {
      sx = int((seg.x * S) >> 16);
      sy = int((seg.y * S) >> 16);
    } else {
      sx = TruncToInt32Saturated(seg.x * scale);
      sy = TruncToInt32Saturated(seg.y * scale);
    }
    const int px = offX + (mirror ? -sx : sx), py = offY + sy;
    // Rejects a segment by its start point before any pixel work; plot still tests each pixel,
    // since a segment can run out of the clip.
    if (px < cx0 || py < cy0 || px >= cx1 || py >= cy1) continue;
    if (seg.direction == 1) {
      // The right border is drawn one pixel inside the canvas (on the
      // mirrored side when mirrored).
      const int e = seg.x == W ? -1 : 0;
      if (scale < 1) {
        plot(px + (mirror ? -e : e), py);
      } else if (rotated) {
        for (int i = 0; i < L; ++i) plotTurned(px, py, e, i);
      } else {
        for (int i = 0; i < L; ++i) plot(px + (mirror ? -e : e), py + i);
      }
    } else {
      // The bottom border likewise moves up one row: at scale 1 with H = 100, a segment at y = 100
      // lands on canvas row 99.
      const int e = seg.y == H ? -1 : 0;
      if (scale < 1) {
        plot(px, py + e);
      } else if (rotated) {
        for (int i = 0; i < L; ++i) plotTurned(px, py, i, e);
      } else {
        for (int i = 0; i < L; ++i) plot(mirror ? px - i : px + i, py + e);
      }
    }
  }
}

}  // namespace

void DrawAntsToWindow(const CSelectionAnts& ants, CWindowSurface& window, int phase,
                      uint32_t colour1, uint32_t colour2, int ox, int oy) {
  DrawAnts(ants, phase, colour1, colour2, ox, oy,
           [&window](int x, int y, uint32_t c) { window.SetPixel(x, y, c); });
}

void DrawAntsToImage(const CSelectionAnts& ants, CImage32& image, int phase, uint32_t colour1,
                     uint32_t colour2, int ox, int oy) {
  DrawAnts(ants, phase, colour1, colour2, ox, oy,
           [&image](int x, int y, uint32_t c) { image.SetPixel(x, y, c); });
}

void CMangaView::DrawAnts(CWindowSurface* wnd, int phase, double offsetX, double offsetY,
                          bool forced, bool throughCopy) {
  if (!engine_ || !wnd) return;
  const CMangaSystem* system = engine_->GetSystem();
  CMangaSelect* selection = engine_->GetCurrentSelection();
  if (!system || !selection || !system->IsAntsEnabled()) return;
  CSelectionAnts& ants = selection->GetAnts();
  if (ants.GetCount() == 0 || IsTransforming() || system->IsQuickMask()) return;
  const int display = system->GetSelectionDisplay();
  if (display != 1 && display != 3 && !forced) return;

  double ox, oy;
  CanvasToScreen(offsetX, offsetY, ox, oy);
  if (system->IsRulerShow()) {
    ants.SetClip(kRulerSide, kRulerSide, viewWidth_ - kRulerSide, viewHeight_ - kRulerSide);
  } else {
    ants.SetClip(0, 0, viewWidth_, viewHeight_);
  }
  double mx, my;
  info_->GetMirror(mx, my);
  // The canvas origin goes to the drawing call as x and y, so the stored origin stays 0 and is not
  // added twice.
  ants.SetPlacement(0, 0, -info_->GetAngle(), info_->GetScale(), mx != 1);

  constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;
  const int x = TruncToInt32Saturated(ox), y = TruncToInt32Saturated(oy);
  if (ants.GetCount() < kThroughImageSegments) {
    windowShowsOther_ = true;
    DrawAntsToWindow(ants, *wnd, phase, kWhite, kBlack, x, y);
    return;
  }
  // The window may read a presented image again until the next present, so
  // the copy is the view's own.
  CImageView& copy = throughCopy ? antsImage_ : backImage_;
  if (!copy.Resize(viewWidth_, viewHeight_)) return;
  // The source is never the picture drawn on: backImage_ goes into antsImage_, or viewImage_ into
  // backImage_, so the source keeps no ants.
  copy.CopyImage(0, 0, throughCopy ? backImage_ : viewImage_);
  DrawAntsToImage(ants, copy, phase, kWhite, kBlack, x, y);
  windowShowsOther_ = true;
  PresentImage(wnd, copy);
}

}  // namespace gesk
