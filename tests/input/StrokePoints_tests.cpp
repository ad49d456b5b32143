#include "input/StrokePoints.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

TEST(IsNearPoint, SevenViewPixelsMissAndJustBelowHits) {
  TViewDocument doc{400, 300, 200, 150};
  doc.Info().SetZoom(2.0);
  double vx = 0, vy = 0;
  doc.view.CanvasToScreen(50, 40, vx, vy);
  double d = 0;
  EXPECT_FALSE(IsNearPoint(doc.view, vx + 7.0, vy, 50, 40, d));
  EXPECT_DOUBLE_EQ(d, 7.0);
  EXPECT_TRUE(IsNearPoint(doc.view, vx + 6.99, vy, 50, 40, d));
  // 3.4 canvas pixels at zoom 2 are 6.8 view pixels.
  EXPECT_TRUE(IsNearPoint(doc.view, vx, vy, 50, 43.4, d));
  EXPECT_FALSE(IsNearPoint(doc.view, vx, vy, 50, 43.5, d));
}

// A 400 x 300 page in a view at zoom 1 with a vector layer on top.
struct HitTests : ::testing::Test {
  TViewDocument doc{400, 300, 400, 300};
  CMangaLayer* vectors = nullptr;
  HitTests() {
    doc.Info().SetZoom(1.0);
    doc.Info().SetScroll(0, 0);
    vectors = &AddCanvasLayer(doc.engine, kLayerVector);
  }
  // A selected rectangle object.
  int32_t AddRect(int kind, NRECT rect) {
    int32_t index = 0;
    CMangaVector* object = vectors->GetVectorList().Add(index);
    object->GetProp().kind = kind;
    object->GetRect() = rect;
    vectors->GetVectorList().SetFlag(index, true);
    return index;
  }
  void View(double cx, double cy, double& vx, double& vy) {
    doc.view.CanvasToScreen(cx, cy, vx, vy);
  }
};

TEST_F(HitTests, NearestHandleWithinSevenPixelsWins) {
  AddRect(1, NRECT(100, 100, 40, 20));
  double vx = 0, vy = 0;
  View(140, 120, vx, vy);  // handle 4, bottom right
  CAnchorInfo info;
  EXPECT_FALSE(HitTestAnchors(doc.view, vx + 7.0, vy, info));
  EXPECT_FALSE(info.hit);
  ASSERT_TRUE(HitTestAnchors(doc.view, vx + 6.99, vy, info));
  EXPECT_TRUE(info.hit);
  EXPECT_EQ(info.index, 4);
  EXPECT_EQ(info.layerIndex, doc.engine.GetCurrentLayerIndex());
  // A 6-pixel-high rect: three handles within reach on its left side.
  vectors->GetVectorList().GetItem(0)->GetRect() = NRECT(100, 100, 40, 6);
  View(100, 104, vx, vy);
  ASSERT_TRUE(HitTestAnchors(doc.view, vx, vy, info));
  EXPECT_EQ(info.index, 7);  // left middle at y 103, 1 away
  View(100, 105.5, vx, vy);
  ASSERT_TRUE(HitTestAnchors(doc.view, vx, vy, info));
  EXPECT_EQ(info.index, 6);  // bottom left at y 106, 0.5 away
}

TEST_F(HitTests, TwoSelectedObjectsMoveTogether) {
  AddRect(1, NRECT(100, 100, 40, 20));
  CAnchorInfo info;
  double vx = 0, vy = 0;
  View(100, 100, vx, vy);
  ASSERT_TRUE(HitTestAnchors(doc.view, vx, vy, info));
  EXPECT_TRUE(info.hit);
  EXPECT_FALSE(info.textHit);
  AddRect(3, NRECT(98, 98, 30, 30));
  vectors->GetVectorList().SetFlag(0, true);
  ASSERT_TRUE(HitTestAnchors(doc.view, vx, vy, info));
  EXPECT_FALSE(info.hit);
  EXPECT_TRUE(info.textHit);
  // An unselected or hidden object is not looked at.
  vectors->GetVectorList().SetFlag(0, false);
  ASSERT_TRUE(HitTestAnchors(doc.view, vx, vy, info));
  EXPECT_TRUE(info.hit);
  EXPECT_EQ(info.index, 0);  // the second's top-left handle at (98, 98)
  vectors->GetVectorList().GetItem(1)->SetVisible(false);
  EXPECT_FALSE(HitTestAnchors(doc.view, vx, vy, info));
}

