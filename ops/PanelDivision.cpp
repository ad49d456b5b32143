// Comic panel division and the object marquee.

#include "ops/PanelDivision.h"

#include <cmath>
#include <string>
#include <vector>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "image/Line.h"
#include "image/Units.h"
#include "ops/EditHost.h"

namespace gesk {

namespace {

// Point tools look for kFrameRect alone; the drag cut takes both kinds. The thumbnail, undo and
// gap helpers below serve all the divisions.
constexpr int32_t kFramePath = 5;
constexpr int32_t kFrameRect = 6;
const char* const kDivLabel = "Div Frame";

// Filled by VectorTarget. The fields may be half set when that returns false, so they are read
// only after it returned true.
struct TPanelTarget {
  CMangaEngine* doc = nullptr;
  CMangaUndo* undo = nullptr;
  CMangaLayer* layer = nullptr;
  int32_t index = -1;
};

// The current layer when it is a vector layer.
bool VectorTarget(CEditHost* host, TPanelTarget& t) {
  // A missing host, document or undo list ends the command here, so the callers use doc, undo and
  // layer without testing them again.
  if (!host) return false;
  t.doc = host->EditDocument();
  t.undo = host->EditUndo();
  if (!t.doc || !t.undo) return false;
  t.layer = t.doc->GetCurrentLayer();
  t.index = t.doc->GetCurrentLayerIndex();
  return t.layer && t.layer->GetType() == kLayerVector;
}

// Half the gap the settings ask between two panels.
void HalfGaps(const CMangaEngine& doc, int32_t& hx, int32_t& hy) {
  // Both halves stay 0 without settings, which makes the parts touch. Unit 0 holds millimetres, so
  // 5 becomes 0.5 cm and then pixels, halved and cut to a whole number. Otherwise the margin is in
  // pixels and integer halving drops the odd one: 5 gives 2. SplitFrameAtPoint takes that lost
  // pixel from its first part.
  hx = hy = 0;
  const CMangaSystem* s = doc.GetSettings();
  if (!s) return;
  if (s->GetFrameMarginUnit() == 0) {
    hx = int32_t(CmToPixel(s->GetFrameMarginX() * 0.1, doc.GetDpi()) * 0.5);
    hy = int32_t(CmToPixel(s->GetFrameMarginY() * 0.1, doc.GetDpi()) * 0.5);
  } else {
    hx = s->GetFrameMarginX() / 2;
    hy = s->GetFrameMarginY() / 2;
  }
}

void RedrawThumbnail(CMangaVector& object) {
  object.ResetThumbnail();
  object.UpdateThumbnail();
}

// Where panels overlap, the one with the lowest index wins. Frames stored as a path are passed
// over even when they hold the point.
int32_t FindPanel(const CMangaLayer& layer, int32_t x, int32_t y) {
  const CVectorList& objects = layer.GetVectorList();
  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    const CMangaVector* object = objects.GetItem(i);
    if (object->GetType() == kFrameRect && object->GetRect().Contains(x, y)) return i;
  }
  return -1;
}

// A copy of the panel inserted at its index (the panel moves up one).
CMangaVector* InsertCopy(CMangaEngine& doc, CMangaLayer& layer, const CMangaVector& panel,
                         int32_t index) {
  // The caller must still give the copy its own rectangle, since it starts out lying exactly on
  // the panel. Null means the list took no more objects.
  CMangaVector* copy = doc.InsertVectorObject(&layer, index);
  if (copy) copy->CopyFrom(panel, &doc);
  return copy;
}

// The index of the frame rectangle at the point on the current vector
// layer, when not busy; -1 otherwise.
int32_t PanelToDivide(CEditHost* host, int32_t x, int32_t y, TPanelTarget& t) {
  if (GetBusyFlag() || !VectorTarget(host, t)) return -1;
  return FindPanel(*t.layer, x, y);
}

}  // namespace

// Does not test the busy flag, unlike the dividing commands, as it only looks and changes nothing.
bool FindPanelAt(CEditHost* host, int32_t x, int32_t y, int32_t& index) {
  index = -1;
  TPanelTarget t;
  if (!VectorTarget(host, t)) return false;
  index = FindPanel(*t.layer, x, y);
  return index >= 0;
}

