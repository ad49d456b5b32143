#include "document/MangaLayerPacked.h"

#include <gtest/gtest.h>

#include "document/MangaEngine.h"
#include "support/DocumentFixture.h"
#include "support/DocumentState.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;
using testing_doc::StateOf;

// A layer of each kind, packed, changed and unpacked, is the layer it was:
// properties, size and pixels; the pyramid follows the pixels.
TEST(CMangaLayerPacked, EveryKindComesBackWhole) {
  Doc d;
  d.engine.NewCanvas(300, 200, kLayer32);
  CMangaLayer& l32 = *d.engine.GetLayer(0);
  l32.GetTile32().GetOrCreateTile(1, 1)->Fill(0xFF00FF00);
  l32.GetTile32().SetPixel(5, 6, 0x80102030);
  CMangaLayer& l8 = *InsertLayer(d.engine, kLayer8);
  l8.GetTile8().SetPixel(299, 199, 200);
  l8.SetHalftone(1, 65, true);
  CMangaLayer& l1 = *InsertLayer(d.engine, kLayer1);
  l1.GetTile1().SetPixel(130, 3, 1);
  l1.SetOffset(-128, 0);
  l1.SetName("ink");
  const std::string before = StateOf(d.engine);

  for (CMangaLayer* layer : {&l32, &l8, &l1}) {
    CMangaLayerPacked packed;
    ASSERT_TRUE(packed.Pack(*layer, &d.engine));
    EXPECT_GT(packed.GetSize(), 0);
    layer->GetTile32().Resize(10, 10);
    layer->GetTile8().Resize(10, 10);
    layer->GetTile1().Resize(10, 10);
    layer->AssignProperties(TMangaLayerProp());
    layer->SetGroup(4);
    packed.Unpack(*layer, &d.engine);
  }
  EXPECT_EQ(StateOf(d.engine), before);
  EXPECT_EQ(l32.GetMipmap32().GetLevelTiles(1)->GetPixel(64, 64), 0xFF00FF00u);
  EXPECT_EQ(l8.GetHalftone().GetType(), 1);
  EXPECT_TRUE(l8.GetTile1().HasAnyTile());  // the screen of the 8-bit pixels
}

TEST(CMangaLayerPacked, AKindChangeUndoneLeavesOnlyThePixelsOfTheKind) {
  Doc d;
  d.engine.NewCanvas(200, 200, kLayer32);
  CMangaLayer& layer = *d.engine.GetLayer(0);
  layer.GetTile32().SetPixel(1, 1, 0xFF000000);
  CMangaLayerPacked packed;
  packed.Pack(layer, &d.engine);
  d.engine.ConvertToGray(false, nullptr);
  ASSERT_EQ(layer.GetType(), kLayer8);
  ASSERT_TRUE(layer.GetTile8().HasAnyTile());
  packed.Unpack(layer, &d.engine);
  EXPECT_EQ(layer.GetType(), kLayer32);
  EXPECT_EQ(layer.GetTile32().GetPixel(1, 1), 0xFF000000u);
  EXPECT_FALSE(layer.GetTile8().HasAnyTile());
}

TEST(CMangaLayerPacked, AVectorLayerKeepsItsObjectsAndCountsAsTheirMemory) {
  Doc d;
  d.engine.NewCanvas(64, 64, kLayer32);
  CMangaLayer& layer = *InsertLayer(d.engine, kLayerVector);
  CMangaVector* object = d.engine.InsertVectorObject(&layer, 0);
  object->GetProp().kind = 11;
  object->GetImageTiles32().Resize(128, 128);
  object->GetImageTiles32().GetOrCreateTile(0, 0);
  object->GetRect() = NRECT(1, 2, 3, 4);
  CMangaLayerPacked packed;
  packed.Pack(layer, &d.engine);
  EXPECT_EQ(packed.GetSize(), packed.GetLayerCopy()->GetMemoryUse());
  EXPECT_GE(packed.GetSize(), 65536);
  layer.GetVectorList().Clear();
  packed.Unpack(layer, &d.engine);
  ASSERT_EQ(layer.GetVectorList().GetCount(), 1);
  EXPECT_EQ(layer.GetVectorList().GetItem(0)->GetRect(), NRECT(1, 2, 3, 4));
  EXPECT_EQ(layer.GetVectorList().GetItem(0)->GetDocument(), &d.engine);

  CMangaLayerPacked never;
  EXPECT_EQ(never.GetSize(), 0);
  never.Unpack(layer, &d.engine);  // nothing held: nothing changes
  EXPECT_EQ(layer.GetVectorList().GetCount(), 1);
}

}  // namespace
}  // namespace gesk
