// Panel division against a plain model of the cuts: random pages of frame
// rectangles cut by random drags (two in a row, so cut path panels are cut
// again), random point splits, margins in pixels and in millimetres.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "document/MangaUndo.h"
#include "image/Units.h"
#include "ops/PanelDivision.h"
#include "support/FakeEditHost.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

// A panel of the model. Kind 6 is a frame described by rect, kind 5 a closed outline described by
// points. A slanted cut turns the first into the second and leaves rect at its old value, so read
// rect only while kind is 6.
struct Panel {
  int32_t kind = 6;
  NRECT rect;
  std::vector<Vector2d> points;
  int32_t lw = 1;
};

// Half of the margin, taken off on each side of a cut: hx for steep cuts, hy for flat ones.
struct Gaps {
  int32_t hx, hy;
};

// Unit 1 takes the margins as pixels and halves them as integers, so 5 gives 2 and the odd pixel
// is lost. Otherwise the factor 0.1 turns millimetres into centimetres, and the fraction is
// dropped only after halving.
Gaps HalfGaps(int32_t mx, int32_t my, int32_t unit, int32_t dpi) {
  if (unit == 1) return {mx / 2, my / 2};
  return {int32_t(CmToPixel(mx * 0.1, dpi) * 0.5), int32_t(CmToPixel(my * 0.1, dpi) * 0.5)};
}

// The crossing of segment a-b with segment c-d, ends included.
bool Cross(Vector2d a, Vector2d b, Vector2d c, Vector2d d, Vector2d& out) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = rx * sy - ry * sx;
  // Parallel segments count as not crossing, even when they overlap, so a drag along a border does
  // not cut that border.
  if (den == 0) return false;
  const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
  const double s = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
  // The slack lets a drag that just touches a corner hit both edges meeting there, in spite of
  // rounding.
  const double eps = 1e-12;
  if (t < -eps || t > 1 + eps || s < -eps || s > 1 + eps) return false;
  out = Vector2d(a.x + t * rx, a.y + t * ry);
  return true;
}