void SplitFrameAtPoint(CEditHost* host, IWindow*, int32_t x, int32_t y, uint8_t horizontal) {
  TPanelTarget t;
  const int32_t at = PanelToDivide(host, x, y, t);
  if (at < 0) return;
  CMangaEngine& doc = *t.doc;
  CMangaLayer& layer = *t.layer;
  CMangaVector& panel = *layer.GetVectorList().GetItem(at);
  // Kept as a copy because the panel is resized first and the second part is still worked out from
  // the old rectangle.
  const NRECT r = panel.GetRect();
  const int32_t lw = panel.GetProp().width;
  int32_t hx = 0, hy = 0;
  HalfGaps(doc, hx, hy);
  // 64-bit sums: the rect and the point may lie anywhere in the int range.
  int64_t top = int64_t(y) - r.y, bottom = int64_t(r.y) + r.height - y;
  int64_t left = int64_t(x) - r.x, right = int64_t(r.x) + r.width - x;
  if (horizontal) {
    // After losing its half gap each part must be longer than two line widths, or nothing is
    // split. With a line of 4 and a half gap of 5, a point 13 below the top gives 13 - 5 - 8 = 0
    // and is refused, while 14 passes. The test comes before the undo step, so a refused split
    // records none.
    if (!(top - hy - 2 * int64_t(lw) > 0 && bottom - hy - 2 * int64_t(lw) > 0)) return;
  } else {
    if (!(left - hx - 2 * int64_t(lw) > 0 && right - hx - 2 * int64_t(lw) > 0)) return;
  }
  // In pixels an odd margin leaves its extra pixel on the first part, so
  // the gap is the margin exactly.
  const CMangaSystem* s = doc.GetSettings();
  if (s && s->GetFrameMarginUnit() == 1) {
    if (s->GetFrameMarginX() % 2 != 0) --left;
    if (s->GetFrameMarginY() % 2 != 0) --top;
  }
  // Recorded before the insertion, so that undo brings back the layer with the single undivided
  // panel.
  t.undo->PushLayer(layer, t.index, kDivLabel);
  CMangaVector* added = doc.InsertVectorObject(&layer, at);
  if (!added) return;
  if (horizontal) {
    // The existing panel becomes the top part and the new object the bottom one. With a panel at y
    // 0 of height 200, a cut at 80 and a half gap of 5, the top is 75 high and the bottom starts
    // at 85 and is 115 high, so it still ends at 200.
    panel.SetFrameRect(r.x, r.y, r.width, double(top - hy), lw);
    RedrawThumbnail(panel);
    // Copied first and given its rectangle afterwards, because in the other order the copy would
    // put the first part's frame back.
    added->CopyFrom(panel, &doc);
    added->SetFrameRect(r.x, double(y) + hy, r.width, double(bottom - hy), lw);
  } else {
    panel.SetFrameRect(r.x, r.y, double(left - hx), r.height, lw);
    RedrawThumbnail(panel);
    added->CopyFrom(panel, &doc);
    added->SetFrameRect(double(x) + hx, r.y, double(right - hx), r.height, lw);
  }
  RedrawThumbnail(*added);
  doc.OnLayerChanged(&layer);
}