TEST_F(HitTests, TransformBoxHandlesInsideAndOutside) {
  doc.engine.SetCurrentLayer(0);
  CMangaLayer& raster = *doc.engine.GetCurrentLayer();
  raster.GetTile32().SetPixel(100, 60, 0xFF000000);
  raster.GetTile32().SetPixel(179, 119, 0xFF000000);
  doc.view.BeginFloating(false, false);
  const NRECT box = doc.view.GetFloatingBox();
  ASSERT_FALSE(box.IsEmpty());
  double cx = 0, cy = 0;
  View(box.x + box.width / 2.0, box.y + box.height / 2.0, cx, cy);
  THandleHit hit;
  EXPECT_EQ(HitTestTransformHandles(doc.view, cx, cy, hit), 1);
  EXPECT_EQ(hit.index, -1);
  EXPECT_EQ(HitTestTransformHandles(doc.view, cx + 300, cy, hit), 2);
  double vx = 0, vy = 0;
  View(box.x + box.width, box.y + box.height / 2.0, vx, vy);
  EXPECT_EQ(HitTestTransformHandles(doc.view, vx + 3, vy, hit), 0);
  EXPECT_EQ(hit.index, 3);
}

// Each drag flag alone is a drag; what was hit is not; Clear ends them. A
// hit test leaves a running drag alone.
TEST_F(HitTests, DragFlagsOfBothHitRecords) {
  CAnchorInfo anchor;
  EXPECT_FALSE(anchor.IsDragging());
  anchor.hit = anchor.segmentHit = anchor.textHit = 1;
  EXPECT_FALSE(anchor.IsDragging());
  for (uint8_t CAnchorInfo::*flag : {&CAnchorInfo::anchorDrag, &CAnchorInfo::lineDrag,
                                     &CAnchorInfo::textMove, &CAnchorInfo::widthDrag}) {
    anchor.*flag = 1;
    EXPECT_TRUE(anchor.IsDragging());
    EXPECT_FALSE(HitTestAnchors(doc.view, 5, 5, anchor));
    EXPECT_TRUE(anchor.IsDragging());
    anchor.Clear();
    EXPECT_FALSE(anchor.IsDragging());
    EXPECT_FALSE(anchor.hit);
  }

  doc.engine.SetCurrentLayer(0);
  doc.engine.GetCurrentLayer()->GetTile32().SetPixel(100, 60, 0xFF000000);
  doc.view.BeginFloating(false, false);
  THandleHit box;
  for (bool THandleHit::*flag :
       {&THandleHit::scaleDrag, &THandleHit::moveDrag, &THandleHit::rotateDrag}) {
    box.*flag = true;
    box.index = 3;
    EXPECT_TRUE(box.IsDragging());
    HitTestTransformHandles(doc.view, 5, 5, box);
    EXPECT_TRUE(box.IsDragging());
    box.Clear();
    EXPECT_FALSE(box.IsDragging());
    EXPECT_EQ(box.index, -1);
  }
}

// Objects are found by what the view drew of them, at any zoom, angle and
// mirror: not by their placement box, and never when hidden.
TEST(FindObjectUnderPoint, FollowsTheDrawnOutlineInEveryViewState) {
  TViewDocument doc{400, 300, 800, 600};
  CFakeWindowSurface window{800, 600};
  CMangaLayer& lower = AddCanvasLayer(doc.engine, kLayerVector);
  CMangaLayer& upper = AddCanvasLayer(doc.engine, kLayerVector);
  const auto add = [](CMangaLayer& layer) {
    int32_t index = 0;
    return layer.GetVectorList().Add(index);
  };
  add(lower)->SetEllipse(100, 60, 200, 160);  // lower 0
  CImage32 picture(64, 48);
  picture.Fill(0xFF406080);
  CMangaVector* image = add(lower);  // lower 1
  image->SetDocument(&doc.engine);
  image->SetImage(picture, 11);
  image->SetPosition(300, 40);
  add(upper)->SetRect(180, 100, 60, 60);  // upper 0, over the ellipse
  std::vector<CStrokePoint> samples;
  for (int i = 0; i <= 10; ++i) samples.push_back({40.0 + 26 * i, 250.0, 1.0});
  add(upper)->SetStroke(samples, 16, 0.0, true);  // upper 1
  const int32_t lo = 1, up = 2;

  const struct {
    double zoom, angle;
    bool mirror;
  } views[] = {{1.0, 0.0, false}, {0.25, 0.5, false}, {2.0, 0.0, true}, {0.7, 2.0, true}};
  const struct {
    double x, y;  // canvas
    int32_t layer, object;
  } points[] = {
      {160, 140, lo, 0},   // inside the ellipse
      {108, 68, -1, -1},   // inside its box, outside the ellipse
      {210, 130, up, 0},   // the rect above the ellipse
      {150, 250, up, 1},   // on the stroke
      {150, 266, -1, -1},  // beside it
      {330, 60, lo, 1},    // the image
      {380, 100, -1, -1},  // below the image
  };
  for (const auto& v : views) {
    doc.Info().SetZoom(v.zoom);
    doc.Info().SetScroll(0, 0);
    doc.Info().SetAngle(v.angle);
    if (doc.Info().IsMirrored() != v.mirror) doc.Info().FlipMirror();
    upper.GetProperties().visible = 1;
    upper.GetVectorList().GetItem(0)->SetVisible(true);
    doc.view.Render(&window, 0, 0, 800, 600, TPaintFlags());
    for (const auto& p : points) {
      double vx = 0, vy = 0;
      doc.view.CanvasToScreen(p.x, p.y, vx, vy);
      int32_t layer = 7, object = 7;
      EXPECT_EQ(FindObjectUnderPoint(doc.view, vx, vy, layer, object), p.layer >= 0);
      EXPECT_EQ(layer, p.layer) << v.zoom << " at " << p.x << "," << p.y;
      EXPECT_EQ(object, p.object) << v.zoom << " at " << p.x << "," << p.y;
    }
    // A hidden object, then a hidden layer, lets the one below be found.
    double vx = 0, vy = 0;
    doc.view.CanvasToScreen(210, 130, vx, vy);
    int32_t layer = -1, object = -1;
    upper.GetVectorList().GetItem(0)->SetVisible(false);
    doc.view.RenderVectorLayers(false, -1);
    ASSERT_TRUE(FindObjectUnderPoint(doc.view, vx, vy, layer, object));
    EXPECT_EQ(layer, lo);
    upper.GetVectorList().GetItem(0)->SetVisible(true);
    upper.GetProperties().visible = 0;
    doc.view.RenderVectorLayers(false, -1);
    ASSERT_TRUE(FindObjectUnderPoint(doc.view, vx, vy, layer, object));
    EXPECT_EQ(layer, lo);
    EXPECT_EQ(object, 0);
  }
}

