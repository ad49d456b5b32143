#include "document/MangaVector.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"

namespace gesk {
namespace {

TEST(CMangaVector, RenderCollectsTheEightPlacementHandles) {
  CMangaVector object;
  object.GetProp().kind = 3;
  object.GetRect() = NRECT(10, 20, 30, 41);
  CImage32 target(8, 8);
  TVectorRenderParam param;
  object.Render(target, param);
  EXPECT_TRUE(object.GetHandles().empty());

  param.collectHandles = 1;
  param.moveOffsetX = 2;
  param.moveOffsetY = -1;
  object.Render(target, param);
  const double want[8][2] = {{12, 19}, {27, 19}, {42, 19}, {42, 39.5},
                             {42, 60}, {27, 60}, {12, 60}, {12, 39.5}};
  ASSERT_EQ(object.GetHandles().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(object.GetHandles()[i].x, want[i][0]) << i;
    EXPECT_EQ(object.GetHandles()[i].y, want[i][1]) << i;
  }
  object.ClearHandles();
  EXPECT_TRUE(object.GetHandles().empty());
}

TEST(CMangaVector, CopiesOwnTheirSamplesAndSceneObjects) {
  auto source = std::make_unique<CMangaVector>();
  source->Set3DScene("Scene");
  EXPECT_EQ(source->GetRect(), NRECT(0, 0, 640, 480));
  ASSERT_NE(source->GetObjects3D(), nullptr);
  source->GetObjects3D()->Add()->name = "Box1";
  source->GetStrokePoints().push_back(CStrokePoint{1, 2, 0.5});
  source->GetTextBalloon().SetEdgeWidth(3);
  source->SetCutMark(true);

  CMangaVector copy;
  copy.CopyFrom(*source, nullptr);
  source.reset();
  ASSERT_NE(copy.GetObjects3D(), nullptr);
  ASSERT_EQ(copy.GetObjects3D()->GetObject3DCount(), 1);
  EXPECT_EQ(copy.GetObjects3D()->GetObject3DAt(0)->GetName(), "Box1");
  EXPECT_EQ(copy.GetCamera3D().GetObjects(), copy.GetObjects3D());
  ASSERT_EQ(copy.GetStrokePoints().size(), 1u);
  EXPECT_EQ(copy.GetStrokePoints()[0].pressure, 0.5);
  EXPECT_EQ(copy.GetTextBalloon().GetEdgeWidth(), 3);
  EXPECT_TRUE(copy.GetCutMark());

  CMangaVector plain;
  EXPECT_EQ(plain.GetObjects3D(), nullptr);
  copy.CopyFrom(plain, nullptr);
  EXPECT_EQ(copy.GetObjects3D(), nullptr);
}

TEST(CMangaVector, ThumbnailDepthFollowsTheBitmapOfImageAndTextObjects) {
  CMangaVector object;
  const struct {
    int32_t kind, bpp, want;
  } cases[] = {{11, 1, 8}, {11, 8, 8}, {11, 32, 32}, {12, 1, 8}, {1, 1, 32}, {20, 8, 32}};
  for (const auto& c : cases) {
    object.GetProp().kind = c.kind;
    object.SetImageBpp(c.bpp);
    EXPECT_EQ(object.GetThumbnailBpp(), c.want) << c.kind << " " << c.bpp;
  }
}

TEST(CMangaEngine, ClearCutMarksReachesEveryVectorLayer) {
  CMangaSystem system;
  CMangaEngine engine(nullptr, &system);
  engine.NewCanvas(16, 16, kLayer32);
  for (int i = 0; i < 2; ++i) {
    CMangaLayer* layer = engine.GetLayers().Add();
    layer->SetDocument(&engine);
    layer->SetKind(kLayerVector);
    for (int k = 0; k < 3; ++k) engine.InsertVectorObject(layer, k)->SetCutMark(true);
  }
  engine.ClearCutMarks();
  for (int i = 1; i <= 2; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(engine.GetVectorObjectAt(i, k)->GetCutMark());
}

}  // namespace
}  // namespace gesk