void DivideFrameGrid(CEditHost* host, IWindow*, int32_t x, int32_t y, int32_t rows, int32_t columns,
                     int32_t marginX, int32_t marginY, int32_t unit) {
  TPanelTarget t;
  const int32_t at = PanelToDivide(host, x, y, t);
  if (at < 0) return;
  CMangaEngine& doc = *t.doc;
  CMangaLayer& layer = *t.layer;
  CMangaVector& panel = *layer.GetVectorList().GetItem(at);
  const NRECT r = panel.GetRect();
  const int32_t lw = panel.GetProp().width;
  int64_t mx = marginX, my = marginY;
  if (unit == 0) {
    mx = int64_t(CmToPixel(marginX * 0.1, doc.GetDpi()));
    my = int64_t(CmToPixel(marginY * 0.1, doc.GetDpi()));
  }
  // Must come before the divisions below, which would otherwise divide by zero.
  if (rows < 1 || columns < 1) return;
  // What the gaps leave is shared out in whole pixels. A width of 1000 with 3 columns and a gap of
  // 10 gives 980 / 3 = 326, so the cells end at 998 and the remainder stays free at the right
  // edge. Rows do the same at the bottom.
  const int64_t cw = (r.width - mx * (columns - 1)) / columns;
  const int64_t ch = (r.height - my * (rows - 1)) / rows;
  // Margins that use up the whole panel end the command before anything is recorded or changed.
  if (cw < 1 || ch < 1) return;
  t.undo->PushLayer(layer, t.index, kDivLabel);
  // A full list takes no more cells: the rest of the grid is not made.
  bool full = false;
  for (int32_t i = 0; i < rows && !full; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      CMangaVector* cell = &panel;
      // The first cell is the panel itself, shrunk in place; the others are copies of it. Each
      // goes in at the same index and pushes the earlier ones up, so a 2 by 2 grid ends with the
      // last cell lowest in the list and the first cell highest.
      if (i != 0 || j != 0) {
        cell = InsertCopy(doc, layer, panel, at);
        if (!cell) {
          full = true;
          break;
        }
      }
      cell->SetFrameRect(double(r.x) + j * (cw + mx), double(r.y) + i * (ch + my), double(cw),
                         double(ch), lw);
      RedrawThumbnail(*cell);
    }
  }
  doc.OnLayerChanged(&layer);
}

namespace {

struct TCut {
  Vector2d point;
  // Edge k runs from outline point k to the next one, with the last edge closing the outline.
  int32_t edge = 0;
  double sx = 0, sy = 0;  // the edge's dx / dy and dy / dx (0 when undefined)
};

std::vector<Vector2d> OutlineOf(const CMangaVector& object) {
  if (object.GetType() == kFramePath) return object.GetPoints();
  // A rectangle is walked from its top-left corner, so its edges are 0 top, 1 right, 2 bottom and
  // 3 left. Widening to double before adding keeps far corners from overflowing.
  const NRECT& r = object.GetRect();
  const double x0 = r.x, y0 = r.y, x1 = double(r.x) + r.width, y1 = double(r.y) + r.height;
  return {Vector2d(x0, y0), Vector2d(x1, y0), Vector2d(x1, y1), Vector2d(x0, y1)};
}

std::vector<TCut> CrossingsOf(const std::vector<Vector2d>& g, const CLine& drag) {
  std::vector<TCut> cuts;
  const size_t n = g.size();
  for (size_t k = 0; k < n; ++k) {
    const Vector2d& a = g[k];
    const Vector2d& b = g[(k + 1) % n];
    const CLine edge(a.x, a.y, b.x, b.y);
    Vector2d p;
    if (!drag.Intersect(edge, p)) continue;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    // The crossing has to lie within both the drag and the edge. A drag that ends inside a frame
    // therefore yields a single cut, and DivideFrameByDrag leaves that frame whole.
    if (!drag.IsBetweenEnds(p) || !edge.IsBetweenEnds(p)) continue;
    const double dx = b.x - a.x, dy = b.y - a.y;
    cuts.push_back(TCut{p, int32_t(k), dy != 0 ? dx / dy : 0.0, dx != 0 ? dy / dx : 0.0});
  }
  return cuts;
}

// A cut point slid along its own edge by the half gap toward direction
// (-1 or 1).
Vector2d Slide(const TCut& cut, bool steep, int32_t hx, int32_t hy, int direction) {
  // A steep drag opens the gap sideways, any other one up and down, and the second coordinate
  // follows the edge's slope. On an edge from (0, 0) to (100, 50) the slope dy / dx is 0.5, so a
  // half gap of 10 moves the point by (10, 5).
  if (steep) return Vector2d(cut.point.x + direction * hx, cut.point.y + direction * cut.sy * hx);
  return Vector2d(cut.point.x + direction * cut.sx * hy, cut.point.y + direction * hy);
}

}  // namespace

