// Strokes snapped to a 3D scene's perspective guides, checked against plain
// restatements: the snapped position for each kind of guide, the choice of
// scene and guide for a stroke, and the guides' place on the canvas at any
// zoom and scroll, taken from the scene drawn on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "document/Scene3D.h"
#include "document/ToolState.h"
#include "image/Image32.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "support/ControllerAccess.h"
#include "support/ReferenceRandom.h"
#include "support/Scene3DFixture.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

using V2 = CVector2<double>;
constexpr double kPi = 3.14159265358979323846;

// ---- reference -------------------------------------------------------------

// pi more when the angle points the way (dx, dy) does.
double RefTurn(double dx, double dy, double angle) {
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len > 0 && (std::cos(angle) * dx + std::sin(angle) * dy) / len > 0) return angle + kPi;
  return angle;
}

V2 RefTowardsPoint(V2 press, V2 vp, V2 at) {
  const double d = std::hypot(vp.x - at.x, vp.y - at.y);
  const double a = std::atan2(press.y - vp.y, press.x - vp.x);
  return {vp.x + d * std::cos(a), vp.y + d * std::sin(a)};
}

V2 RefAlongDirection(V2 press, double angle, V2 at) {
  const double d = std::hypot(press.x - at.x, press.y - at.y);
  const double a = RefTurn(press.x - at.x, press.y - at.y, angle);
  return {press.x + d * std::cos(a), press.y + d * std::sin(a)};
}

// The point of the segment nearest to at: the foot of the perpendicular
// when it falls inside, else the nearer end.
V2 RefOnSegment(V2 a, V2 b, V2 at) {
  const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
  if (len2 == 0) return a;
  const double t = ((at.x - a.x) * ex + (at.y - a.y) * ey) / len2;
  if (t <= 0) return a;
  if (t >= 1) return b;
  return {a.x + t * ex, a.y + t * ey};
}

struct RefChoice {
  int layer = -1, object = -1, point = -1, direction = -1;
};

// The scene object for the view's middle m, then its guide for a stroke
// heading along unit d and ending at last. Guides are in the scene's own
// picture, which starts at its rectangle's corner (zoom 1, no scroll).
// Scenes on hidden layers, and hidden scenes, show no guides to snap to.
RefChoice RefChoose(CMangaEngine& engine, V2 m, V2 d, V2 last) {
  RefChoice c;
  double best = 999999.99;
  CMangaVector* chosen = nullptr;
  for (int l = 0; l < engine.GetLayerCount(); ++l) {
    CMangaLayer* layer = engine.GetLayer(l);
    if (layer->GetType() != kLayerVector || layer->GetProperties().visible == 0) continue;
    CVectorList& list = layer->GetVectorList();
    for (int i = 0; i < list.GetCount(); ++i) {
      CMangaVector* v = list.GetItem(i);
      if (v->GetProp().kind != 31 || v->GetProp().visible == 0) continue;
      const NRECT& r = v->GetRect();
      double dist;
      if (m.x >= r.x && m.x < r.x + r.width && m.y >= r.y && m.y < r.y + r.height)
        dist = 0;
      else
        dist = std::hypot(r.x + r.width / 2.0 - m.x, r.y + r.height / 2.0 - m.y);
      if (dist < best) best = dist, chosen = v, c.layer = l, c.object = i;
    }
  }
  if (!chosen) return c;
  double top = -1;
  const auto& points = chosen->GetCamera3D().GetVanishingPoints();
  for (size_t k = 0; k < points.size(); ++k) {
    const V2 p{points[k].x + chosen->GetRect().x, points[k].y + chosen->GetRect().y};
    const double len = std::hypot(last.x - p.x, last.y - p.y);
    const double dot = std::fabs((last.x - p.x) / len * d.x + (last.y - p.y) / len * d.y);
    if (dot > top) top = dot, c.point = int(k);
  }
  const auto& directions = chosen->GetCamera3D().GetDirections();
  for (size_t k = 0; k < directions.size(); ++k) {
    const double dot = std::fabs(std::cos(directions[k]) * d.x + std::sin(directions[k]) * d.y);
    if (dot > top) top = dot, c.direction = int(k), c.point = -1;
  }
  return c;
}

// ---- fixture ---------------------------------------------------------------

