/*
 * Packs a layer into a CMangaLayerPacked, disturbs or converts the live layer, unpacks, and checks
 * that what was held has returned. The first three tests unpack into the same layer and compare
 * document state, pixels or vector objects. The last one drives a table of edits, some taken back
 * and redone through CMangaUndo, and after each edit unpacks into a second, empty layer, so that
 * the 1-bit screen kept up by the edit can be compared with one built from the 8-bit pixels alone.
 * Pack has to run before the change it guards against.
 */
#include "document/MangaLayerPacked.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "image/TileBlit.h"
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
  // Tile (1, 1) starts at pixel (128, 128), which is (64, 64) in the half-size level read at the
  // end of the test.
  l32.GetTile32().GetOrCreateTile(1, 1)->Fill(0xFF00FF00);
  l32.GetTile32().SetPixel(5, 6, 0x80102030);
  CMangaLayer& l8 = *InsertLayer(d.engine, kLayer8);
  // The last pixel of the 300 x 200 canvas, in a tile that the canvas covers only in part.
  l8.GetTile8().SetPixel(299, 199, 200);
  l8.SetHalftone(1, 65, true);
  CMangaLayer& l1 = *InsertLayer(d.engine, kLayer1);
  l1.GetTile1().SetPixel(130, 3, 1);
  l1.SetOffset(-128, 0);
  l1.SetName("ink");
  // Taken over the whole document, so unpacking one layer must not disturb the other two either.
  const std::string before = StateOf(d.engine);

  for (CMangaLayer* layer : {&l32, &l8, &l1}) {
    CMangaLayerPacked packed;
    ASSERT_TRUE(packed.Pack(*layer, &d.engine));
    EXPECT_GT(packed.GetSize(), 0);
    // All three stores shrink whatever the layer's kind, so Unpack has to restore the sizes as
    // well as the pixels.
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
  // The conversion fills the 8-bit store after the snapshot was taken. Unpack must therefore empty
  // that store as well as refill the 32-bit one, or the layer would go on holding tiles of a kind
  // it no longer has.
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
  // One 32-bit tile takes 128 * 128 * 4 = 65536 bytes, the lower bound checked for the packed size
  // below.
  object->GetImageTiles32().GetOrCreateTile(0, 0);
  object->GetRect() = NRECT(1, 2, 3, 4);
  CMangaLayerPacked packed;
  packed.Pack(layer, &d.engine);
  EXPECT_EQ(packed.GetSize(), packed.GetLayerCopy()->GetMemoryUse());
  EXPECT_GE(packed.GetSize(), 65536);
  // With the live list emptied, an object found after Unpack can only come from the packed copy.
  layer.GetVectorList().Clear();
  packed.Unpack(layer, &d.engine);
  ASSERT_EQ(layer.GetVectorList().GetCount(), 1);
  EXPECT_EQ(layer.GetVectorList().GetItem(0)->GetRect(), NRECT(1, 2, 3, 4));
  // The restored object must point at the engine given to Unpack.
  EXPECT_EQ(layer.GetVectorList().GetItem(0)->GetDocument(), &d.engine);

  CMangaLayerPacked never;
  EXPECT_EQ(never.GetSize(), 0);
  never.Unpack(layer, &d.engine);  // nothing held: nothing changes
  EXPECT_EQ(layer.GetVectorList().GetCount(), 1);
}