void DivideFrameByDrag(CEditHost* host, IWindow*, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       uint8_t noGap) {
  if (GetBusyFlag()) return;
  if (x1 == x2 && y1 == y2) return;
  TPanelTarget t;
  if (!VectorTarget(host, t)) return;
  CMangaEngine& doc = *t.doc;
  CMangaLayer& layer = *t.layer;
  CVectorList& objects = layer.GetVectorList();
  // Counted once before the loop, so the parts added on the way are not visited and cut again by
  // the same drag.
  const int32_t n = objects.GetCount();
  int32_t insertAt = n + 1;
  // Decides which margin applies to the frames cut through their outlines. An exact diagonal
  // counts as not steep.
  const bool steep = std::abs(int64_t(x1) - x2) < std::abs(int64_t(y1) - y2);
  int32_t hx = 0, hy = 0;
  if (!noGap) HalfGaps(doc, hx, hy);
  const CLine drag(x1, y1, x2, y2);
  // One undo step covers all the frames of a drag. It is taken just before the first real change:
  // a later one would hold a half-divided layer, and a drag that cuts nothing leaves no step.
  bool recorded = false;

  for (int32_t i = 0; i < n; ++i) {
    CMangaVector* panel = objects.GetItem(i);
    const int32_t kind = panel->GetType();
    if (kind != kFramePath && kind != kFrameRect) continue;
    const std::vector<Vector2d> g = OutlineOf(*panel);
    if (g.size() < 2) continue;
    const std::vector<TCut> cuts = CrossingsOf(g, drag);
    // Exactly two crossings make two parts. An outline with a notch that the drag crosses four
    // times is left as it is.
    if (cuts.size() != 2) continue;
    const TCut& c0 = cuts[0];
    const TCut& c1 = cuts[1];
    // Through a corner both crossings are one point: nothing to cut.
    if (c0.point.x == c1.point.x && c0.point.y == c1.point.y) continue;
    const int32_t lw = panel->GetProp().width;
    const bool sameX = c0.point.x == c1.point.x, sameY = c0.point.y == c1.point.y;

    // A straight cut keeps both parts as frame rectangles. A slanted cut through a rectangle goes
    // on to the path code below.
    if (kind == kFrameRect && (sameX || sameY)) {
      const NRECT r = panel->GetRect();
      const int64_t cx = int64_t(c0.point.x), cy = int64_t(c0.point.y);
      const bool across = std::fabs(c0.point.x - c1.point.x) > std::fabs(c0.point.y - c1.point.y);
      int64_t a[4], b[4];
      if (across) {
        a[0] = r.x, a[1] = r.y, a[2] = r.width, a[3] = cy - r.y - hy;
        b[0] = r.x, b[1] = cy + hy, b[2] = r.width, b[3] = int64_t(r.y) + r.height - cy - hy;
      } else {
        a[0] = r.x, a[1] = r.y, a[2] = cx - r.x - hx, a[3] = r.height;
        b[0] = cx + hx, b[1] = r.y, b[2] = int64_t(r.x) + r.width - cx - hx, b[3] = r.height;
      }
      // A cut along a border would leave a part without width or height.
      if (a[2] <= 0 || a[3] <= 0 || b[2] <= 0 || b[3] <= 0) continue;
      if (!recorded) t.undo->PushLayer(layer, t.index, kDivLabel);
      recorded = true;
      panel->SetFrameRect(double(a[0]), double(a[1]), double(a[2]), double(a[3]), lw);
      CMangaVector* added = doc.InsertVectorObject(&layer, insertAt++);
      if (added) {
        added->SetFrameRect(double(b[0]), double(b[1]), double(b[2]), double(b[3]), lw);
        added->GetProp() = panel->GetProp();
        RedrawThumbnail(*added);
      }
      RedrawThumbnail(*panel);
      continue;
    }

    // The outline is split at the two cut edges: part A keeps the points up to the first cut and
    // after the second, part B those between them. For a square from (0, 0) to (100, 100) cut down
    // x = 50 with a half gap of 5, A becomes (0, 0), (45, 0), (45, 100), (0, 100) and B becomes
    // (55, 0), (100, 0), (100, 100), (55, 100).
    const TCut& first = c0.edge < c1.edge ? c0 : c1;
    const TCut& second = c0.edge < c1.edge ? c1 : c0;
    const int32_t e0 = first.edge, e1 = second.edge;
    const Vector2d& before = g[size_t(e0)];
    // The point before the first cut belongs to part A, so its side of the cut tells which way A
    // must draw back. B moves the opposite way.
    const bool negative = steep ? before.x < first.point.x : before.y < first.point.y;
    const int sideA = negative ? -1 : 1, sideB = -sideA;
    std::vector<Vector2d> pathA(g.begin(), g.begin() + e0 + 1);
    pathA.push_back(Slide(first, steep, hx, hy, sideA));
    pathA.push_back(Slide(second, steep, hx, hy, sideA));
    pathA.insert(pathA.end(), g.begin() + e1 + 1, g.end());
    std::vector<Vector2d> pathB;
    pathB.push_back(Slide(first, steep, hx, hy, sideB));
    pathB.insert(pathB.end(), g.begin() + e0 + 1, g.begin() + e1 + 1);
    pathB.push_back(Slide(second, steep, hx, hy, sideB));

    if (!recorded) t.undo->PushLayer(layer, t.index, kDivLabel);
    recorded = true;
    panel->SetFramePath(pathA, lw);
    CMangaVector* added = doc.InsertVectorObject(&layer, insertAt++);
    if (added) {
      added->SetFramePath(pathB, lw);
      added->GetProp() = panel->GetProp();
      RedrawThumbnail(*added);
    }
    RedrawThumbnail(*panel);
  }
}

