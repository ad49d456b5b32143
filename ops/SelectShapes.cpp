// The selection tools: rectangle, ellipse and polygon selections, the magic
// wand, moving the selection, and the colour range with its picking step.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "base/KeySequence.h"
#include "base/ProgressWindow.h"
#include "base/SysHelpers.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "image/BezierPath.h"
#include "image/BlitClip.h"
#include "image/PixelValue.h"
#include "image/Shape.h"
#include "image/TileBlit.h"
#include "image/TilePolyFill.h"
#include "ops/EditFrame.h"
#include "ops/EditHost.h"
#include "ops/FloodFill.h"
#include "ops/MergedCacheScope.h"
#include "ops/SelectFrame.h"
#include "ops/SelectOps.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"

namespace gesk {

namespace {

// The label of a selection step by mode: "Select (Rect)", "Select (+Rect)",
// "Select (-Rect)".
std::string ModeLabel(const char* shape, int32_t mode) {
  return std::string("Select (") + (mode == 1 ? "+" : mode == 2 ? "-" : "") + shape + ")";
}

// Checked before a mode is used, since the code further on takes any value other than 0 and 2 as
// add.
bool UsableMode(int32_t mode) { return mode >= 0 && mode <= 2; }

TPolyFillOptions SelectFillOptions(const TToolOptions& o) {
  TPolyFillOptions f;
  InitPolyFillOptions(f);
  // One tool option switches both kinds of edge smoothing together.
  f.fractionalEnds = f.superSample = o.selectAA != 0;
  return f;
}

// The wait cursor for the life of the scope.
class CWaitCursor {
 public:
  CWaitCursor() : previous_(BeginWaitCursor()) {}
  // The destructor puts the earlier cursor back on every way out of the scope. Copying is deleted
  // below, so it is restored once only.
  ~CWaitCursor() { GetPlatform().cursor->RestoreCursor(previous_); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  TCursorHandle previous_;
};

// Rectangle and ellipse: the box made positive, the side of the square
// around the centre that holds the turned shape.
struct TBox {
  // x, y, w, h is the box on the canvas, sw and sh are the shape's sides in the turned view, and
  // cx, cy is the centre of the canvas box.
  double x, y, w, h, sw, sh, cx, cy, side;
};

TBox MakeBox(double x, double y, double w, double h, double sw, double sh) {
  // The corner must move before the sign is turned: x = 50, w = -20 becomes x = 30, w = 20.
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  TBox b{x, y, w, h, sw, sh, x + 0.5 * w, y + 0.5 * h, 0};
  // The shape's corners lie half a diagonal from the centre at any angle. Twice that, times the
  // root of 2, plus 10 leaves a margin: sides 30 and 40 give 25, then 50, then about 80.7.
  b.side = std::hypot(0.5 * sw, 0.5 * sh) * 2.0 * std::sqrt(2.0) + 10.0;
  return b;
}

NRECT SquareAround(const TBox& b) {
  // With the centre at (100, 100) and a side of 80.7 this gives 59 for x and y and 80 for the
  // sides, well around a shape that reaches 25 from the centre.
  return NRECT(int32_t(b.cx - b.side / 2), int32_t(b.cy - b.side / 2), int32_t(b.side),
               int32_t(b.side));
}

// Replacing empties the mask, so its undo step needs the whole mask and not just the rect of the
// new shape.
NRECT WholeMask(const CImageTile8& mask) { return NRECT(0, 0, mask.Width(), mask.Height()); }

void NotifyRect(const TSelectTarget& t, const NRECT& r) {
  t.document->OnSelectionRectChanged(t.selection, r.x, r.y, r.width, r.height);
}

// Takes only the rect of the new content, for callers that have emptied the mask first. NotifyRect
// reports a changed area instead, and its callers must include whatever they altered.
void NotifyReplaced(const TSelectTarget& t, const NRECT& r) {
  t.document->OnSelectionReplaced(t.selection, r.x, r.y, r.width, r.height);
}

// The busy test, a usable mode and usable numbers, the current selection.
bool BeginBox(CEditHost* host, int32_t mode, std::initializer_list<double> values,
              TSelectTarget& t) {
  // The target is filled in only after the cheaper tests pass. The caller may use it only when the
  // result is true.
  if (GetBusyFlag() || !UsableMode(mode) || !ResolveSelectTarget(host, t)) return false;
  for (double v : values)
    if (!IsUsableCoordinate(v)) return false;
  return true;
}

// Replace: the box's rect; add and subtract: the box with the old bounds.
void NotifyBox(const TSelectTarget& t, int32_t mode, const NRECT& r, const NRECT& old) {
  if (mode == 0) {
    NotifyReplaced(t, r);
    return;
  }
  NRECT u = r;
  u.Union(old);
  NotifyRect(t, u);
}

}  // namespace

bool ClipSelectionRect(int32_t width, int32_t height, double& x, double& y, double& w, double& h) {
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  // The casts cut towards zero, so a width of 0.6 becomes 0 and the box is rejected. On a canvas
  // 100 wide, x = 90.7 and w = 20.9 become 90 and 20, then are clipped to a width of 10.
  NRECT r{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
          static_cast<int32_t>(h)};
  // On false the caller's values may already have been made positive, but they are neither
  // truncated nor clipped.
  if (r.width <= 0 || r.height <= 0 || !ClipRectToSize(TSize{width, height}, r)) return false;
  x = r.x, y = r.y, w = r.width, h = r.height;
  return true;
}

NRECT GetPointListBounds(const TPointList& points) {
  NRECT r;
  for (const CVector2<double>& p : points) r.UnionPoint(int32_t(p.x), int32_t(p.y));
  r.Inflate(1, 1);
  return r;
}

void SelectRect(CEditHost* host, IWindow*, double x, double y, double w, double h, double sw,
                double sh, int32_t mode) {
  TSelectTarget t;
  if (!BeginBox(host, mode, {x, y, w, h, sw, sh}, t)) return;
  const TToolOptions& o = t.control->GetOptions();
  CImageTile8& mask = t.selection->GetMask();
  TBox b = MakeBox(x, y, w, h, sw, sh);
  const double angle = host->EditViewAngle();
  // A plain rectangle lies along the pixel grid with square corners. It is clipped and filled
  // directly, while a turned or rounded one goes through the polygon fill.
  const bool plain = angle == 0 && !o.selectRound;
  bool empty = false;
  if (plain) empty = !ClipSelectionRect(mask.Width(), mask.Height(), b.x, b.y, b.w, b.h);
  // Both areas must be 0, because a drag of 100 by 0 on the canvas can still span about 70.7 by
  // 70.7 in a view turned by 45 degrees. An empty box clears an existing selection, whatever the
  // mode.
  if ((b.w * b.h == 0 && sw * sh == 0) || empty) {
    if (mask.HasAnyTile()) SelectClear(host, nullptr);
    return;
  }
  const NRECT box(int32_t(b.x), int32_t(b.y), int32_t(b.w), int32_t(b.h));
  // The canvas box does not hold the turned shape, so undo and notification take the square around
  // its centre.
  const NRECT r = angle != 0 ? SquareAround(b) : box;
  // Taken before the mask is emptied or painted, as the notification for add and subtract needs
  // the earlier extent.
  const NRECT old = mask.GetTileBounds();
  PushSelectionStep(t, mode == 0 ? WholeMask(mask) : r, ModeLabel("Rect", mode));
  if (mode == 0) {
    mask.FreeAllTiles();
    // Only a plain replace leaves a true rectangle. Adding or subtracting can give any outline, so
    // the kind is then set to other.
    t.selection->SetShapeKind(plain ? CMangaSelect::kShapeRect : CMangaSelect::kShapeOther);
  } else {
    t.selection->SetShapeKind(CMangaSelect::kShapeOther);
  }
  // Subtracting paints 0 over the mask at full opacity; replace and add paint 255.
  const uint8_t value = mode == 2 ? 0 : 255;
  if (plain) {
    FillRectCoverage(mask, box.x, box.y, box.width, box.height, value, 255);
  } else {
    CShape shape;
    if (o.selectRound)
      shape.SetRoundRect(b.cx, b.cy, sw, sh, angle, o.selectRoundRate);
    else
      shape.SetRect(b.cx, b.cy, sw, sh, angle);
    TPolyFillOptions fo = SelectFillOptions(o);
    FillPolygon(mask, shape.GetPoints(), value, 255, fo);
  }
  if (mode == 0 && plain)
    t.selection->GetAnts().BuildRect(mask, box.x, box.y, box.width, box.height);
  else
    t.selection->GetAnts().Build(mask);
  NotifyBox(t, mode, r, old);
}

void SelectEllipse(CEditHost* host, IWindow*, double x, double y, double w, double h, double sw,
                   double sh, int32_t mode) {
  TSelectTarget t;
  if (!BeginBox(host, mode, {x, y, w, h, sw, sh}, t)) return;
  const TToolOptions& o = t.control->GetOptions();
  CImageTile8& mask = t.selection->GetMask();
  const TBox b = MakeBox(x, y, w, h, sw, sh);
  const double angle = host->EditViewAngle();
  if (b.w * b.h == 0 && sw * sh == 0) {
    if (mask.HasAnyTile()) SelectClear(host, nullptr);
    return;
  }
  // With no turn the box gets 2 pixels on each side for the curve's edge: (10, 10, 20, 20) becomes
  // (8, 8, 24, 24).
  const NRECT r =
      angle != 0 ? SquareAround(b)
                 : NRECT(int32_t(b.x - 2), int32_t(b.y - 2), int32_t(b.w + 4), int32_t(b.h + 4));
  const NRECT old = mask.GetTileBounds();
  PushSelectionStep(t, mode == 0 ? WholeMask(mask) : r, ModeLabel("Ellipse", mode));
  if (mode == 0) mask.FreeAllTiles();
  t.selection->SetShapeKind(CMangaSelect::kShapeOther);
  CShape shape;
  // In a turned view the canvas box no longer gives the axes, so the ellipse takes the sides
  // measured in the view together with the angle.
  if (angle == 0)
    shape.SetEllipse(b.cx, b.cy, b.w, b.h, 0);
  else
    shape.SetEllipse(b.cx, b.cy, sw, sh, angle);
  TPolyFillOptions fo = SelectFillOptions(o);
  FillPolygon(mask, shape.GetPoints(), mode == 2 ? 0 : 255, 255, fo);
  NotifyBox(t, mode, r, old);
  t.selection->GetAnts().Build(mask);
}

void SelectPolygon(CEditHost* host, IWindow*, TPointList& points, int32_t mode) {
  TSelectTarget t;
  if (GetBusyFlag() || !UsableMode(mode) || !ResolveSelectTarget(host, t)) return;
  TPointList taken;
  // The swap empties the caller's list at once, so it is also empty when a bad coordinate ends the
  // operation below.
  taken.swap(points);
  for (const CVector2<double>& p : taken)
    if (!IsUsableCoordinate(p.x) || !IsUsableCoordinate(p.y)) return;
  const TToolOptions& o = t.control->GetOptions();
  CImageTile8& mask = t.selection->GetMask();
  TPolyFillOptions fo = SelectFillOptions(o);
  const NRECT old = mask.GetTileBounds();
  const NRECT r = GetPointListBounds(taken);
  PushSelectionStep(t, mode == 0 ? WholeMask(mask) : r, ModeLabel("Polygon", mode));
  if (mode == 0) mask.FreeAllTiles();
  t.selection->SetShapeKind(CMangaSelect::kShapeOther);
  const uint8_t value = mode == 2 ? 0 : 255;
  TPointList outline;
  // A spline or a fill needs at least three points. With fewer nothing is painted, but a replace
  // has already emptied the mask, so the selection ends up empty.
  if (o.selectRound && taken.size() >= 3) {
    CBezierPath path;
    path.SetClosedSpline(taken, o.selectRoundRate);
    path.Flatten(outline);
  } else {
    outline = taken;
  }
  if (outline.size() >= 3) {
    // Where the outline crosses itself, the odd-even rule leaves areas enclosed twice unfilled,
    // while the non-zero rule fills those wound twice in the same direction.
    if (o.selectOddEven)
      FillPolygon(mask, outline, value, 255, fo);
    else
      FillPolygonNonZero(mask, outline, value, 255, fo);
  }
  NRECT u = r;
  // A replace also empties the area of the old selection, so that must be reported with the new
  // one.
  if (mode == 0) u.Union(old);
  NotifyRect(t, u);
  t.selection->GetAnts().Build(mask);
}

void SelectAuto(CEditHost* host, IWindow*, int32_t x, int32_t y, int32_t mode, int32_t extension,
                TProgressCallback progress) {
  TSelectTarget t;
  if (GetBusyFlag() || !UsableMode(mode) || !ResolveSelectTarget(host, t)) return;
  // The scope holds the busy flag for the whole run and gives it back on each return. Failing to
  // acquire it ends the operation before any work.
  CBusyScope busy;
  if (!busy.Acquired()) return;
  CProgressScope window(true);
  const TToolOptions& o = t.control->GetOptions();
  CMangaEngine& doc = *t.document;
  CImageTile8 fill;
  // Offset from the fill's pixels to the canvas. It stays 0 unless a raster layer is filled in its
  // own coordinates.
  int32_t ox = 0, oy = 0;
  bool filled = false;
  CMangaLayer* layer = doc.GetCurrentLayer();
  if (o.wandType == 1) {
    if (!layer) return;
    ox = layer->GetOffsetX(), oy = layer->GetOffsetY();
    // With a layer offset of (10, 20), a click at (15, 50) seeds layer pixel (5, 30). The same
    // offset is added back to the result's rect below.
    const int32_t lx = x - ox, ly = y - oy;
    switch (layer->GetType()) {
      case kLayer32:
        fill.Resize(layer->GetTile32().Width(), layer->GetTile32().Height());
        filled = SeedFill32(layer->GetTile32(), fill, lx, ly, 255, nullptr);
        break;
      case kLayer8:
        fill.Resize(layer->GetTile8().Width(), layer->GetTile8().Height());
        filled = SeedFill8(layer->GetTile8(), fill, lx, ly, 255, nullptr);
        break;
      case kLayer1:
        fill.Resize(layer->GetTile1().Width(), layer->GetTile1().Height());
        filled = SeedFill1(layer->GetTile1(), fill, lx, ly, 255, nullptr);
        break;
      default: {
        // Objects are drawn onto the canvas first, where the offset does
        // not apply.
        ox = oy = 0;
        CImageTile32 drawn;
        drawn.Resize(doc.GetWidth(), doc.GetHeight());
        layer->RasterizeVectors(drawn, progress);
        fill.Resize(doc.GetWidth(), doc.GetHeight());
        filled = SeedFill32(drawn, fill, x, y, 255, nullptr);
        break;
      }
    }
  } else {
    fill.Resize(doc.GetWidth(), doc.GetHeight());
    CMergedCacheScope emptied(doc);
    filled = SeedFillMerged(doc, fill, x, y, 255, o.wandRef != 0, nullptr);
  }
  // A stop during the widening makes this false. The region is still in a separate mask and no
  // undo step exists yet, so returning leaves the selection as it was.
  if (filled && extension != 0) filled = DilateMask(fill, extension, progress);
  if (!filled) return;
  // From here on the selection is changed, so the progress window no longer offers a stop halfway.
  window.DisableCancel();
  // Smoothing comes after the widening, so it works on the final edge, and before the bounds are
  // read for undo and blit.
  if (o.wandAA) SmoothMaskEdges(fill, fill.GetTileBounds());
  CWaitCursor cursor;
  const NRECT source = fill.GetTileBounds();
  const NRECT r(source.x + ox, source.y + oy, source.width, source.height);
  CImageTile8& mask = t.selection->GetMask();
  // The step keeps the kind from before the wand, for undo to restore.
  PushSelectionStep(t, mode == 0 ? WholeMask(mask) : r, ModeLabel("Auto", mode));
  t.selection->SetShapeKind(CMangaSelect::kShapeOther);
  TBltParam8 param;
  param.kind = mode == 2 ? 4 : 7;
  param.opacity = 255;
  // The mask is emptied only after the step is recorded, or undo would bring back an empty
  // selection.
  if (mode == 0) mask.FreeAllTiles();
  BlitRect(mask, param, r.x, r.y, fill, source.x, source.y, source.width, source.height);
  if (mode == 0)
    NotifyReplaced(t, r);
  else
    NotifyRect(t, r);
  t.selection->GetAnts().Build(mask);
}

void MoveSelection(CEditHost* host, IWindow* window, int32_t dx, int32_t dy) {
  TSelectTarget t;
  if (GetBusyFlag() || !ResolveSelectTarget(host, t)) return;
  CWaitCursor cursor;
  // The whole mask is recorded because both the place left and the place reached change.
  PushWholeSelectionStep(t, "Select (Move)");
  CImageTile8& mask = t.selection->GetMask();
  CImageTile8 copy;
  // The copy is needed because the mask is both source and target. Emptying it first leaves
  // nothing behind at the old place.
  copy.Assign(mask);
  mask.FreeAllTiles();
  TBltParam8 param;
  param.kind = 2;
  BlitFrom(mask, param, dx, dy, copy);
  // Tiles without content are dropped before the bounds are read for the notification.
  mask.FreeEmptyTiles();
  t.selection->GetAnts().Build(mask);
  NotifyReplaced(t, mask.GetTileBounds());
  host->RedrawEditView(window);
}

void PickColorRange(CEditHost* host, IWindow*, int32_t x, int32_t y, TProgressCallback progress) {
  if (!host || GetBusyFlag()) return;
  CMangaEngine* doc = host->EditDocument();
  CMangaControl* control = host->EditControl();
  if (!doc || !control) return;
  CBusyScope busy;
  if (!busy.Acquired()) return;
  const int threshold = control->GetOptions().range;
  const int32_t w = doc->GetWidth(), h = doc->GetHeight();
  CImageTile8& work = doc->GetMaskWorkTile();
  // Resized only when the canvas size differs, so a range built by earlier picks survives for the
  // next one.
  if (work.Width() != w || work.Height() != h) work.Resize(w, h);
  if (AllKeysReleased()) work.FreeAllTiles();
  CMergedCacheScope emptied(*doc);
  // The clicked pixel's merged colour is read once and every other pixel is compared with it, so
  // the range does not drift from one pixel to the next.
  const uint32_t reference = doc->GetMergedPixelOn(x, y, 0, false);
  // Row by row as a person would scan the page, each merged tile's row read
  // straight from the cache, each tile row composited as one band.
  CImageTile32& merged = doc->GetMergedTiles();
  constexpr int32_t kSide = CImageTile32::kTileSide;
  for (int32_t row = 0; row < h; ++row) {
    // The key is read afresh for each row, so pressing or releasing Ctrl during the scan changes
    // the rows that follow.
    const uint8_t value = IsKeyDown(VK_CONTROL) ? 0 : 255;
    // A whole row of tiles is merged at its first pixel row, before the cached reads below depend
    // on it.
    if (row % kSide == 0) doc->FillMergedTileRow(row / kSide);
    for (int32_t x0 = 0; x0 < w; x0 += kSide) {
      const int32_t x1 = std::min(w, x0 + kSide);
      const uint32_t first = doc->GetMergedPixelCached(x0, row);
      const CImage32* tile = merged.GetTile(x0 / kSide, row / kSide);
      const uint32_t* pixels = tile ? tile->RowAddress(row % kSide) : nullptr;
      for (int32_t col = x0; col < x1; ++col) {
        const uint32_t p = pixels ? pixels[col - x0] : col == x0 ? first : 0;
        // The test is strict: with a threshold of 10, a difference of 9 marks the pixel and 10
        // does not.
        if (ColorDifference(reference, p) < threshold) work.BlendPixel(col, row, value, 255);
      }
    }
    // A stop keeps the rows already marked. No undo step is made here, as only the work mask
    // changes.
    if (!ReportProgressRatio(progress, row, h)) break;
  }
}

void SelectRange(CEditHost* host, IWindow*) {
  TSelectTarget t;
  if (!ResolveSelectTarget(host, t)) return;
  // Recorded first, since the mask is overwritten as a whole below.
  PushWholeSelectionStep(t, "Select (Range)");
  t.selection->SetShapeKind(CMangaSelect::kShapeOther);
  CImageTile8& mask = t.selection->GetMask();
  CImageTile8& work = t.document->GetMaskWorkTile();
  // A work mask of another size (none picked since the canvas changed)
  // holds nothing for this canvas.
  if (work.Width() == mask.Width() && work.Height() == mask.Height())
    mask.Assign(work);
  else
    mask.FreeAllTiles();
  t.selection->RebuildCaches();
  t.selection->GetAnts().Build(mask);
  // The work mask is emptied after use, so the next pick starts from nothing even with a key held.
  work.FreeAllTiles();
}

}  // namespace gesk
