/*
 * Checks that a packed snapshot of a document can be unpacked into the same engine after later
 * changes. Pack stores the layers, selection and settings; Unpack puts them back and rebuilds what
 * is derived from them. The file name, revision and creation time stay those of the live document.
 */
#include "document/MangaEnginePacked.h"

#include <gtest/gtest.h>

#include "document/MangaEngine.h"
#include "support/DocumentFixture.h"
#include "support/DocumentState.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;
using testing_doc::StateOf;

TEST(CMangaEnginePacked, ADocumentComesBackWithItsLayersSelectionAndCurrentLayer) {
  Doc d;
  d.engine.NewCanvas(300, 200, kLayer32);
  d.engine.GetLayer(0)->GetTile32().SetPixel(10, 10, 0xFFABCDEF);
  InsertLayer(d.engine, kLayer1)->GetTile1().SetPixel(200, 150, 1);
  InsertLayer(d.engine, kLayerVector);
  d.engine.SetDpi(350);
  d.engine.SetCurrentLayer(1);
  CMangaSelect& selection = *d.engine.GetCurrentSelection();
  selection.GetMask().SetPixel(20, 30, 255);
  selection.SetShapeKind(CMangaSelect::kShapeRect);
  // StateOf gives a text form of the document, so one comparison covers the state it lists.
  const std::string before = StateOf(d.engine);

  CMangaEnginePacked packed;
  ASSERT_TRUE(packed.Pack(d.engine));
  EXPECT_GT(packed.GetSize(), d.engine.GetLayer(0)->GetMemoryUse() / 100);
  // Size, layer count, resolution, current layer and mask all change, so Unpack cannot pass by
  // leaving something as it was.
  d.engine.ResampleDocument(100, 50, nullptr);
  d.engine.SetCurrentLayer(2);
  d.engine.DeleteLayer(0);
  d.engine.SetDpi(72);
  selection.GetMask().FreeAllTiles();

  packed.Unpack(d.engine);
  EXPECT_EQ(StateOf(d.engine), before);
  EXPECT_EQ(d.engine.GetCurrentLayerIndex(), 1);
  CMangaSelect& back = *d.engine.GetCurrentSelection();
  EXPECT_EQ(back.GetShapeKind(), CMangaSelect::kShapeRect);
  // The outline and the before-edit copy follow from the mask and the current layer, so they must
  // match the restored pixels.
  EXPECT_GT(back.GetAnts().GetCount(), 0);
  EXPECT_EQ(d.engine.GetBeforeEditImage1().GetPixel(200, 150), 1);
}

// Undoing a whole-document change does not change which file the document
// is: a snapshot taken before Save As must not point the next Save at the
// old file.
TEST(CMangaEnginePacked, TheDocumentKeepsItsOwnFileNameAndRevision) {
  Doc d;
  d.engine.NewCanvas(40, 40, kLayer8);
  d.engine.SetName("/home/a/old.kvx");
  CMangaEnginePacked packed;
  packed.Pack(d.engine);
  d.engine.SetName("/home/a/new.kvx");
  d.engine.SetRevision(3);
  d.engine.SetCreateTime(99);
  packed.Unpack(d.engine);
  EXPECT_EQ(d.engine.GetName(), "/home/a/new.kvx");
  EXPECT_EQ(d.engine.GetRevision(), 3);
  EXPECT_EQ(d.engine.GetCreateTime(), 99);

  // Unpacking an object that was never packed leaves the document and its one layer alone.
  CMangaEnginePacked never;
  EXPECT_EQ(never.GetSize(), 0);
  never.Unpack(d.engine);
  EXPECT_EQ(d.engine.GetLayerCount(), 1);
}

}  // namespace
}  // namespace gesk