// A 512 x 512 page in a view of the same size, a 32-bit layer 0 and a
// vector layer 1 above it.
struct PerspectiveRef : ::testing::Test {
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TViewDocument doc{512, 512, 512, 512};
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CTablet tablet;
  CMangaEvent ev;
  CFakeWindowSurface wnd{512, 512};

  PerspectiveRef() {
    ResetShortcuts();
    doc.Info().SetZoom(1.0);
    doc.Info().SetScroll(0, 0);
    headless.tablet.present = true;
    tablet.Open(nullptr, 0);
    ev.Attach(&doc.view, &tools, &undo, &control, &tablet);
    headless.tick.Set(1000);
    AddCanvasLayer(doc.engine, kLayerVector);
    doc.engine.SetCurrentLayer(0);
    doc.align.SetSnapMode(CMangaAlign::kSnapPerspective);
  }
  CMangaLayer& Vectors() { return *doc.engine.GetLayer(1); }
  CMangaVector* AddScene(CMangaLayer& layer, NRECT r) {
    CMangaVector* v = doc.engine.InsertVectorObject(&layer, layer.GetVectorList().GetCount());
    v->Set3DScene("scene");
    v->GetRect() = r;
    return v;
  }
  void Render() {
    doc.view.GetWorkImage().Resize(512, 512);
    doc.view.RenderVectorLayers(false, -1);
  }
  int32_t* Chosen() { return doc.align.guideSelection; }
  void Choose(int layer, int object, int index, int slot) {
    std::fill(Chosen(), Chosen() + 6, -1);
    Chosen()[0] = 0, Chosen()[1] = layer, Chosen()[2] = object, Chosen()[slot] = index;
  }
  TRefreshFlags Pen(int32_t pressure, double x, double y) {
    headless.tick.Advance(30);
    TPenPacket p;
    p.x = int32_t(x);
    p.y = int32_t(y);
    p.pressure = pressure;
    p.altitude = 900;
    const uint32_t serial = headless.tablet.queue.Push(p);
    bool handled = false;
    return ev.TabletMessage(&wnd, kTabletPacketMessage, serial, tablet.GetContext(), x, y, handled);
  }
};

// ---- comparisons -----------------------------------------------------------

TEST_F(PerspectiveRef, SnappedPositionsMatchForEachKindOfGuide) {
  // A scene away from the page's corner, so that its picture's coordinates
  // are not the canvas's.
  const NRECT r(37, 21, 400, 300);
  CMangaVector* scene = AddScene(Vectors(), r);
  Render();
  CScene3D& guides = scene->GetCamera3D();
  refrandom::Rng rng(6108);
  const int cases = refrandom::Cases(3000);
  for (int i = 0; i < cases; ++i) {
    guides.GetVanishingPoints().assign(
        {{rng.Real(-900, 900), rng.Real(-900, 900)}, {rng.Real(-900, 900), rng.Real(-900, 900)}});
    guides.GetDirections().assign({rng.Real(-4, 4), i % 7 == 0 ? 0.0 : rng.Real(-4, 4)});
    V2 l0{rng.Real(-100, 600), rng.Real(-100, 600)}, l1{rng.Real(-100, 600), rng.Real(-100, 600)};
    if (i % 31 == 0) l1 = l0;
    guides.GetLines().assign({{l0, l1}});
    const V2 press{double(rng.Int(0, 511)), double(rng.Int(0, 511))};
    TControllerTestAccess::BeginPress(ev, 0, press.x, press.y);
    ASSERT_EQ(ev.PressPos().canvasX, press.x);
    // The pointer: anywhere, at the press, or on a vanishing point.
    V2 at{rng.Real(-200, 700), rng.Real(-200, 700)};
    if (i % 23 == 0) at = press;
    const int kind = rng.Int(0, 2), index = rng.Int(0, 1);
    const V2 vp{guides.GetVanishingPoints()[index].x + r.x,
                guides.GetVanishingPoints()[index].y + r.y};
    if (i % 29 == 0 && kind == 0) at = vp;
    V2 want;
    if (kind == 0) {
      Choose(1, 0, index, 4);
      want = RefTowardsPoint(press, vp, at);
    } else if (kind == 1) {
      Choose(1, 0, index, 5);
      want = RefAlongDirection(press, guides.GetDirections()[index], at);
    } else {
      Choose(1, 0, 0, 3);
      want = RefOnSegment({l0.x + r.x, l0.y + r.y}, {l1.x + r.x, l1.y + r.y}, at);
    }
    double gx = 0, gy = 0;
    ev.GetSnapDrag().SnapPerspective(ev, at.x, at.y, gx, gy);
    const double tol = kind == 2 ? 1e-6 : 1e-9 * (1 + std::hypot(at.x, at.y));
    ASSERT_NEAR(gx, want.x, tol) << "case " << i << " kind " << kind;
    ASSERT_NEAR(gy, want.y, tol) << "case " << i << " kind " << kind;
  }
  // No guide chosen: the position stays.
  std::fill(Chosen(), Chosen() + 6, -1);
  double gx = 0, gy = 0;
  ev.GetSnapDrag().SnapPerspective(ev, 123.25, -7.5, gx, gy);
  EXPECT_EQ(gx, 123.25);
  EXPECT_EQ(gy, -7.5);
}