// The drag's cuts on the model; false when nothing was cut.
bool ModelDrag(std::vector<Panel>& page, int x1, int y1, int x2, int y2, Gaps g) {
  if (x1 == x2 && y1 == y2) return false;
  // A drag at exactly 45 degrees counts as flat.
  const bool steep = std::abs(x1 - x2) < std::abs(y1 - y2);
  const Vector2d d1(x1, y1), d2(x2, y2);
  // The count is taken before the loop so that parts appended by this drag are not cut by it
  // again.
  const size_t n = page.size();
  bool cut = false;
  for (size_t i = 0; i < n; ++i) {
    // push_back below may move the array, so p must not be used once the second part has been
    // appended.
    Panel& p = page[i];
    std::vector<Vector2d> G = p.points;
    if (p.kind == 6) {
      const NRECT& r = p.rect;
      // Corners run from the top left through the top right, so edges 0 to 3 are top, right,
      // bottom and left.
      G = {Vector2d(r.x, r.y), Vector2d(r.x + r.width, r.y),
           Vector2d(r.x + r.width, r.y + r.height), Vector2d(r.x, r.y + r.height)};
    }
    std::vector<Vector2d> pts;
    std::vector<int> edge;
    std::vector<double> esx, esy;
    for (size_t k = 0; k < G.size(); ++k) {
      const Vector2d a = G[k], b = G[(k + 1) % G.size()];
      Vector2d c;
      if (!Cross(d1, d2, a, b, c)) continue;
      pts.push_back(c);
      edge.push_back(int(k));
      const double dx = b.x - a.x, dy = b.y - a.y;
      // The slope of the edge both ways round, with 0 in place of a division by zero. shifted uses
      // it to slide a cut point along its edge.
      esx.push_back(dy == 0 ? 0 : dx / dy);
      esy.push_back(dx == 0 ? 0 : dy / dx);
    }
    // A drag that ends inside gives one crossing, and one through two opposite corners of a frame
    // gives four; neither cuts.
    if (pts.size() != 2) continue;
    // Two crossings at one place mean that the drag only touched a corner.
    if (std::abs(pts[0].x - pts[1].x) < 1e-9 && std::abs(pts[0].y - pts[1].y) < 1e-9) continue;
    // A cut along an axis keeps a frame rectangular. Exact comparison works because the drag's
    // constant coordinate comes through Cross unchanged. Path panels take the general route below
    // even for such drags.
    if (p.kind == 6 && (pts[0].x == pts[1].x || pts[0].y == pts[1].y)) {
      const NRECT r = p.rect;
      const int cx = int(pts[0].x), cy = int(pts[0].y);
      NRECT a = r, b = r;
      if (std::abs(pts[0].x - pts[1].x) > std::abs(pts[0].y - pts[1].y)) {
        // For a frame of 0, 0, 100, 100 cut at cy 40 with hy 3, the upper part is 37 high and the
        // lower one starts at 43 and is 57 high.
        a = NRECT(r.x, r.y, r.width, cy - r.y - g.hy);
        b = NRECT(r.x, cy + g.hy, r.width, r.y + r.height - cy - g.hy);
      } else {
        a = NRECT(r.x, r.y, cx - r.x - g.hx, r.height);
        b = NRECT(cx + g.hx, r.y, r.x + r.width - cx - g.hx, r.height);
      }
      // If the gap leaves either part without area, the whole panel stays as it was and does not
      // count as cut.
      if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0) continue;
      cut = true;
      // The first part keeps the panel's index and the second goes to the end of the page.
      // ExpectSame compares by index, so this order matters.
      p.rect = a;
      Panel q = p;
      q.rect = b;
      page.push_back(q);
      continue;
    }
    cut = true;
    const int e0 = edge[0], e1 = edge[1];
    const Vector2d p0 = pts[0], p1 = pts[1];
    // The sign that leads from the first crossing towards G[e0], a corner that A keeps. A's cut
    // points move that way and B's the opposite way, which opens the gap.
    const double side = steep ? (G[e0].x < p0.x ? -1 : 1) : (G[e0].y < p0.y ? -1 : 1);
    // A steep cut moves its point by hx in x and lets y follow the edge's slope; a flat cut moves
    // by hy in y and lets x follow.
    const auto shifted = [&](int j, double s) {
      const Vector2d c = pts[j];
      if (steep) return Vector2d(c.x + s * g.hx, c.y + s * esy[j] * g.hx);
      return Vector2d(c.x + s * esx[j] * g.hy, c.y + s * g.hy);
    };
    // A takes the corners up to e0 and those after e1, B the ones between. A square cut through
    // top (0) and bottom (2) gives A corner 0, both cut points, corner 3, and B a cut point,
    // corners 1 and 2, the other cut point.
    std::vector<Vector2d> A(G.begin(), G.begin() + e0 + 1), B;
    A.push_back(shifted(0, side));
    A.push_back(shifted(1, side));
    A.insert(A.end(), G.begin() + e1 + 1, G.end());
    B.push_back(shifted(0, -side));
    B.insert(B.end(), G.begin() + e0 + 1, G.begin() + e1 + 1);
    B.push_back(shifted(1, -side));
    (void)p0;
    (void)p1;
    p.kind = 5;
    p.points = A;
    Panel q = p;
    q.points = B;
    page.push_back(q);
  }
  return cut;
}

// Frames must match exactly, path points within 1e-6. A failed ASSERT leaves only this helper, so
// callers have to check HasFailure themselves.
void ExpectSame(CVectorList& objects, const std::vector<Panel>& page, int c) {
  ASSERT_EQ(objects.GetCount(), int32_t(page.size())) << "case " << c;
  for (size_t i = 0; i < page.size(); ++i) {
    const CMangaVector& v = *objects.GetItem(int32_t(i));
    ASSERT_EQ(v.GetType(), page[i].kind) << "case " << c << " object " << i;
    EXPECT_EQ(v.GetProp().width, page[i].lw);
    if (page[i].kind == 6) {
      EXPECT_EQ(v.GetRect(), page[i].rect) << "case " << c << " object " << i;
      continue;
    }
    ASSERT_EQ(v.GetPoints().size(), page[i].points.size()) << "case " << c << " object " << i;
    for (size_t k = 0; k < page[i].points.size(); ++k) {
      EXPECT_NEAR(v.GetPoints()[k].x, page[i].points[k].x, 1e-6) << "case " << c << " " << i;
      EXPECT_NEAR(v.GetPoints()[k].y, page[i].points[k].y, 1e-6) << "case " << c << " " << i;
    }
  }
}

