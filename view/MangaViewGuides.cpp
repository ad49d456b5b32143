// The canvas view's auxiliary graphics: the document and pixel grids and the
// snap guides, drawn at render scale so they turn with the canvas; the
// curve guide with its button bar and the object handles, drawn in view
// pixels over the finished picture.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/SysHelpers.h"
#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/BezierSpline.h"
#include "image/ImageBuffer.h"
#include "image/Line.h"
#include "image/NumericHelpers.h"
#include "image/Shape.h"
#include "image/Units.h"
#include "platform/VirtualKeys.h"
#include "view/GridLines.h"
#include "view/HandleDrawing.h"
#include "view/MangaView.h"
#include "view/OverlayDrawing.h"

namespace gesk {

namespace {

int Trunc(double v) { return TruncToInt32Saturated(v); }
int FloorInt(double v) { return TruncToInt32Saturated(std::floor(v)); }

// The opacity of pixel-grid line i: darker at multiples of the emphasis
// period, darker still at multiples of its square. A period under 1 (the
// settings file does not limit it) emphasises nothing.
int PixelGridOpacity(int64_t i, int64_t period) {
  if (period < 1) return 32;
  if (i % (period * period) == 0) return 112;
  if (i % period == 0) return 64;
  return 32;
}

void DrawCross(const TOverlayTarget& target, const NRECT& clip, double x, double y, double half,
               int opacity) {
  DrawGuideLineClipped(target, clip, x - half, y, x + half, y, kOverlayRed, kOverlayWhite, opacity);
  DrawGuideLineClipped(target, clip, x, y - half, x, y + half, kOverlayRed, kOverlayWhite, opacity);
}

// The frame CImage32::DrawRectFrame draws, into a target.
void DrawRectFrameWithin(const TOverlayTarget& target, int x, int y, int w, int h, uint32_t colour,
                         int opacity) {
  const int right = x + std::max(w - 1, 1), bottom = y + std::max(h - 1, 1);
  const auto line = [&](int x0, int y0, int x1, int y1) {
    target.image.DrawLineWithin(x0, y0, x1, y1, colour, opacity, target.frame, target.within);
  };
  line(x, y, right, y);
  line(x, bottom, right, bottom);
  // The sides run between the corners.
  if (bottom - 1 >= y + 1) {
    line(x, y + 1, x, bottom - 1);
    line(right, y + 1, right, bottom - 1);
  }
}

// A ray from p at the angle between radii r0 and r1.
void DrawRay(const TOverlayTarget& target, const NRECT& clip, const Vector2d& p, double angle,
             double r0, double r1, int opacity) {
  const double c = std::cos(angle), s = std::sin(angle);
  DrawGuideLineClipped(target, clip, p.x + c * r0, p.y + s * r0, p.x + c * r1, p.y + s * r1,
                       kOverlayRed, kOverlayWhite, opacity);
}

// The snap guides of one draw into a target, placed from canvas points at
// render scale g and canvas origin (ox, oy).
struct TSnapGuides {
  const TOverlayTarget& image;
  const NRECT& clip;
  CMangaAlign& align;
  double g, ox, oy;
  // Long enough to cross any view of the canvas.
  double reach;
  bool edited;