TEST_F(PerspectiveRef, GuideChoiceMatchesAcrossLayersAndScenes) {
  // A second vector layer; both hold scenes among other objects, and now
  // and then a layer or a scene is hidden.
  CMangaLayer& more = AddCanvasLayer(doc.engine, kLayerVector);
  doc.engine.SetCurrentLayer(0);
  refrandom::Rng rng(6109);
  const int cases = refrandom::Cases(300);
  double mx = 0, my = 0;
  doc.view.GetViewCenter(mx, my);
  ASSERT_EQ(mx, 256.0);
  ASSERT_EQ(my, 256.0);
  for (int i = 0; i < cases; ++i) {
    for (CMangaLayer* layer : {&Vectors(), &more}) {
      while (layer->GetVectorList().GetCount() > 0) layer->GetVectorList().Delete(0);
      for (int k = rng.Int(0, 3); k > 0; --k) {
        const int w = rng.Int(1, 200), h = rng.Int(1, 200);
        const int rX = rng.Int(0, 511 - w);
        const int rY = rng.Int(0, 511 - h);
        const NRECT r(rX, rY, w, h);
        if (rng.Chance(0.3)) {
          CMangaVector* v = doc.engine.InsertVectorObject(layer, layer->GetVectorList().GetCount());
          v->GetProp().kind = 1;
          v->GetRect() = r;
        } else {
          AddScene(*layer, r);
        }
      }
    }
    // Hidden before the view draws, as the user hides them: the view then
    // leaves them out, their guides with them.
    for (CMangaLayer* layer : {&Vectors(), &more}) {
      layer->GetProperties().visible = rng.Chance(0.2) ? 0 : 1;
      for (int k = 0; k < layer->GetVectorList().GetCount(); ++k)
        layer->GetVectorList().GetItem(k)->GetProp().visible = rng.Chance(0.25) ? 0 : 1;
    }
    Render();
    for (CMangaLayer* layer : {&Vectors(), &more})
      for (int k = 0; k < layer->GetVectorList().GetCount(); ++k) {
        CMangaVector* v = layer->GetVectorList().GetItem(k);
        if (v->GetProp().kind != 31) continue;
        auto& points = v->GetCamera3D().GetVanishingPoints();
        auto& directions = v->GetCamera3D().GetDirections();
        points.clear(), directions.clear();
        for (int n = rng.Int(0, 4); n > 0; --n)
          points.push_back({rng.Real(-600, 1100), rng.Real(-600, 1100)});
        for (int n = rng.Int(0, 3); n > 0; --n) directions.push_back(rng.Real(-4, 4));
      }
    const double a = rng.Real(-kPi, kPi);
    const V2 d{std::cos(a), std::sin(a)}, last{rng.Real(0, 512), rng.Real(0, 512)};
    const RefChoice want = RefChoose(doc.engine, {mx, my}, d, last);
    ev.GetSnapDrag().ChoosePerspectiveGuide(ev, d.x, d.y, last.x, last.y);
    const bool any = want.point >= 0 || want.direction >= 0;
    ASSERT_EQ(Chosen()[0], any ? 0 : -1) << "case " << i;
    if (any) {
      ASSERT_EQ(Chosen()[1], want.layer) << "case " << i;
      ASSERT_EQ(Chosen()[2], want.object) << "case " << i;
    }
    ASSERT_EQ(Chosen()[3], -1) << "case " << i;
    ASSERT_EQ(Chosen()[4], want.point) << "case " << i;
    ASSERT_EQ(Chosen()[5], want.direction) << "case " << i;
  }
}