TEST(PanelDivisionReference, RandomDragsCutLikeThePlainModel) {
  refrandom::Rng r(4903);
  for (int c = 0; c < refrandom::Cases(150); ++c) {
    FakeEditHost host(600, 400, kLayerVector);
    const int32_t unit = r.Int(0, 1), mx = r.Int(0, 12), my = r.Int(0, 12);
    host.system.SetFrameMarginUnit(unit);
    host.system.SetFrameMarginX(mx);
    host.system.SetFrameMarginY(my);
    const Gaps g = HalfGaps(mx, my, unit, host.engine.GetDpi());
    CVectorList& objects = host.Layer().GetVectorList();
    std::vector<Panel> page;
    for (int k = r.Int(1, 3); k > 0; --k) {
      Panel p;
      // Each value is drawn in its own statement because C++ leaves the order of evaluating
      // function arguments open, and the panels would then depend on the compiler.
      const int rectX = r.Int(0, 300);
      const int rectY = r.Int(0, 200);
      const int w = r.Int(5, 250);
      const int h = r.Int(5, 180);
      p.rect = NRECT(rectX, rectY, w, h);
      p.lw = r.Int(1, 3);
      CMangaVector* v = host.engine.InsertVectorObject(&host.Layer(), objects.GetCount());
      v->SetFrameRect(p.rect.x, p.rect.y, p.rect.width, p.rect.height, p.lw);
      page.push_back(p);
    }
    // A drag is one undo step however many panels it cuts, and none if it cuts nothing.
    int steps = 0;
    for (int d = 0; d < 2; ++d) {
      int x1 = r.Int(-50, 650), y1 = r.Int(-50, 450), x2 = r.Int(-50, 650), y2 = r.Int(-50, 450);
      // Exactly level or upright drags would rarely come up by chance, and the rectangular branch
      // of the model needs them.
      if (r.Chance(0.3))
        y2 = y1;  // along an axis
      else if (r.Chance(0.3))
        x2 = x1;
      const uint8_t noGap = r.Chance(0.3) ? 1 : 0;
      if (ModelDrag(page, x1, y1, x2, y2, noGap ? Gaps{0, 0} : g)) ++steps;
      DivideFrameByDrag(&host, nullptr, x1, y1, x2, y2, noGap);
      SCOPED_TRACE(testing::Message() << "drag " << x1 << "," << y1 << " " << x2 << "," << y2);
      ExpectSame(objects, page, c);
      EXPECT_EQ(host.undo.GetCount(), steps) << "case " << c;
      // Once model and layer differ, later drags would only repeat the failure.
      if (HasFailure()) return;
    }
  }
}