TEST(SmoothStrokePoints, OnlyInteriorPointsMoveByTheKindsWeights) {
  const std::vector<CStrokePoint> input = {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {20, 10, 1}};
  const struct {
    int kind;
    double x1;  // of the second point: side x 0 + centre x 10 + side x 10
  } cases[] = {{0, 8.5}, {1, 7.5}, {2, 7.0}};
  for (const auto& c : cases) {
    std::vector<CStrokePoint> p = input;
    SmoothStrokePoints(p, c.kind);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_DOUBLE_EQ(p[0].x, 0);
    EXPECT_DOUBLE_EQ(p[3].x, 20);
    EXPECT_DOUBLE_EQ(p[3].pressure, 1);
    EXPECT_DOUBLE_EQ(p[1].x, c.x1) << c.kind;
    EXPECT_NE(p[1].pressure, 1.0);
    EXPECT_NE(p[2].y, 10.0);
  }
  std::vector<CStrokePoint> three(input.begin(), input.begin() + 3);
  SmoothStrokePoints(three, 1);
  EXPECT_DOUBLE_EQ(three[1].x, 10);
  EXPECT_DOUBLE_EQ(three[1].pressure, 1);
}

TEST(ThinStrokePoints, StraightLineKeepsSevenShortListsStay) {
  std::vector<CStrokePoint> line;
  for (int i = 0; i < 20; ++i) line.push_back({double(i), 2.0 * i, 0.5});
  EXPECT_EQ(ThinStrokePoints(line, 1.0), 13);
  ASSERT_EQ(line.size(), 7u);
  EXPECT_DOUBLE_EQ(line[0].x, 0);
  for (int k = 1; k < 7; ++k) EXPECT_DOUBLE_EQ(line[k].x, 13.0 + k);

  std::vector<CStrokePoint> seven(line);
  EXPECT_EQ(ThinStrokePoints(seven, 45.0), 0);
  EXPECT_EQ(seven.size(), 7u);
}

TEST(ThinStrokePoints, CornersAreKept) {
  // A zigzag turns by 90 degrees at every point: nothing goes.
  std::vector<CStrokePoint> zigzag;
  for (int i = 0; i < 12; ++i) zigzag.push_back({double(i), double(i % 2), 1});
  EXPECT_EQ(ThinStrokePoints(zigzag, 4.0), 0);
  EXPECT_EQ(zigzag.size(), 12u);
  EXPECT_NEAR(TurnAngle({2, 0, 0}, {1, 0, 0}, {0, 0, 0}), 0.0, 1e-12);
  EXPECT_NEAR(TurnAngle({1, -1, 0}, {1, 0, 0}, {0, 0, 0}), 1.5707963267948966, 1e-12);
  // Turning back counts as pi, whichever side.
  EXPECT_NEAR(TurnAngle({0, 0, 0}, {1, 0, 0}, {0, 0, 0}), 3.141592653589793, 1e-12);
}

}  // namespace
}  // namespace gesk
