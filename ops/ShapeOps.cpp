/*
 * Takes a shape drawn by a tool and either paints it on a raster layer or adds it as an object to
 * a vector layer. Each FillOrAdd function first checks its numbers and resolves the edit target,
 * and the layer's type then picks the branch. The raster branch builds outlines, rasterises them
 * into a fresh coverage mask and paints that mask in one go through PaintShape. The vector branch
 * creates an object, gives it its geometry and only then finishes it. Layers that are neither
 * raster nor vector are left alone.
 */
#include "ops/ShapeOps.h"

#include <algorithm>

#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/ToolState.h"
#include "image/BezierPath.h"
#include "image/LineOutline.h"
#include "image/PolyScan.h"
#include "image/Shape.h"
#include "image/TileBlit.h"
#include "image/TilePolyFill.h"
#include "ops/EditFrame.h"
#include "ops/EditHost.h"

namespace gesk {

namespace {

// Object names (message ids).
constexpr int32_t kNameRect = 35, kNameEllipse = 37, kNamePolygon = 38, kNameLine = 39,
                  kNameFrame = 43;

// Checks all six numbers, even the sides that an unrotated view does not use. It has to pass
// before FillOrAddRect casts to int32_t, since casting a NaN or a huge double is undefined.
bool UsableBox(double x, double y, double w, double h, double sw, double sh) {
  for (double v : {x, y, w, h, sw, sh})
    if (!IsUsableCoordinate(v)) return false;
  return true;
}

bool UsablePoints(const TPointList& points) {
  return std::all_of(points.begin(), points.end(), [](const CVector2<double>& p) {
    return IsUsableCoordinate(p.x) && IsUsableCoordinate(p.y);
  });
}

// A line or band width from the tool options; anything unusable draws
// nothing.
double LineWidth(const TToolOptions& options) {
  return IsUsableCoordinate(options.fillWidth) ? options.fillWidth : 0.0;
}

TPolyFillOptions FillOptions(const TToolOptions& options) {
  TPolyFillOptions o;
  InitPolyFillOptions(o);
  // One tool option drives both flags, and any non-zero fillAA turns them on. They are set after
  // InitPolyFillOptions so that it cannot overwrite them.
  o.fractionalEnds = o.superSample = options.fillAA != 0;
  return o;
}

// The origin moves before the sign flips, because the move needs the negative size: x = 10, w = -4
// becomes x = 6, w = 4.
void Normalise(double& x, double& y, double& w, double& h) {
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
}

// The clicked outline closes by itself: a last point on the first goes.
void DropClosingPoint(TPointList& points) {
  // The comparison is exact, so a last point that is merely close to the first stays. At most one
  // point goes, and a single point is not compared with itself.
  if (points.size() >= 2 && points.back().x == points.front().x &&
      points.back().y == points.front().y)
    points.pop_back();
}

// Rasterises into a fresh coverage mask and paints it.
template <class TRaster>
void PaintShape(const TEditTarget& t, uint32_t colour, const char* label, TRaster raster) {
  // The raster callback has finished before this returns, so the callers' lambdas can capture
  // their locals by reference.
  CImageTile8 mask;
  MakeCoverageMask(t, mask);
  raster(mask);
  PaintCoverage(t, mask, colour, label);
}

// The busy test of every shape but the rectangle frame.
bool Busy() { return GetBusyFlag() != 0; }

// Empties the caller's list on every exit.
struct TClearOnExit {
  TPointList& points;
  ~TClearOnExit() { points.clear(); }
};

// The start of the rectangle and the ellipse: the busy test, usable
// numbers, the box made positive, the layer guard.
bool BeginBox(CEditHost* host, double& x, double& y, double& w, double& h, double sw, double sh,
              TEditTarget& t) {
  // The target is resolved last, so a busy program or a bad number stops the call before the layer
  // is looked at.
  if (Busy() || !UsableBox(x, y, w, h, sw, sh)) return false;
  Normalise(x, y, w, h);
  return ResolveEditTarget(host, t);
}

}  // namespace

// The edges of all contours go into one list, so a row's crossings are paired across contours.
// With an outer square from 0 to 10 and an inner one from 2 to 8, a middle row crosses at 0, 2, 8
// and 10 and fills 0 to 2 and 8 to 10.
bool FillPolygonsEvenOdd(CImageTile8& image, const std::vector<TPointList>& contours, uint8_t value,
                         int opacity, TPolyFillOptions& options) {
  const int height = image.Height();
  CPolySides edges;
  int top = 0, bottom = 0;
  bool any = false;
  for (const TPointList& c : contours) {
    int t = 0, b = 0;
    if (!AddPolygonEdges(c, height, edges, t, b)) continue;
    // The first accepted contour sets the row range outright. Taking the minimum with the initial
    // 0 would stretch a shape on rows 40 to 60 up to row 0.
    top = any ? std::min(top, t) : t;
    bottom = any ? std::max(bottom, b) : b;
    any = true;
  }
  if (!any) return false;
  // In an image 100 rows high, rows -5 to 120 become 0 to 99, while rows 130 to 150 give top 130
  // and bottom 99 and end the call.
  top = std::max(top, 0);
  bottom = std::min(bottom, height - 1);
  if (top > bottom) return false;
  // The limits passed lie one row outside the clipped range: rows 0 to 99 go as -1 and 100.
  return FillPolygonRows(image, edges, value, opacity, options, top - 1, bottom + 1);
}

void FillRectCoverage(CImageTile8& image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t value,
                      uint8_t opacity) {
  const TBltParamColor8 param{1, opacity, value};
  BlendColorRect(image, param, x, y, w, h);
}

void FillOrAddRect(CEditHost* host, IWindow*, double x, double y, double w, double h, double sw,
                   double sh, uint32_t color, uint8_t alpha) {
  TEditTarget t;
  if (!BeginBox(host, x, y, w, h, sw, sh, t)) return;
  const TToolOptions& o = t.control->GetOptions();
  if (t.layer->IsRaster()) {
    // The centre comes from the axis-aligned box, and a rotated shape is then laid around it with
    // the sides sw and sh.
    const double cx = x + 0.5 * w, cy = y + 0.5 * h;
    const double angle = host->EditViewAngle();
    PaintShape(t, color, "Fill (Rect)", [&](CImageTile8& mask) {
      // An upright rectangle with square corners skips the polygon filler and ignores the
      // anti-aliasing option. The casts cut fractions off, so x = 10.7 and w = 5.9 cover 5 pixels
      // from 10.
      if (angle == 0 && !o.fillRound) {
        FillRectCoverage(mask, int32_t(x), int32_t(y), int32_t(w), int32_t(h), alpha, 255);
        return;
      }
      CShape shape;
      if (o.fillRound)
        shape.SetRoundRect(cx, cy, sw, sh, angle, o.fillRoundRate);
      else
        shape.SetRect(cx, cy, sw, sh, angle);
      TPolyFillOptions fo = FillOptions(o);
      FillPolygon(mask, shape.GetPoints(), alpha, 255, fo);
    });
    return;
  }
  // A box with no area adds no object, so a click without a drag leaves a vector layer as it was.
  if (t.layer->GetType() != kLayerVector || w * h == 0) return;
  CMangaVector* object = AddVectorObject(t, "Add (Rect)", kNameRect);
  if (!object) return;
  object->SetRect(x, y, w, h);
  // Rounding is stored as a property beside the plain box, whereas the raster branch builds it
  // into the outline.
  object->GetProp().round = o.fillRound;
  object->GetProp().roundRate = o.fillRoundRate;
  FinishVectorObject(host, t, object, color, alpha);
}

void FillOrAddEllipse(CEditHost* host, IWindow*, double x, double y, double w, double h, double sw,
                      double sh, uint32_t color, uint8_t alpha) {
  TEditTarget t;
  if (!BeginBox(host, x, y, w, h, sw, sh, t)) return;
  const TToolOptions& o = t.control->GetOptions();
  if (t.layer->IsRaster()) {
    const double cx = x + 0.5 * w, cy = y + 0.5 * h;
    const double angle = host->EditViewAngle();
    PaintShape(t, color, "Fill (Ellipse)", [&](CImageTile8& mask) {
      CShape shape;
      // In an upright view the box itself gives the axes; in a turned view w and h only bound the
      // drag, so sw and sh are used.
      if (angle == 0)
        shape.SetEllipse(cx, cy, w, h, 0);
      else
        shape.SetEllipse(cx, cy, sw, sh, angle);
      TPolyFillOptions fo = FillOptions(o);
      FillPolygon(mask, shape.GetPoints(), alpha, 255, fo);
    });
    return;
  }
  if (t.layer->GetType() != kLayerVector || w * h == 0) return;
  CMangaVector* object = AddVectorObject(t, "Add (Ellipse)", kNameEllipse);
  if (!object) return;
  object->SetEllipse(x, y, w, h);
  FinishVectorObject(host, t, object, color, alpha);
}

void FillOrAddRectFrame(CEditHost* host, IWindow*, double x, double y, double w, double h,
                        double sw, double sh, uint32_t color, uint8_t alpha) {
  // The box is not made positive here. A negative w or h only reverses the direction in which the
  // corners run.
  if (!UsableBox(x, y, w, h, sw, sh)) return;
  TEditTarget t;
  if (!ResolveEditTarget(host, t)) return;
  const TToolOptions& o = t.control->GetOptions();
  const double width = LineWidth(o);
  if (t.layer->IsRaster()) {
    const double cx = x + 0.5 * w, cy = y + 0.5 * h;
    const double angle = host->EditViewAngle();
    TPointList corners;
    if (angle == 0) {
      corners = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    } else {
      corners = {{-0.5 * sw, -0.5 * sh},
                 {0.5 * sw, -0.5 * sh},
                 {0.5 * sw, 0.5 * sh},
                 {-0.5 * sw, 0.5 * sh}};
      // The corners are built around the origin, turned, and then moved to the centre. Moving them
      // first would swing the frame around the canvas origin.
      for (CVector2<double>& p : corners) {
        p.Rotate(angle);
        p.x += cx;
        p.y += cy;
      }
    }
    PaintShape(t, color, "Fill (RectFrame)", [&](CImageTile8& mask) {
      CShape2 band;
      band.SetFrame(corners, width, true);
      TPolyFillOptions fo = FillOptions(o);
      // The band's outlines are filled in one call, so one lying inside another leaves a hole.
      // Filling them one by one would cover it.
      FillPolygonsEvenOdd(mask, band.outlines, alpha, 255, fo);
    });
    return;
  }
  if (t.layer->GetType() != kLayerVector) return;
  CMangaVector* object = AddVectorObject(t, "Add (RectFrame)", kNameFrame);
  if (!object) return;
  object->SetFrameRect(x, y, w, h, width);
  FinishVectorObject(host, t, object, color, alpha);
}

void FillOrAddPolygon(CEditHost* host, IWindow*, TPointList& points, uint32_t color,
                      uint8_t alpha) {
  if (Busy()) return;
  // Declared after the busy test, so a busy call leaves the points with the caller. The list is
  // emptied only as the function ends, after both branches have read it.
  TClearOnExit clear{points};
  if (points.size() < 3 || !UsablePoints(points)) return;
  DropClosingPoint(points);
  TEditTarget t;
  if (!ResolveEditTarget(host, t)) return;
  const TToolOptions& o = t.control->GetOptions();
  if (t.layer->IsRaster()) {
    TPointList outline;
    // Raster pixels need the rounded curve flattened to points now; the vector object below gets
    // the clicked points and the rounding settings instead.
    if (o.fillRound) {
      CBezierPath path;
      path.SetClosedSpline(points, o.fillRoundRate);
      path.Flatten(outline);
    } else {
      outline = points;
    }
    PaintShape(t, color, "Fill (Polygon)", [&](CImageTile8& mask) {
      TPolyFillOptions fo = FillOptions(o);
      // The rules differ where the outline crosses itself. A five-pointed star drawn in one stroke
      // winds twice round its centre: even-odd leaves the centre empty, non-zero fills it.
      if (o.fillOddEven)
        FillPolygon(mask, outline, alpha, 255, fo);
      else
        FillPolygonNonZero(mask, outline, alpha, 255, fo);
    });
    return;
  }
  if (t.layer->GetType() != kLayerVector) return;
  CMangaVector* object = AddVectorObject(t, "Add (Polygon)", kNamePolygon);
  if (!object) return;
  object->SetPolygon(points, o.fillRound, o.fillRoundRate);
  object->GetProp().oddEven = o.fillOddEven;
  FinishVectorObject(host, t, object, color, alpha);
}

void FillOrAddLine(CEditHost* host, IWindow*, TPointList& points, uint32_t color, uint8_t alpha) {
  if (Busy()) return;
  TClearOnExit clear{points};
  // Two points are enough for a line. A last point equal to the first is kept, since the path is
  // not closed.
  if (points.size() < 2 || !UsablePoints(points)) return;
  TEditTarget t;
  if (!ResolveEditTarget(host, t)) return;
  const TToolOptions& o = t.control->GetOptions();
  const double width = LineWidth(o);
  if (t.layer->IsRaster()) {
    PaintShape(t, color, "Fill (Line)", [&](CImageTile8& mask) {
      TPointList outline;
      BuildLineOutline(outline, points, width);
      TPolyFillOptions fo = FillOptions(o);
      // Non-zero filling keeps the line solid where its outline overlaps itself, as at a crossing;
      // even-odd would leave gaps there.
      FillPolygonNonZero(mask, outline, alpha, 255, fo);
    });
    return;
  }
  if (t.layer->GetType() != kLayerVector) return;
  CMangaVector* object = AddVectorObject(t, "Add (Line)", kNameLine);
  if (!object) return;
  object->SetLine(points, o.fillRound, o.fillRoundRate, width);
  FinishVectorObject(host, t, object, color, alpha);
}

void FillOrAddFrame(CEditHost* host, IWindow*, TPointList& points, uint32_t color, uint8_t alpha) {
  if (Busy()) return;
  TClearOnExit clear{points};
  if (points.size() < 3 || !UsablePoints(points)) return;
  // The band is closed from the last point to the first, so a repeated first point would add a
  // side of zero length.
  DropClosingPoint(points);
  TEditTarget t;
  if (!ResolveEditTarget(host, t)) return;
  const TToolOptions& o = t.control->GetOptions();
  const double width = LineWidth(o);
  if (t.layer->IsRaster()) {
    PaintShape(t, color, "Fill (Frame)", [&](CImageTile8& mask) {
      CShape2 band;
      band.SetFrame(points, width, true);
      TPolyFillOptions fo = FillOptions(o);
      FillPolygonsEvenOdd(mask, band.outlines, alpha, 255, fo);
    });
    return;
  }
  if (t.layer->GetType() != kLayerVector) return;
  CMangaVector* object = AddVectorObject(t, "Add (Frame)", kNameFrame);
  if (!object) return;
  object->SetFramePath(points, width);
  FinishVectorObject(host, t, object, color, alpha);
}

}  // namespace gesk