namespace {

// The points the object is picked by, canvas pixels.
std::vector<Vector2d> HandleOutline(const CMangaVector& object) {
  // Stays empty for an object that is none of the three sorts, which then can be neither hit nor
  // nearest.
  std::vector<Vector2d> out;
  const TMangaVectorProp& prop = object.GetProp();
  if (prop.HasRect()) {
    for (int32_t i = 0; i <= 8; ++i) out.push_back(object.GetHandlePoint(i % 8));
  } else if (prop.IsPointPath()) {
    const auto& points = object.GetPoints();
    out = points;
    if (prop.kind != 21 && !points.empty()) out.push_back(points[0]);
  } else if (prop.IsStroke()) {
    for (const CStrokePoint& s : object.GetStrokePoints()) out.push_back(Vector2d(s.x, s.y));
  }
  return out;
}

}  // namespace

void SelectObjectsInRect(CEditHost* host, IWindow*, int32_t x, int32_t y, int32_t w, int32_t h,
                         int32_t mode) {
  if (GetBusyFlag()) return;
  // Widened before the flip, as negating the smallest 32-bit width would overflow.
  int64_t rx = x, ry = y, rw = w, rh = h;
  if (rw < 0) rx += rw, rw = -rw;
  if (rh < 0) ry += rh, rh = -rh;
  TPanelTarget t;
  if (!VectorTarget(host, t)) return;
  CVectorList& objects = t.layer->GetVectorList();
  if (objects.GetCount() == 0) return;
  if (mode == 0) {
    // Replacing on a layer with no visible object stops here and keeps the old selection.
    bool anyVisible = false;
    for (int32_t i = 0; i < objects.GetCount(); ++i)
      anyVisible = anyVisible || objects.GetItem(i)->IsVisible();
    if (!anyVisible) return;
    objects.ClearFlags();
  }
  const double cx = double(rx + rw / 2), cy = double(ry + rh / 2);
  // Distances are in view pixels. Points that are not finite never pass the comparison, and if
  // none comes closer than this limit the first object stays the choice.
  double nearest = 999999.0;
  int32_t nearestIndex = 0;
  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    for (const Vector2d& p : HandleOutline(*objects.GetItem(i))) {
      double sx = 0, sy = 0;
      host->EditCanvasToScreen(p.x, p.y, sx, sy);
      const double d = std::hypot(sx - cx, sy - cy);
      if (d < nearest) {
        nearest = d;
        nearestIndex = i;
      }
      if (!(std::isfinite(sx) && std::isfinite(sy))) continue;
      // Cut toward zero to whole pixels, so -0.5 counts as 0. The right and bottom edges are
      // outside, hence a rectangle without width or height holds no point and a plain click ends
      // at the nearest object below.
      const double px = std::trunc(sx), py = std::trunc(sy);
      if (px >= double(rx) && px < double(rx + rw) && py >= double(ry) && py < double(ry + rh)) {
        objects.SetFlag(i, mode == 2 ? !objects.IsFlagged(i) : true);
        // One point inside is enough. Going on would toggle an object again for its next point
        // inside.
        break;
      }
    }
  }
  // Looks at the whole selection and not just at this drag: adding with a miss leaves the earlier
  // selection alone.
  if (objects.CountFlagged() == 0) objects.SelectOnly(nearestIndex);
}

}  // namespace gesk
