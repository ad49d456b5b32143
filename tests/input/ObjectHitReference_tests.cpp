// The object under the pointer (FindObjectUnderPoint) against a plain
// restatement from the objects' own geometry: the view point goes to the
// canvas, and the topmost visible object of the topmost visible vector layer
// whose rectangle, ellipse or polygon holds that canvas point is the answer.
// The outline the view's caches draw lies on mip pixels, so points closer to
// an edge than a mip pixel and a little are not judged.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "document/MangaLayer.h"
#include "document/MangaVector.h"
#include "input/StrokePoints.h"
#include "support/ReferenceRandom.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

constexpr int kCanvasW = 400, kCanvasH = 300, kViewW = 320, kViewH = 240;

struct RefShape {
  int kind = 1;  // 1 rectangle, 3 ellipse, 2 polygon
  double x = 0, y = 0, w = 0, h = 0;
  std::vector<CVector2<double>> points;
  bool visible = true;
};

struct RefLayer {
  int index = 0;
  bool visible = true;
  std::vector<RefShape> shapes;
};

double SegmentDistance(double px, double py, const CVector2<double>& a, const CVector2<double>& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// 1 inside, 0 outside, -1 too near the edge to judge.
int Classify(const RefShape& s, double cx, double cy, double margin) {
  if (s.kind == 1) {
    const double inside =
        std::min({cx - s.x, s.x + s.w - cx, cy - s.y, s.y + s.h - cy});  // > 0 inside
    if (std::abs(inside) < margin) return -1;
    if (inside > 0) return 1;
    // Outside: the distance to the rectangle decides.
    const double ox = std::max({s.x - cx, 0.0, cx - (s.x + s.w)});
    const double oy = std::max({s.y - cy, 0.0, cy - (s.y + s.h)});
    return std::hypot(ox, oy) < margin ? -1 : 0;
  }
  if (s.kind == 3) {
    const double a = s.w / 2, b = s.h / 2;
    const double f = std::hypot((cx - (s.x + a)) / a, (cy - (s.y + b)) / b);
    // |f - 1| x the smaller radius never exceeds the distance to the edge.
    if (std::abs(f - 1) * std::min(a, b) < margin) return -1;
    return f < 1 ? 1 : 0;
  }
  const size_t n = s.points.size();
  bool in = false;
  for (size_t i = 0; i < n; ++i) {
    const CVector2<double>& a = s.points[i];
    const CVector2<double>& b = s.points[(i + 1) % n];
    if (SegmentDistance(cx, cy, a, b) < margin) return -1;
    if ((a.y > cy) != (b.y > cy) && cx < a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in ? 1 : 0;
}

struct Rig {
  TViewDocument doc{kCanvasW, kCanvasH, kViewW, kViewH};
  CFakeWindowSurface wnd{kViewW, kViewH};
  std::vector<RefLayer> layers;

  void Build(refrandom::Rng& rng) {
    const int nLayers = rng.Int(1, 3);
    for (int l = 0; l < nLayers; ++l) {
      // Now and then a raster layer between the vector ones.
      if (rng.Chance(0.3)) AddCanvasLayer(doc.engine, kLayer32);
      CMangaLayer& layer = AddCanvasLayer(doc.engine, kLayerVector);
      RefLayer ref;
      ref.index = doc.engine.GetLayerCount() - 1;
      ref.visible = !rng.Chance(0.2);
      const int nObjects = rng.Int(1, 4);
      for (int o = 0; o < nObjects; ++o) {
        int32_t index = 0;
        CMangaVector* object = layer.GetVectorList().Add(index);
        RefShape s;
        s.kind = std::array<int, 3>{1, 3, 2}[size_t(rng.Int(0, 2))];
        s.w = rng.Int(12, 200);
        s.h = rng.Int(12, 160);
        s.x = rng.Int(2, kCanvasW - 2 - int(s.w));
        s.y = rng.Int(2, kCanvasH - 2 - int(s.h));
        if (s.kind == 1) {
          object->SetRect(s.x, s.y, s.w, s.h);
        } else if (s.kind == 3) {
          object->SetEllipse(s.x, s.y, s.w, s.h);
        } else {
          // A star-shaped polygon about the box centre: never crosses itself.
          const int n = rng.Int(3, 7);
          std::vector<double> angles;
          for (int i = 0; i < n; ++i) angles.push_back(rng.Real(0, 2 * std::numbers::pi));
          std::sort(angles.begin(), angles.end());
          for (double a : angles) {
            const double r = rng.Real(0.3, 1.0);
            s.points.emplace_back(s.x + s.w / 2 + r * s.w / 2 * std::cos(a),
                                  s.y + s.h / 2 + r * s.h / 2 * std::sin(a));
          }
          object->SetPolygon(s.points, false, 0.0);
        }
        s.visible = !rng.Chance(0.15);
        ref.shapes.push_back(s);
      }
      layers.push_back(ref);
    }
  }

  // Hides what the draw hid, after everything was drawn once: a hidden
  // object keeps the outline of its last drawing.
  void ApplyVisibility() {
    for (const RefLayer& l : layers) {
      CMangaLayer* layer = doc.engine.GetLayer(l.index);
      layer->GetProperties().visible = l.visible ? 1 : 0;
      for (size_t o = 0; o < l.shapes.size(); ++o)
        layer->GetVectorList().GetItem(int32_t(o))->SetVisible(l.shapes[o].visible);
    }
  }

  // Expected (layer, object), or {-2, -2} when a point too near an edge
  // could change the answer.
  std::pair<int, int> Expect(double cx, double cy, double margin) const {
    for (auto l = layers.rbegin(); l != layers.rend(); ++l) {
      if (!l->visible) continue;
      for (int o = int(l->shapes.size()) - 1; o >= 0; --o) {
        const RefShape& s = l->shapes[size_t(o)];
        if (!s.visible) continue;
        const int c = Classify(s, cx, cy, margin);
        if (c < 0) return {-2, -2};
        if (c == 1) return {l->index, o};
      }
    }
    return {-1, -1};
  }

  // A canvas point inside one of the shapes (its box centre region).
  void PointInside(refrandom::Rng& rng, double& cx, double& cy) const {
    const RefLayer& l = layers[size_t(rng.Int(0, int(layers.size()) - 1))];
    const RefShape& s = l.shapes[size_t(rng.Int(0, int(l.shapes.size()) - 1))];
    cx = s.x + s.w * rng.Real(0.2, 0.8);
    cy = s.y + s.h * rng.Real(0.2, 0.8);
  }
};

TEST(ObjectHitReference, TopmostDrawnObjectMatchesItsGeometryAtEveryViewState) {
  refrandom::Rng rng(280401);
  const double zooms[] = {0.25, 0.4, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0};
  int judged = 0, hits = 0, skipped = 0;
  for (int round = 0; round < refrandom::Cases(120); ++round) {
    Rig rig;
    rig.Build(rng);
    CMangaViewInfo& info = rig.doc.Info();
    const double zoom = zooms[rng.Int(0, 7)];
    info.SetZoom(zoom);
    const int x = rng.Int(-150, 150);
    const int y = rng.Int(-150, 150);
    info.SetScroll(x, y);
    info.SetAngle(rng.Chance(0.5) ? rng.Real(0, 2 * std::numbers::pi) : 0.0);
    if (rng.Chance(0.4)) info.FlipMirror();
    rig.doc.view.Render(&rig.wnd, 0, 0, 0, 0, TPaintFlags());
    rig.ApplyVisibility();
    rig.doc.view.Render(&rig.wnd, 0, 0, 0, 0, TPaintFlags());
    const double s = rig.doc.view.GetRenderMipScale();
    ASSERT_GT(s, 0.0);
    const double margin = 1.0 / s + 1.5;
    for (int k = 0; k < 40; ++k) {
      double vx = 0, vy = 0;
      if (rng.Chance(0.6)) {
        double cx = 0, cy = 0;
        rig.PointInside(rng, cx, cy);
        rig.doc.view.CanvasToScreen(cx, cy, vx, vy);
        if (vx < 0 || vy < 0 || vx >= kViewW || vy >= kViewH) continue;
      } else {
        vx = rng.Real(0, kViewW);
        vy = rng.Real(0, kViewH);
      }
      double cx = 0, cy = 0;
      rig.doc.view.ScreenToCanvas(vx, vy, cx, cy);
      const std::pair<int, int> want = rig.Expect(cx, cy, margin);
      if (want.first == -2) {
        ++skipped;
        continue;
      }
      int32_t gotLayer = 7, gotObject = 7;
      const bool found = FindObjectUnderPoint(rig.doc.view, vx, vy, gotLayer, gotObject);
      const std::string what = "round " + std::to_string(round) + " zoom " + std::to_string(zoom) +
                               " view " + std::to_string(vx) + "," + std::to_string(vy) +
                               " canvas " + std::to_string(cx) + "," + std::to_string(cy);
      ++judged;
      if (want.first >= 0) ++hits;
      EXPECT_EQ(found, want.first >= 0) << what;
      EXPECT_EQ(gotLayer, want.first) << what;
      EXPECT_EQ(gotObject, want.second) << what;
      if (HasFailure()) return;
    }
  }
  // The draw must judge most points, and find objects under many of them.
  EXPECT_GT(judged, 4 * skipped);
  EXPECT_GT(hits, judged / 4);
}

// A layer with nothing drawn and a document without vector layers find
// nothing and clear the out values.
TEST(ObjectHitReference, NothingDrawnFindsNothing) {
  Rig rig;
  AddCanvasLayer(rig.doc.engine, kLayerVector);
  rig.doc.view.Render(&rig.wnd, 0, 0, 0, 0, TPaintFlags());
  int32_t layer = 3, object = 3;
  EXPECT_FALSE(FindObjectUnderPoint(rig.doc.view, kViewW / 2, kViewH / 2, layer, object));
  EXPECT_EQ(layer, -1);
  EXPECT_EQ(object, -1);
}

}  // namespace
}  // namespace gesk