TEST(PanelDivisionReference, RandomPointSplitsAndGrids) {
  refrandom::Rng r(4904);
  for (int c = 0; c < refrandom::Cases(150); ++c) {
    FakeEditHost host(600, 400, kLayerVector);
    const int32_t unit = r.Int(0, 1), mx = r.Int(0, 12), my = r.Int(0, 12);
    host.system.SetFrameMarginUnit(unit);
    host.system.SetFrameMarginX(mx);
    host.system.SetFrameMarginY(my);
    const Gaps g = HalfGaps(mx, my, unit, host.engine.GetDpi());
    CVectorList& objects = host.Layer().GetVectorList();
    // The frame ends at 550, 380 at the furthest, so it never overlaps the one at 590, 390 and the
    // point can only hit this one.
    const int rectX = r.Int(0, 300);
    const int rectY = r.Int(0, 200);
    const int w = r.Int(1, 250);
    const int h = r.Int(1, 180);
    const NRECT rect(rectX, rectY, w, h);
    const int32_t lw = r.Int(0, 4);
    // Another frame first, so the divided one does not sit at index 0.
    host.engine.InsertVectorObject(&host.Layer(), 0)->SetFrameRect(590, 390, 5, 5, 1);
    host.engine.InsertVectorObject(&host.Layer(), 1)
        ->SetFrameRect(rect.x, rect.y, rect.width, rect.height, lw);
    const int32_t x = rect.x + r.Int(0, rect.width - 1), y = rect.y + r.Int(0, rect.height - 1);
    // The expectation for a refused division: both frames unchanged.
    std::vector<NRECT> want = {NRECT(590, 390, 5, 5), rect};
    if (r.Chance(0.5)) {
      const bool horizontal = r.Chance(0.5);
      const int32_t top = y - rect.y, bottom = rect.y + rect.height - y;
      const int32_t left = x - rect.x, right = rect.x + rect.width - x;
      // Each part must exceed the half gap plus twice the line width. With hy 2 and lw 1, a top of
      // 4 is refused and 5 is accepted.
      const bool ok = horizontal ? top - g.hy - 2 * lw > 0 && bottom - g.hy - 2 * lw > 0
                                 : left - g.hx - 2 * lw > 0 && right - g.hx - 2 * lw > 0;
      if (ok) {
        // The pixel lost in halving an odd margin comes off the upper or left part: margin 5 at
        // the middle of 100 leaves 47 above and 48 below.
        const int32_t oddX = unit == 1 ? mx & 1 : 0, oddY = unit == 1 ? my & 1 : 0;
        if (horizontal)
          want = {NRECT(590, 390, 5, 5), NRECT(rect.x, y + g.hy, rect.width, bottom - g.hy),
                  NRECT(rect.x, rect.y, rect.width, top - g.hy - oddY)};
        else
          want = {NRECT(590, 390, 5, 5), NRECT(x + g.hx, rect.y, right - g.hx, rect.height),
                  NRECT(rect.x, rect.y, left - g.hx - oddX, rect.height)};
      }
      SplitFrameAtPoint(&host, nullptr, x, y, horizontal ? 1 : 0);
    } else {
      const int32_t rows = r.Int(0, 4), cols = r.Int(0, 4), gx = r.Int(0, 8), gy = r.Int(0, 8);
      const int32_t gunit = r.Int(0, 1);
      // Grid gaps lie whole between cells, so they are not halved here.
      const int32_t wx = gunit == 1 ? gx : int32_t(CmToPixel(gx * 0.1, host.engine.GetDpi()));
      const int32_t wy = gunit == 1 ? gy : int32_t(CmToPixel(gy * 0.1, host.engine.GetDpi()));
      bool divided = false;
      if (rows >= 1 && cols >= 1) {
        // Integer division leaves spare pixels uncovered at the right and bottom: 100 wide in 3
        // columns without gaps gives cells of 33. Gaps wider than the frame make this negative,
        // which the check below refuses.
        const int32_t cw = (rect.width - wx * (cols - 1)) / cols;
        const int32_t ch = (rect.height - wy * (rows - 1)) / rows;
        if (cw >= 1 && ch >= 1) {
          divided = true;
          want = {NRECT(590, 390, 5, 5)};
          for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
              want.push_back(NRECT(rect.x + j * (cw + wx), rect.y + i * (ch + wy), cw, ch));
        }
      }
      DivideFrameGrid(&host, nullptr, x, y, rows, cols, gx, gy, gunit);
      // Cells are inserted at the panel's index; compare as a set.
      std::vector<NRECT> got;
      for (int32_t i = 0; i < objects.GetCount(); ++i) got.push_back(objects.GetItem(i)->GetRect());
      const auto order = [](const NRECT& a, const NRECT& b) {
        return std::tie(a.y, a.x, a.width, a.height) < std::tie(b.y, b.x, b.width, b.height);
      };
      std::sort(got.begin(), got.end(), order);
      std::sort(want.begin(), want.end(), order);
      EXPECT_EQ(got, want) << "case " << c;
      // A grid of 1 x 1 still counts as a division and records a step, although the frame keeps
      // its size.
      EXPECT_EQ(host.undo.GetCount(), divided ? 1 : 0) << "case " << c;
      if (HasFailure()) return;
      continue;
    }
    std::vector<NRECT> got;
    for (int32_t i = 0; i < objects.GetCount(); ++i) got.push_back(objects.GetItem(i)->GetRect());
    EXPECT_EQ(got, want) << "case " << c;
    // Only an accepted split has three entries in want.
    EXPECT_EQ(host.undo.GetCount(), want.size() > 2 ? 1 : 0) << "case " << c;
    if (HasFailure()) return;
  }
}