// The screen a screened 8-bit layer shows after each change that moves,
// resizes or rebuilds its pixels, or takes one back through the history, is
// the one its snapshot rebuilds from the densities: bits and pyramid alike.
TEST(CMangaLayerPacked, AScreenAfterEachChangeIsTheOneRebuiltFromItsDensities) {
  using TChange = std::function<void(CMangaEngine&, CMangaUndo&, CMangaLayer&)>;
  // The old pixels go to the history before the fill overwrites them. The rect spans x 200 to 289
  // and y 100 to 189, so it crosses tile borders at x = 256 and y = 128 and touches four tiles.
  const auto stroke = [](CMangaEngine& e, CMangaUndo& u, CMangaLayer& l) {
    const NRECT r(200, 100, 90, 90);
    u.PushRect8(l.GetTile8(), r, 1, "Brush");
    FillRect(l.GetTile8(), r.x, r.y, r.width, r.height, 200);
    e.OnLayerRectChanged(&l, r.x, r.y, r.width, r.height);
  };
  const auto screen = [](CMangaEngine&, CMangaUndo& u, CMangaLayer& l) {
    u.PushLayerProperty(1, l.GetProperties(), "Layer Property");
    TMangaLayerProp p = l.GetProperties();
    p.halftoneType = 3;
    l.ReplaceProperties(p);
  };
  // The first argument picks the direction: 0 steps back, 1 steps forward.
  const auto undo = [](CMangaEngine& e, CMangaUndo& u, CMangaLayer&) { u.UndoRedo(0, e, nullptr); };
  const auto redo = [](CMangaEngine& e, CMangaUndo& u, CMangaLayer&) { u.UndoRedo(1, e, nullptr); };
  const struct {
    const char* name;
    std::vector<TChange> changes;
  } cases[] = {
      {"stroke", {stroke}},
      {"stroke undone", {stroke, undo}},
      {"stroke redone", {stroke, undo, redo}},
      {"screen changed, undone, redone", {screen, undo, redo}},
      {"moved, undone",
       {[](CMangaEngine& e, CMangaUndo& u, CMangaLayer& l) {
          u.PushMoveLayers(l, 1, 50, 70, "Move Layer");
          l.ShiftAndTrim(50, 70);
          e.OnLayerChanged(&l);
        },
        undo, redo}},
      {"scaled",
       {[](CMangaEngine&, CMangaUndo&, CMangaLayer& l) { l.Scale(0.7, 1.3, false, {}); }}},
      {"rotated", {[](CMangaEngine&, CMangaUndo&, CMangaLayer& l) { l.Rotate(0.3, true, {}); }}},
      {"new resolution", {[](CMangaEngine& e, CMangaUndo&, CMangaLayer&) {
         // The resolution is set first because the screen is then redrawn for it.
         e.SetDpi(600);
         e.RefreshHalftonesAndText();
       }}},
      {"page resampled, undone, redone",
       {[](CMangaEngine& e, CMangaUndo& u, CMangaLayer&) {
          u.PushDocument(e, "Resolution");
          e.ResampleDocument(400, 150, {});
        },
        undo, redo}},
      {"page turned, undone, redone",
       {[](CMangaEngine& e, CMangaUndo& u, CMangaLayer&) {
          u.PushDocument(e, "Rotate");
          e.RotateCanvas(1, {});
        },
        undo, redo}},
  };
  for (const auto& c : cases) {
    Doc d;
    CMangaUndo history;
    d.engine.NewCanvas(300, 200, kLayer32);
    CMangaLayer& added = *InsertLayer(d.engine, kLayer8);
    // x + y runs from 0 to 408 and wraps at 256, so the ramp holds every density from 0 to 255.
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 260; ++x) added.GetTile8().SetPixel(x + 10, y + 5, uint8_t(x + y));
    added.SetHalftone(1, 65, true);
    added.RefreshAll();
    d.engine.SetCurrentLayer(1);
    for (size_t n = 0; n < c.changes.size(); ++n) {
      // The layer is looked up by index for each change, not held by reference, so the test does
      // not rely on a document-wide undo keeping the same object.
      c.changes[n](d.engine, history, *d.engine.GetLayer(1));
      const std::string where = std::string(c.name) + " after change " + std::to_string(n);
      CMangaLayer& live = *d.engine.GetLayer(1);
      // Without a screen type both sides could be empty and the comparison would prove nothing.
      ASSERT_NE(live.GetHalftoneType(), 0) << where;
      CMangaLayerPacked packed;
      ASSERT_TRUE(packed.Pack(live, &d.engine)) << where;
      // Starts with no pixels, so its screen can come only from Unpack.
      CMangaLayer rebuilt;
      rebuilt.SetDocument(&d.engine);
      packed.Unpack(rebuilt, &d.engine);
      EXPECT_EQ(testing_doc::StorePixels(live.GetTile1()),
                testing_doc::StorePixels(rebuilt.GetTile1()))
          << where;
      for (int k = 0; k < kMipLevels; ++k) {
        const auto* a = live.GetMipmap1().GetReducedLevel(k);
        const auto* b = rebuilt.GetMipmap1().GetReducedLevel(k);
        // A level must be missing on both sides or present on both; its pixels are compared only
        // when present.
        ASSERT_EQ(a == nullptr, b == nullptr) << where << " level " << k;
        if (a) {
          EXPECT_EQ(testing_doc::StorePixels(*a), testing_doc::StorePixels(*b))
              << where << " level " << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace gesk