// Equal candidates: the first scene in layer and list order, the first of
// equally aligned vanishing points or directions, and a vanishing point
// over a direction running just as close along the stroke.
TEST_F(PerspectiveRef, TiesGoToTheFirstCandidate) {
  const struct {
    const char* what;
    NRECT first, second;  // the second scene's rectangle; empty: one scene
    std::vector<V2> points;
    std::vector<double> directions;
    V2 d, last;
    int object, point, direction;
  } cases[] = {
      {"two equal points", {0, 0, 512, 512}, {}, {{100, 100}, {100, 100}}, {}, {1, 0}, {300, 100},
       0, 0, -1},
      {"point and direction", {0, 0, 512, 512}, {}, {{100, 100}}, {0.0}, {1, 0}, {300, 100}, 0, 0,
       -1},
      {"two equal directions", {0, 0, 512, 512}, {}, {}, {0.5, 0.5}, {1, 0}, {300, 100}, 0, -1, 0},
      {"no heading", {0, 0, 512, 512}, {}, {{10, 10}, {20, 30}}, {1.0}, {0, 0}, {300, 100}, 0, 0,
       -1},
      {"ending on the point", {0, 0, 512, 512}, {}, {{300, 100}, {300, 100}}, {}, {1, 0},
       {300, 100}, 0, 0, -1},
      {"scenes as near", {0, 0, 100, 100}, {412, 412, 100, 100}, {{100, 100}}, {}, {1, 0},
       {300, 100}, 0, 0, -1},
      {"scenes as near, turned", {412, 0, 100, 100}, {0, 412, 100, 100}, {{100, 100}}, {},
       {1, 0}, {300, 100}, 0, 0, -1},
  };
  for (const auto& c : cases) {
    while (Vectors().GetVectorList().GetCount() > 0) Vectors().GetVectorList().Delete(0);
    AddScene(Vectors(), c.first);
    if (!c.second.IsEmpty()) AddScene(Vectors(), c.second);
    Render();
    for (int k = 0; k < Vectors().GetVectorList().GetCount(); ++k) {
      CScene3D& guides = Vectors().GetVectorList().GetItem(k)->GetCamera3D();
      guides.GetVanishingPoints().clear();
      for (const V2& p : c.points) guides.GetVanishingPoints().push_back(p);
      guides.GetDirections() = c.directions;
    }
    ev.GetSnapDrag().ChoosePerspectiveGuide(ev, c.d.x, c.d.y, c.last.x, c.last.y);
    EXPECT_EQ(Chosen()[0], 0) << c.what;
    EXPECT_EQ(Chosen()[1], 1) << c.what;
    EXPECT_EQ(Chosen()[2], c.object) << c.what;
    EXPECT_EQ(Chosen()[4], c.point) << c.what;
    EXPECT_EQ(Chosen()[5], c.direction) << c.what;
  }
}