TEST(PanelDivisionReference, GridsOnNearlyFullLayers) {
  // The cells are made row by row until the layer holds 1024 objects; the
  // panel itself always becomes the first cell and one undo step puts the
  // layer back.
  refrandom::Rng r(4905);
  for (int c = 0; c < refrandom::Cases(8); ++c) {
    FakeEditHost host(600, 400, kLayerVector);
    CVectorList& objects = host.Layer().GetVectorList();
    // With 1023 others the panel fills the layer, so no cell can be added and the panel just
    // shrinks to the first cell.
    const int32_t others = c == 0 || r.Chance(0.2) ? 1023 : r.Int(990, 1022);
    const int32_t at = r.Int(0, others);
    const int rectX = r.Int(0, 300);
    const int rectY = r.Int(0, 200);
    // At least 40 pixels keeps every grid possible: 8 cells with 7 gaps of 3 still leave (40 - 21)
    // / 8 = 2.
    const int w = r.Int(40, 250);
    const int h = r.Int(40, 180);
    const NRECT rect(rectX, rectY, w, h);
    std::vector<NRECT> before;
    for (int32_t i = 0; i <= others; ++i) {
      CMangaVector* v = host.engine.InsertVectorObject(&host.Layer(), i);
      if (i == at)
        v->SetFrameRect(rect.x, rect.y, rect.width, rect.height, 1);
      else
        v->SetRect(i % 40, i / 40, 1, 1);  // not a frame: never found by the point
      before.push_back(v->GetRect());
    }
    const int32_t rows = r.Int(1, 8), cols = r.Int(1, 8), gx = r.Int(0, 3), gy = r.Int(0, 3);
    const int32_t cw = (rect.width - gx * (cols - 1)) / cols;
    const int32_t ch = (rect.height - gy * (rows - 1)) / rows;
    ASSERT_GE(cw, 1);
    ASSERT_GE(ch, 1);
    std::vector<NRECT> cells;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j)
        cells.push_back(NRECT(rect.x + j * (cw + gx), rect.y + i * (ch + gy), cw, ch));
    // The panel's own place counts as free because it becomes a cell: 1020 others leave room for
    // 4.
    const size_t made = std::min<size_t>(cells.size(), size_t(1024 - others));
    // Each new cell goes in at the panel's place, before the cells already made.
    std::vector<NRECT> want(before.begin(), before.begin() + at);
    // With 4 made this appends cells 3, 2, 1, and cell 0 follows. With 1 made the loop does not
    // run.
    for (size_t k = made; k-- > 1;) want.push_back(cells[k]);
    want.push_back(cells[0]);
    want.insert(want.end(), before.begin() + at + 1, before.end());
    const int divideFrameGridX = rect.x + r.Int(0, rect.width - 1);
    const int divideFrameGridY = rect.y + r.Int(0, rect.height - 1);
    DivideFrameGrid(&host, nullptr, divideFrameGridX, divideFrameGridY, rows, cols, gx, gy, 1);
    std::vector<NRECT> got;
    for (int32_t i = 0; i < objects.GetCount(); ++i) got.push_back(objects.GetItem(i)->GetRect());
    // Compared unsorted, unlike the grids above, so the insertion order is checked too.
    EXPECT_EQ(got, want) << "case " << c << " others " << others << " grid " << rows << "x" << cols;
    EXPECT_EQ(host.undo.GetCount(), 1) << "case " << c;
    host.undo.UndoRedo(0, host.engine, nullptr);
    got.clear();
    for (int32_t i = 0; i < objects.GetCount(); ++i) got.push_back(objects.GetItem(i)->GetRect());
    EXPECT_EQ(got, before) << "case " << c;
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace gesk