  Vector2d ToImage(double x, double y) const { return Vector2d(x * g + ox, y * g + oy); }
  void BasePointCross() const;
  // A net fixed to the screen; a partial render continues it from the
  // sub-image offset.
  void AxisNet(int subX, int subY) const;
  // Lines along the parallel direction through the view centre (vx, vy)
  // on the canvas, 50 pixels apart across a view of viewW x viewH.
  void ParallelLines(double vx, double vy, int viewW, int viewH) const;
  // Rays about the centre, or, while vanishing points are placed, the
  // points and then the rays through the perspective they make.
  void Radial() const;
  void VanishingPointsPlaced(int count, const Vector2d (&q)[4]) const;
  void PerspectiveRays(const Vector2d (&q)[4]) const;
  // Dashed rings about the centre, step canvas pixels apart over a canvas
  // of cw x ch.
  void ConcentricRings(int cw, int ch) const;
};

void TSnapGuides::BasePointCross() const {
  const Vector2d p = ToImage(align.basePoint.x, align.basePoint.y);
  DrawCross(image, clip, p.x, p.y, 30, 128);
  BlendRectWithin(image, NRECT(Trunc(p.x) - 3, Trunc(p.y) - 3, 7, 7), kOverlayWhite, 128);
  BlendRectWithin(image, NRECT(Trunc(p.x) - 2, Trunc(p.y) - 2, 5, 5), kOverlayRed, 128);
}

void TSnapGuides::AxisNet(int subX, int subY) const {
  const int w = image.frame.width, h = image.frame.height;
  const int dx = PositiveMod(subX, 100), dy = PositiveMod(subY, 100);
  for (int i = -1; i <= h / 100 + 1; ++i) {
    const double y = i * 100.0 - dy;
    DrawGuideLineClipped(image, clip, -100, y, w + 100, y, kOverlayRed, kOverlayWhite, 64);
  }
  for (int i = -1; i <= w / 100 + 1; ++i) {
    const double x = i * 100.0 - dx;
    DrawGuideLineClipped(image, clip, x, -100, x, h + 100, kOverlayRed, kOverlayWhite, 64);
  }
}

void TSnapGuides::ParallelLines(double vx, double vy, int viewW, int viewH) const {
  const Vector2d c = ToImage(vx, vy);
  const double dx = std::cos(align.parallelAngle) * reach;
  const double dy = std::sin(align.parallelAngle) * reach;
  const int opacity = edited ? 196 : 64;
  // Lines 50 pixels apart, stacked across the direction's main axis.
  const bool flat = std::fabs(dy) < std::fabs(dx);
  const int n = (flat ? viewH : viewW) / 50;
  for (int j = -n; j <= n - 1; ++j) {
    const double ox = flat ? 0 : j * 50.0, oy = flat ? j * 50.0 : 0;
    DrawGuideLineClipped(image, clip, c.x - dx + ox, c.y - dy + oy, c.x + dx + ox, c.y + dy + oy,
                         kOverlayRed, kOverlayWhite, opacity);
  }
  if (edited) {
    const Vector2d p = ToImage(align.parallelCentreX, align.parallelCentreY);
    BlendRectWithin(image, NRECT(Trunc(p.x) - 3, Trunc(p.y) - 3, 6, 6), kOverlayRed, 255);
  }
}

void TSnapGuides::Radial() const {
  const bool placing = (edited && IsKeyDown(VK_CONTROL)) || align.perspectiveReady == 1;
  if (!placing) {
    const Vector2d p = ToImage(align.centreX, align.centreY);
    const int opacity = edited ? 196 : 96;
    for (int k = 0; k < 32; ++k)
      DrawRay(image, clip, p, 2 * std::numbers::pi * k / 32, 25, reach, opacity);
    DrawCross(image, clip, p.x, p.y, 5, opacity);
    return;
  }
  const int count = std::clamp(align.vanishCount, 0, 4);
  Vector2d q[4];
  for (int k = 0; k < 4; ++k) q[k] = ToImage(align.vanishPoints[k].x, align.vanishPoints[k].y);
  if (count < 4)
    VanishingPointsPlaced(count, q);
  else
    PerspectiveRays(q);
}

void TSnapGuides::VanishingPointsPlaced(int count, const Vector2d (&q)[4]) const {
  const Vector2d c = ToImage(align.pointerX, align.pointerY);
  if (edited && (count == 0 || count == 2)) DrawCross(image, clip, c.x, c.y, 30, 196);
  if (count == 1 || count == 3)
    DrawGuideLineClipped(image, clip, c.x, c.y, q[count - 1].x, q[count - 1].y, kOverlayRed,
                         kOverlayWhite, 196);
  if (count > 1)
    DrawGuideLineClipped(image, clip, q[0].x, q[0].y, q[1].x, q[1].y, kOverlayRed, kOverlayWhite,
                         196);
}

void TSnapGuides::PerspectiveRays(const Vector2d (&q)[4]) const {
  const CLine a(align.vanishPoints[0].x, align.vanishPoints[0].y, align.vanishPoints[1].x,
                align.vanishPoints[1].y);
  const CLine b(align.vanishPoints[2].x, align.vanishPoints[2].y, align.vanishPoints[3].x,
                align.vanishPoints[3].y);
  Vector2d meet;
  if (!a.Intersect(b, meet) || !std::isfinite(meet.x) || !std::isfinite(meet.y)) {
    align.vanishCount = 0;
    align.perspectiveReady = 0;
    return;
  }
  align.centreX = Trunc(meet.x);
  align.centreY = Trunc(meet.y);
  // Nine rays about the mean direction of the four points, the third and
  // seventh along the two pairs' mean directions.
  const Vector2d p = ToImage(align.centreX, align.centreY);
  const Vector2d pair0((q[0].x + q[1].x) / 2, (q[0].y + q[1].y) / 2);
  const Vector2d pair1((q[2].x + q[3].x) / 2, (q[2].y + q[3].y) / 2);
  const Vector2d mean((pair0.x + pair1.x) / 2, (pair0.y + pair1.y) / 2);
  const double centre = std::atan2(mean.y - p.y, mean.x - p.x);
  double spread =
      std::atan2(pair1.y - p.y, pair1.x - p.x) - std::atan2(pair0.y - p.y, pair0.x - p.x);
  spread = std::remainder(spread, 2 * std::numbers::pi);
  for (int k = 0; k < 9; ++k)
    DrawRay(image, clip, p, centre + (k - 4) * std::fabs(spread) / 4, 0, reach,
            k == 2 || k == 6 ? 128 : 64);
}

void TSnapGuides::ConcentricRings(int cw, int ch) const {
  const Vector2d c = ToImage(align.centreX, align.centreY);
  const int step = double(cw) + ch < 1000 ? 30 : 100;
  const int opacity = edited ? 196 : 128;
  for (int64_t k = 0; k * step < 2 * (int64_t(cw) + ch); ++k) {
    const double r = double(k) * step * g;
    const double around = 2 * std::numbers::pi * r;
    int count = 48;
    double half = 7;
    if (48 * 16 > around) {
      half = 4;
      count = std::max(4, Trunc(around / 10));
    }
    for (int i = 0; i < count; ++i) {
      // The centre gets two dashes: a small cross.
      if (k == 0 && i != 0 && i != count / 4) continue;
      const double t = 2 * std::numbers::pi * i / count;
      const double px = c.x + r * std::cos(t), py = c.y + r * std::sin(t);
      const double tx = -std::sin(t) * half, ty = std::cos(t) * half;
      DrawGuideLineClipped(image, clip, px - tx, py - ty, px + tx, py + ty, kOverlayRed,
                           kOverlayWhite, opacity);
    }
  }
}

// The bounds of the curve guide's points and curve in view pixels.
struct TCurveBounds {
  double left = 0, top = 0, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
  void Take(const Vector2d& p) {
    if (Empty()) {
      left = right = p.x;
      top = bottom = p.y;
    }
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
};

// A mark at each of the curve guide's points (in view pixels).
void DrawCurvePoints(const TOverlayTarget& image, const std::vector<Vector2d>& points,
                     TCurveBounds& bounds) {
  for (const Vector2d& p : points) {
    BlendRectWithin(image, NRECT(Trunc(p.x) - 3, Trunc(p.y) - 3, 6, 6), kOverlayWhite, 196);
    BlendRectWithin(image, NRECT(Trunc(p.x) - 2, Trunc(p.y) - 2, 4, 4), kOverlayRed, 196);
    bounds.Take(p);
  }
}

// The smooth curve through the points, flattened into `path`.
void DrawCurveThrough(const TOverlayTarget& image, const std::vector<Vector2d>& points, int opacity,
                      TCurveBounds& bounds, std::vector<Vector2d>& path) {
  CBezierPath curve;
  BuildSmoothCurve(curve, points, 1.0);
  std::vector<Vector2d> flat;
  curve.Flatten(flat);
  const NRECT all(0, 0, image.image.Width(), image.image.Height());
  for (size_t i = 0; i + 1 < flat.size(); ++i)
    DrawGuideLineClipped(image, all, flat[i].x, flat[i].y, flat[i + 1].x, flat[i + 1].y,
                         kOverlayRed, kOverlayWhite, opacity);
  for (const Vector2d& p : flat) bounds.Take(p);
  path.assign(flat.begin(), flat.end());
}

// The placed curve's frame with its button bar above it, the bar and its
// buttons noted where they were drawn.
void DrawCurveFrame(const TOverlayTarget& image, const CMangaAlign& align,
                    const TCurveBounds& bounds, CMangaView::TDrawnCurveGuide& drawn) {
  NRECT frame(Trunc(bounds.left), Trunc(bounds.top), Trunc(bounds.right) - Trunc(bounds.left),
              Trunc(bounds.bottom) - Trunc(bounds.top));
  frame.x -= 15;
  frame.y -= 15;
  frame.width += 30;
  frame.height += 30;
  if (frame.width < 150) {
    const int grow = (150 - frame.width + 1) / 2;
    frame.x -= grow;
    frame.width += 2 * grow;
  }
  DrawRectFrameWithin(image, frame.x, frame.y, frame.width, frame.height, kOverlayRed, 196);
  DrawRectFrameWithin(image, frame.x + 1, frame.y + 1, frame.width - 2, frame.height - 2,
                      kOverlayWhite, 196);
  const NRECT bar(frame.x, frame.y - 24, frame.width, 24);
  BlendRectWithin(image, bar, kOverlayRed, 196);
  drawn.panelRect = bar;
  const auto place = [&](const TAlignButton& button, NRECT& rect, int x) {
    rect = NRECT(x, bar.y + 2, 20, 20);
    NRECT in;
    in.Intersect(NRECT(x, bar.y + 2, button.icon.Width(), button.icon.Height()), image.within);
    if (in.width > 0 && in.height > 0)
      image.image.CopyRect(in.x, in.y, button.icon, in.x - x, in.y - bar.y - 2, in.width,
                           in.height);
  };
  place(align.closeButton, drawn.closeButton, bar.x + bar.width - 22);
  place(align.flipVButton, drawn.flipVButton, bar.x + 2);
  place(align.flipHButton, drawn.flipHButton, bar.x + 24);
  place(align.rotateButton, drawn.rotateButton, bar.x + 46);
}

// The canvas point the curve turns about: the fixed centre, or the mean of
// its points.
Vector2d CurveTurnCentre(const CMangaAlign& align) {
  Vector2d mark = align.fixedCentre;
  if (!align.useFixedCentre && !align.curvePoints.empty()) {
    mark = Vector2d(0, 0);
    for (const auto& q : align.curvePoints) mark = Vector2d(mark.x + q.x, mark.y + q.y);
    mark = Vector2d(mark.x / align.curvePoints.size(), mark.y / align.curvePoints.size());
  }
  return mark;
}

}  // namespace

bool CMangaView::IsGridShown() const {
  CMangaSystem* system = engine_ ? engine_->GetSystem() : nullptr;
  if (!system) return false;
  const TGridSettings& grid = system->GetGridSettings();
  const CMangaAlign* align = engine_->GetAlign();
  if (system->IsSkipGrid() && align && align->GetSnapMode() != CMangaAlign::kSnapNone) return false;
  const bool pixelGrid = info_->GetScale() >= 6 && grid.IsZoomEnabled();
  return grid.IsShown() || pixelGrid;
}

bool CMangaView::AreSnapGuidesShown(bool cached) const {
  const CMangaAlign* align = engine_ ? engine_->GetAlign() : nullptr;
  if (cached || !align || !GetToolState().IsStrokeTool()) return false;
  switch (align->GetSnapMode()) {
    case CMangaAlign::kSnapAxis:
    case CMangaAlign::kSnapParallel:
    case CMangaAlign::kSnapRadial:
    case CMangaAlign::kSnapConcentric:
      return true;
    default:
      return basePointCross_ != 0;
  }
}

bool CMangaView::AreCurveGuidesShown(bool cached) const {
  const CMangaAlign* align = engine_ ? engine_->GetAlign() : nullptr;
  return !cached && align && align->GetSnapMode() == CMangaAlign::kSnapCurve;
}

bool CMangaView::AreObjectHandlesShown() const {
  const CMangaLayer* layer = engine_ ? engine_->GetCurrentLayer() : nullptr;
  if (!layer) return false;
  const CVectorList& objects = layer->GetVectorList();
  return objects.GetCount() > 0 && objects.GetCurrentIndex() >= 0 && objects.CountFlagged() > 0;
}

void CMangaView::DrawGrid(CImage32& image, const NRECT& clip) {
  DrawGridPart(image, clip, NRECT(0, 0, image.Width(), image.Height()));
}

void CMangaView::DrawGridPart(CImage32& image, const NRECT& clip, const NRECT& part) {
  if (!IsGridShown()) return;
  CGridLines lines(image, clip, part, renderScale_, canvasOriginX_, canvasOriginY_,
                   GetCanvasWidth(), GetCanvasHeight());
  NoteGrid(lines);
  lines.Draw();
}

void CMangaView::NoteGrid(CGridLines& lines) const {
  if (!IsGridShown()) return;
  CMangaSystem* system = engine_->GetSystem();
  const TGridSettings& grid = system->GetGridSettings();
  const double zoom = info_->GetScale();
  const bool pixelGrid = zoom >= 6 && grid.IsZoomEnabled();

  const int cw = GetCanvasWidth(), ch = GetCanvasHeight();
  const double g = renderScale_, ox = canvasOriginX_, oy = canvasOriginY_;
  if (grid.GetUnit() == 0 || pixelGrid) {
    const int u = pixelGrid ? 1 : std::max(1, grid.GetPixelX());
    const int v = pixelGrid ? 1 : std::max(1, grid.GetPixelY());
    const uint32_t colour = pixelGrid ? kOverlayBlack : kOverlayBlue;
    const auto opacity = [&](int i) {
      return pixelGrid ? PixelGridOpacity(i, grid.GetZoom()) : i % 10 == 0 ? 64 : 32;
    };
    for (int i = 1; i <= cw / u; ++i)
      lines.Column(FloorInt(i * g * u + ox), colour, opacity(i), pixelGrid);
    for (int j = 1; j <= ch / v; ++j)
      lines.Row(FloorInt(j * g * v + oy), colour, opacity(j), pixelGrid);
    return;
  }
  if (grid.GetUnit() != 1) return;

  const int dpi = engine_->GetDpi();
  const double cmX = grid.GetCmX(), cmY = grid.GetCmY();
  const int nx = Trunc(PixelToCm(cw, dpi) / cmX), ny = Trunc(PixelToCm(ch, dpi) / cmY);
  const double ex = CmToPixel(cmX, dpi), ey = CmToPixel(cmY, dpi);
  if (ex * zoom > 100 && cmX == 1.0 && cmY == 1.0) {
    // Millimetres, every fifth a little darker.
    const auto opacity = [](int i) { return i % 5 == 0 && i % 10 != 0 ? 48 : 32; };
    for (int i = 1; i <= nx * 10 + 10; ++i)
      lines.Column(FloorInt(ox + g * ex * i * 0.1), kOverlayBlue, opacity(i), false);
    for (int j = 1; j <= ny * 10 + 10; ++j)
      lines.Row(FloorInt(oy + g * ey * j * 0.1), kOverlayBlue, opacity(j), false);
  }
  for (int i = 1; i <= nx; ++i) lines.Column(FloorInt(ox + g * ex * i), kOverlayBlue, 64, false);
  for (int j = 1; j <= ny; ++j) lines.Row(FloorInt(oy + g * ey * j), kOverlayBlue, 64, false);
}

void CMangaView::DrawSnapGuides(CImage32& image, const NRECT& clip, bool cached) {
  DrawSnapGuidesInto(WholeImageTarget(image), clip, cached);
}

void CMangaView::DrawSnapGuidesInto(const TOverlayTarget& image, const NRECT& clip, bool cached) {
  if (!AreSnapGuidesShown(cached)) return;
  CMangaAlign& align = *engine_->GetAlign();
  const int cw = GetCanvasWidth(), ch = GetCanvasHeight();
  // Long enough to cross any view of the canvas.
  const double reach = std::trunc(info_->GetScale() * 2 * (double(cw) + ch));
  const TSnapGuides guides{.image = image,
                           .clip = clip,
                           .align = align,
                           .g = renderScale_,
                           .ox = canvasOriginX_,
                           .oy = canvasOriginY_,
                           .reach = reach,
                           .edited = align.editing != 0};
  if (basePointCross_) guides.BasePointCross();
  switch (align.GetSnapMode()) {
    case CMangaAlign::kSnapAxis:
      guides.AxisNet(subImageX_, subImageY_);
      break;
    case CMangaAlign::kSnapParallel: {
      double vx, vy;
      GetViewCenter(vx, vy);
      guides.ParallelLines(vx, vy, viewWidth_, viewHeight_);
      break;
    }
    case CMangaAlign::kSnapRadial:
      guides.Radial();
      break;
    case CMangaAlign::kSnapConcentric:
      guides.ConcentricRings(cw, ch);
      break;
    default:
      break;
  }
}

void CMangaView::DrawCurveGuides(CImage32& picture, const NRECT& clip, bool cached) {
  if (!AreCurveGuidesShown(cached)) return;
  // Drawn over the picture's pixels inside the clip alone, as a whole
  // render draws them there: a partial render draws its rect, the rest of
  // the picture showing them already.
  const NRECT all(0, 0, picture.Width(), picture.Height());
  const TOverlayTarget image{picture, all, clip};
  const CMangaAlign* align = engine_->GetAlign();
  const bool edited = align->editing != 0;
  const auto toView = [&](double x, double y) {
    Vector2d p;
    CanvasToScreen(x, y, p.x, p.y);
    return p;
  };
  const Vector2d pointer = toView(align->pointerX, align->pointerY);
  if (edited && align->curvePoints.size() < 2) DrawCross(image, all, pointer.x, pointer.y, 30, 196);

  std::vector<Vector2d> points;
  for (const auto& q : align->curvePoints) {
    const Vector2d p = toView(q.x, q.y);
    if (points.empty() || p.x != points.back().x || p.y != points.back().y) points.push_back(p);
  }
  if (edited && !IsKeyDown(VK_CONTROL)) points.push_back(pointer);
  TCurveBounds bounds;
  DrawCurvePoints(image, points, bounds);
  // The curve through the points, kept for the strokes that snap to it.
  TDrawnCurveGuide& drawn = drawnCurve_;
  drawn.curvePath.clear();
  if (points.size() > 1)
    DrawCurveThrough(image, points, edited ? 196 : 128, bounds, drawn.curvePath);
  if (!edited && !bounds.Empty()) DrawCurveFrame(image, *align, bounds, drawn);
  if (align->curveRotateDrag) {
    const Vector2d mark = CurveTurnCentre(*align);
    const Vector2d p = toView(mark.x, mark.y);
    DrawCross(image, all, p.x, p.y, 30, 196);
  }
}

TCanvasToPicture CMangaView::CanvasToPicture() const {
  return [this](double x, double y) {
    Vector2d p;
    CanvasToScreen(x, y, p.x, p.y);
    return p;
  };
}

void CMangaView::DrawSelectedObjectHandles(CMangaLayer* layer) {
  DrawSelectedObjectHandlesOn(viewImage_, layer);
}

void CMangaView::DrawSelectedObjectHandlesOn(CImage32& image, CMangaLayer* layer) {
  if (!engine_ || !layer || layer != engine_->GetCurrentLayer() || !AreObjectHandlesShown()) return;
  DrawFlaggedHandles(image, *layer, CanvasToPicture());
}

NRECT CMangaView::HandleReach() const {
  const CMangaLayer* layer = engine_ ? engine_->GetCurrentLayer() : nullptr;
  CShape box;
  if (IsTransforming()) MakeTransformBox(box);
  return HandlesReach(viewImage_.Width(), viewImage_.Height(),
                      layer && AreObjectHandlesShown() ? layer : nullptr,
                      IsTransforming() ? &box : nullptr, CanvasToPicture());
}

}  // namespace gesk