// A box scene drawn by the view at several zooms and scrolls, some with
// the scene running off the view's left and top, then into its thumbnail:
// a stroke aimed at each of its vanishing points, as the scene finds them
// drawn alone at its own size on the page, runs on the line from that point
// through the press.
TEST_F(PerspectiveRef, GuidesReachTheCanvasAtAnyZoomAndScroll) {
  const NRECT r(60, 50, 380, 300);
  CMangaVector* scene = AddScene(Vectors(), r);
  scene3d_test::AddStage(*scene->GetObjects3D());
  scene3d_test::AddRedBox(*scene->GetObjects3D()).ry = 0.6;
  scene->GetObjects3D()->SetCurrent(1);
  scene->GetCamera3D().GetCamera().Reset();

  CScene3D alone;
  alone.CopyFrom(scene->GetCamera3D());
  alone.SetObjects(scene->GetObjects3D());
  CImage32 colour(r.width, r.height), shadow(r.width, r.height);
  alone.Render(colour, shadow, NRECT(0, 0, r.width, r.height));
  std::vector<V2> truth;
  for (const V2& p : alone.GetVanishingPoints()) truth.push_back({p.x + r.x, p.y + r.y});
  ASSERT_GE(truth.size(), 2u);

  // Zoom and the canvas point in the view's middle.
  const struct {
    double zoom, sx, sy;
  } views[] = {{1, 256, 256}, {0.5, 250, 200},  {0.5, 100, 100}, {2, 250, 200},
               {2, 400, 300}, {0.25, 200, 300}, {1, 130, 90}};
  const V2 press{250, 200};
  for (const auto& vw : views) {
    doc.Info().SetZoom(vw.zoom);
    doc.view.CenterOn(vw.sx, vw.sy);
    Render();
    // An edit draws the scene again after the view, into its thumbnail and
    // the layer's preview: the guides must stay where the view found them.
    scene->UpdateThumbnail();
    Vectors().UpdateVectorPreview();
    double mx = 0, my = 0;
    doc.view.GetViewCenter(mx, my);
    ASSERT_TRUE(r.Contains(int(mx), int(my))) << vw.zoom << " " << mx << "," << my;
    for (const V2& vp : truth) {
      const double len = std::hypot(vp.x - press.x, vp.y - press.y);
      const V2 d{(vp.x - press.x) / len, (vp.y - press.y) / len};
      TControllerTestAccess::BeginPress(ev, 0, 0, 0);
      ev.GetSnapDrag().ChoosePerspectiveGuide(ev, d.x, d.y, press.x + 40 * d.x, press.y + 40 * d.y);
      ASSERT_GE(Chosen()[4], 0) << vw.zoom;
      // The press is a view position: put the canvas press under it.
      double px = 0, py = 0;
      doc.view.CanvasToScreen(press.x, press.y, px, py);
      TControllerTestAccess::BeginPress(ev, 0, px, py);
      ASSERT_NEAR(ev.PressPos().canvasX, press.x, 1e-6);
      const V2 at{press.x + 70 * d.x + 15 * d.y, press.y + 70 * d.y - 15 * d.x};
      double gx = 0, gy = 0;
      ev.GetSnapDrag().SnapPerspective(ev, at.x, at.y, gx, gy);
      // Off the true line by the drawing's rounding at most.
      const double off = ((gx - press.x) * d.y - (gy - press.y) * d.x);
      const double tol = 0.5 / vw.zoom;
      EXPECT_NEAR(off, 0.0, tol) << "zoom " << vw.zoom << " scroll " << vw.sx << "," << vw.sy;
      // Still as far from the vanishing point as the pointer was.
      EXPECT_NEAR(std::hypot(gx - vp.x, gy - vp.y), std::hypot(at.x - vp.x, at.y - vp.y), tol)
          << "zoom " << vw.zoom;
    }
  }
}

