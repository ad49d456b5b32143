// The rotate tool on vector objects against a plain model: random layers of
// paths and placed shapes, some hidden, some marked, turned live in a few
// steps about one centre, then recorded; undo must put back every point and
// redo must turn exactly what the live rotation turned.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/MangaUndo.h"
#include "ops/MoveOps.h"
#include "support/FakeEditHost.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

// What the test expects of one object. The start values are read from the object after its setter
// ran, so the model need not know how each kind stores its points.
struct Model {
  int32_t kind;
  bool visible;
  std::vector<Vector2d> points;
  NRECT rect;
};

// Plain rotation by a radians about (cx, cy). Turning (3, 0) about (1, 0) by a quarter turn gives
// dx = 2, dy = 0 and so the point (1, 2).
Vector2d Turn(Vector2d p, double a, double cx, double cy) {
  const double dx = p.x - cx, dy = p.y - cy;
  return Vector2d(cx + dx * std::cos(a) - dy * std::sin(a),
                  cy + dx * std::sin(a) + dy * std::cos(a));
}

// Rectangles must match exactly, while points may differ by 1e-7 for rounding over several turns.
// A failed ASSERT leaves only this helper, so the caller has to check for failures itself.
void ExpectObjects(CVectorList& objects, const std::vector<Model>& want, int c, const char* when) {
  ASSERT_EQ(objects.GetCount(), int32_t(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    const CMangaVector& v = *objects.GetItem(int32_t(i));
    EXPECT_EQ(v.GetRect(), want[i].rect) << when << " case " << c << " object " << i;
    ASSERT_EQ(v.GetPoints().size(), want[i].points.size()) << when << " case " << c;
    for (size_t k = 0; k < want[i].points.size(); ++k) {
      EXPECT_NEAR(v.GetPoints()[k].x, want[i].points[k].x, 1e-7)
          << when << " case " << c << " object " << i << " point " << k;
      EXPECT_NEAR(v.GetPoints()[k].y, want[i].points[k].y, 1e-7)
          << when << " case " << c << " object " << i << " point " << k;
    }
  }
}

TEST(ObjectTurnReference, LiveTurnRecordUndoAndRedoAgreeWithThePlainModel) {
  refrandom::Rng r(7321);
  for (int c = 0; c < refrandom::Cases(200); ++c) {
    FakeEditHost host(400, 300, kLayerVector);
    CMangaLayer& layer = host.Layer();
    CVectorList& objects = layer.GetVectorList();
    std::vector<Model> start;
    const int n = r.Int(1, 6);
    for (int i = 0; i < n; ++i) {
      CMangaVector& v = *host.engine.InsertVectorObject(&layer, objects.GetCount());
      std::vector<Vector2d> pts;
      for (int k = r.Int(2, 5); k > 0; --k) {
        // x and y are drawn in separate statements because the order in which call arguments are
        // evaluated is not fixed, and the random sequence must be the same with every compiler.
        const int x = r.Int(0, 399);
        const int y = r.Int(0, 299);
        pts.push_back(Vector2d(x, y));
      }
      switch (r.Int(0, 4)) {
        case 0:
          v.SetPolygon(pts, false, 1.0);
          break;
        case 1:
          v.SetLine(pts, false, 1.0, 2);
          break;
        case 2:
          v.SetFramePath(pts, 1);
          break;
        case 3: {
          const int x = r.Int(0, 300);
          const int y = r.Int(0, 200);
          const int w = r.Int(1, 90);
          const int h = r.Int(1, 90);
          v.SetRect(x, y, w, h);
          break;
        }
        default: {
          const int x = r.Int(0, 300);
          const int y = r.Int(0, 200);
          const int w = r.Int(1, 90);
          const int h = r.Int(1, 90);
          v.SetEllipse(x, y, w, h);
          break;
        }
      }
      v.SetVisible(r.Chance(0.7));
      start.push_back({v.GetType(), v.IsVisible(), v.GetPoints(), v.GetRect()});
    }
    objects.SetCurrent(r.Int(0, n - 1));
    for (int i = 0; i < n; ++i)
      if (r.Chance(0.5)) objects.SetFlag(i, true);
    // Read back from the list instead of noted while drawing, so a mark left by the insertions or
    // by SetCurrent counts as well.
    std::vector<bool> marked(n);
    for (int i = 0; i < n; ++i) marked[i] = objects.IsFlagged(i);
    const int current = objects.GetCurrentIndex();

    // The live rotation, step by step, as a rotate drag gives it.
    const double cx = r.Real(0, 400), cy = r.Real(0, 300);
    double total = 0;
    std::vector<Model> turned = start;
    for (int s = r.Int(1, 4); s > 0; --s) {
      const double a = r.Real(-1.0, 1.0);
      total += a;
      // Turns the points of marked, visible path objects at once. Placed shapes and hidden objects
      // keep their geometry, which is what the model does below.
      layer.RotateMarkedObjects(a, cx, cy);
      for (int i = 0; i < n; ++i)
        if (marked[i] && turned[i].visible && TMangaVectorProp::IsPathKind(turned[i].kind))
          for (Vector2d& p : turned[i].points) p = Turn(p, a, cx, cy);
    }
    // The angle adds up on every marked object, including hidden ones and placed shapes whose
    // points did not move: steps of 0.5 and -0.2 leave 0.3.
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(objects.GetItem(i)->GetPendingRotation(), marked[i] ? total : 0.0, 1e-12)
          << "case " << c << " object " << i;
    ExpectObjects(objects, turned, c, "live");

    bool anyPath = false, anyMarked = false;
    for (int i = 0; i < n; ++i) {
      anyMarked |= marked[i];
      // Visibility is left out on purpose here: a hidden marked path still makes the turn worth
      // recording, although none of its points moved.
      anyPath |= marked[i] && TMangaVectorProp::IsPathKind(start[i].kind);
    }
    const TRefreshFlags flags = RotateLayer(&host, nullptr, cx, cy);
    // A step needs the current object marked, since an unmarked one has no pending angle, plus a
    // marked path and a total other than zero.
    const bool recorded = marked[current] && anyMarked && anyPath && total != 0;
    EXPECT_EQ(host.undo.GetCount(), recorded ? 1 : 0) << "case " << c;
    EXPECT_EQ(objects.GetItem(current)->GetPendingRotation(), 0.0) << "case " << c;
    if (!marked[current] || total == 0)
      EXPECT_EQ(flags, 0u) << "case " << c;
    else if (!anyPath)
      EXPECT_EQ(flags, 0u) << "case " << c;
    else
      EXPECT_EQ(flags, 0x123u) << "case " << c;
    // Recording must not turn the points a second time, as the live steps have already moved them.
    ExpectObjects(objects, turned, c, "recorded");
    if (recorded) {
      host.undo.UndoRedo(0, host.engine, nullptr);
      ExpectObjects(objects, start, c, "undo");
      // Redo works from the total angle or stored points, yet must land where the single live
      // steps did and leave hidden objects alone.
      host.undo.UndoRedo(1, host.engine, nullptr);
      ExpectObjects(objects, turned, c, "redo");
    }
    // Stops at the first bad case, so one fault does not repeat its messages through all the
    // remaining ones.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace gesk