// A stroke on a layer moved against the page is snapped in page
// coordinates: its samples, put back on the page, lie on the line from the
// vanishing point through the press, while drawing and after the lift.
TEST_F(PerspectiveRef, StrokeOnAnOffsetLayerSnapsInPageCoordinates) {
  const NRECT r(60, 50, 380, 300);
  CMangaVector* scene = AddScene(Vectors(), r);
  scene3d_test::AddStage(*scene->GetObjects3D());
  scene3d_test::AddRedBox(*scene->GetObjects3D()).ry = 0.6;
  scene->GetObjects3D()->SetCurrent(1);
  scene->GetCamera3D().GetCamera().Reset();
  Render();
  std::vector<V2> truth;
  for (const V2& p : scene->GetCamera3D().GetVanishingPoints())
    truth.push_back({p.x + r.x, p.y + r.y});
  ASSERT_GE(truth.size(), 2u);
  CMangaLayer& layer = *doc.engine.GetLayer(0);
  // Zoom, the canvas point in the view's middle, the layer's offset and the
  // press. The last: near a vanishing point, where only the last sample's
  // place on the page, not on the layer, picks the point aimed at.
  const struct {
    double zoom, cx, cy;
    V2 offset, press;
  } cases[] = {{1, 256, 256, {0, 0}, {200, 220}},
               {1, 256, 256, {-128, 64}, {200, 220}},
               {2, 230, 240, {-128, 64}, {200, 220}},
               {0.5, 100, 100, {0, 0}, {200, 220}},
               {1, 200, 200, {-256, 128}, {40, 40}}};
  for (const auto& c : cases) {
    doc.Info().SetZoom(c.zoom);
    doc.view.CenterOn(c.cx, c.cy);
    const V2 offset = c.offset;
    layer.SetOffset(int(offset.x), int(offset.y));
    auto view = [&](double x, double y) {
      V2 v;
      doc.view.CanvasToScreen(x, y, v.x, v.y);
      return v;
    };
    for (const V2& vp : truth) {
      const V2 press = c.press;
      const double len = std::hypot(vp.x - press.x, vp.y - press.y);
      const V2 d{(vp.x - press.x) / len, (vp.y - press.y) / len};
      const V2 vpress = view(press.x, press.y);
      TControllerTestAccess::BeginPress(ev, 0, vpress.x, vpress.y);
      for (int i = 0; i <= 12; ++i) {
        const double t = 5 * i, w = 3 * std::sin(i * 1.7);
        const V2 v = view(press.x + t * d.x - w * d.y, press.y + t * d.y + w * d.x);
        Pen(6000, v.x, v.y);
      }
      ASSERT_TRUE(ev.GetSnapDrag().IsActive());
      ASSERT_GE(Chosen()[4], 0);
      const auto& pts = control.GetStroke().GetPoints();
      ASSERT_GE(pts.size(), 6u);
      for (const TStrokePoint& p : pts) {
        const double x = p.x + offset.x, y = p.y + offset.y;
        EXPECT_NEAR((x - press.x) * d.y - (y - press.y) * d.x, 0.0, 1e-6)
            << "zoom " << c.zoom << " offset " << offset.x << " towards " << vp.x << "," << vp.y;
      }
      const V2 end = view(press.x + 60 * d.x, press.y + 60 * d.y);
      Pen(0, end.x, end.y);
      undo.UndoRedo(0, doc.engine, nullptr);
    }
  }
}

// On a vector layer the stroke becomes an object whose points all lie on
// the line from the vanishing point aimed at through the press, also when
// the stroke was too short to engage the guide while drawing.
TEST_F(PerspectiveRef, VectorStrokeObjectRunsTowardsTheVanishingPoint) {
  const NRECT r(60, 50, 380, 300);
  CMangaVector* scene = AddScene(Vectors(), r);
  scene3d_test::AddStage(*scene->GetObjects3D());
  scene3d_test::AddRedBox(*scene->GetObjects3D()).ry = 0.6;
  scene->GetObjects3D()->SetCurrent(1);
  scene->GetCamera3D().GetCamera().Reset();
  Render();
  std::vector<V2> truth;
  for (const V2& p : scene->GetCamera3D().GetVanishingPoints())
    truth.push_back({p.x + r.x, p.y + r.y});
  ASSERT_GE(truth.size(), 2u);
  CMangaLayer& strokes = AddCanvasLayer(doc.engine, kLayerVector);
  for (const double length : {60.0, 15.0}) {
    for (const V2& vp : truth) {
      const V2 press{200, 220};
      const double len = std::hypot(vp.x - press.x, vp.y - press.y);
      const V2 d{(vp.x - press.x) / len, (vp.y - press.y) / len};
      TControllerTestAccess::BeginPress(ev, 0, press.x, press.y);
      for (int i = 0; i <= 12; ++i) {
        const double t = length * i / 12, w = 2 * std::sin(i * 1.7);
        Pen(6000, press.x + t * d.x - w * d.y, press.y + t * d.y + w * d.x);
      }
      EXPECT_EQ(ev.GetSnapDrag().IsActive(), length >= 20);
      const int before = strokes.GetVectorList().GetCount();
      Pen(0, press.x + length * d.x, press.y + length * d.y);
      ASSERT_EQ(strokes.GetVectorList().GetCount(), before + 1) << length;
      const CMangaVector& made = *strokes.GetVectorList().GetItem(
          strokes.GetVectorList().GetCurrentIndex() >= 0 ? strokes.GetVectorList().GetCurrentIndex()
                                                         : before);
      ASSERT_GE(made.GetStrokePoints().size(), 2u);
      for (const CStrokePoint& p : made.GetStrokePoints())
        EXPECT_NEAR((p.x - press.x) * d.y - (p.y - press.y) * d.x, 0.0, 1e-6)
            << "length " << length << " towards " << vp.x << "," << vp.y;
    }
  }
}

}  // namespace
}  // namespace gesk
