/*
 * Writes the objects of a vector layer to a file, reads them into another document and checks
 * names, rectangles, pictures and undo history. Export and import receive the engine and work on
 * its current layer. An import either replaces the layer's objects as one undo step or changes
 * neither layer nor history.
 */
#include "vector/VectorExchange.h"

#include <gtest/gtest.h>

#include <string>

#include "document/MangaUndo.h"
#include "image/AllocationLimit.h"
#include "image/Image32.h"
#include "support/DocumentFixture.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

// A small page with a vector layer on top of its raster layer. The layer pointer refers into doc
// and must not outlive it.
struct Fixture {
  Doc doc;
  CMangaUndo undo;
  CMangaLayer* layer = nullptr;

  Fixture() {
    doc.engine.NewCanvas(64, 48, kLayer32);
    layer = InsertLayer(doc.engine, kLayerVector);
  }
  void Add(const std::string& name, int x) {
    // Inserting at the current count appends, so Names lists objects in the order they were added.
    CMangaVector* o = doc.engine.InsertVectorObject(layer, layer->GetVectorList().GetCount());
    o->SetRect(x, x, 5, 5);
    o->SetName(name);
  }
  std::string Names() const {
    std::string names;
    const CVectorList& list = layer->GetVectorList();
    for (int k = 0; k < list.GetCount(); ++k) names += list.GetItem(k)->GetName() + ";";
    return names;
  }
};

TEST(VectorExchange, ImportReplacesTheObjectsAndOneUndoBringsThemBack) {
  TempDir dir;
  Fixture out;
  out.Add("a", 1);
  out.Add("b", 2);
  out.Add("c", 3);
  ASSERT_TRUE(ExportVectorLayer(out.doc.engine, dir / "x.rvl"));

  Fixture in;
  in.Add("old", 9);
  ASSERT_TRUE(ImportVectorLayer(in.doc.engine, &in.undo, dir / "x.rvl", nullptr));
  EXPECT_EQ(in.Names(), "a;b;c;");
  EXPECT_EQ(in.layer->GetVectorList().GetItem(2)->GetRect(), NRECT(3, 3, 5, 5));
  // Imported objects must point to the engine that received them, not to the one that exported
  // them.
  EXPECT_EQ(in.layer->GetVectorList().GetItem(0)->GetDocument(), &in.doc.engine);
  ASSERT_NE(in.undo.PeekUndo(), nullptr);
  EXPECT_EQ(in.undo.PeekUndo()->label, "Vector (Import)");
  in.undo.UndoRedo(0, in.doc.engine, nullptr);
  EXPECT_EQ(in.Names(), "old;");
}

TEST(VectorExchange, ABadFileLeavesTheLayerAndHistoryAsTheyWere) {
  TempDir dir;
  Fixture out;
  for (int k = 0; k < 4; ++k) out.Add("o" + std::to_string(k), k);
  ASSERT_TRUE(ExportVectorLayer(out.doc.engine, dir / "x.rvl"));
  const std::string whole = TempDir::ReadText(dir / "x.rvl");
  // The start of the file stays intact, so an import that filled the layer while still reading
  // could leave it half replaced.
  TempDir::Write(dir / "cut.rvl", whole.substr(0, whole.size() * 2 / 3));

  Fixture in;
  in.Add("old", 9);
  for (const char* name : {"cut.rvl", "missing.rvl"}) {
    EXPECT_FALSE(ImportVectorLayer(in.doc.engine, &in.undo, dir / name, nullptr)) << name;
    EXPECT_EQ(in.Names(), "old;") << name;
    EXPECT_FALSE(in.undo.CanUndo()) << name;
  }
}

// A file of picture objects imported while memory runs out at every point:
// either the import is whole, or it fails (the caller then says the open
// failed) with the layer's objects and the history as they were.
TEST(VectorExchange, ImportOutOfMemoryFailsWithTheLayerAsItWas) {
  TempDir dir;
  Fixture out;
  for (int k = 0; k < 3; ++k) {
    out.Add("p" + std::to_string(k), k);
    CImage32 picture;
    ASSERT_TRUE(picture.Resize(300, 140));
    // Each picture gets its own colour; the third is 0xFF204062, which the loop below looks for.
    picture.Fill(0xFF204060u + uint32_t(k));
    out.layer->GetVectorList().GetItem(k)->SetImage(picture, 11);
  }
  ASSERT_TRUE(ExportVectorLayer(out.doc.engine, dir / "x.rvl"));
  // A picture whose flat image cannot be had is skipped, as a broken one is;
  // the run ends once every picture came in.
  bool whole = false;
  int failed = 0;
  for (int64_t allowed = 0; allowed < 1000 && !whole; ++allowed) {
    // Built before the limit is set, so that the limit affects the import and not the fixture.
    Fixture in;
    in.Add("old", 9);
    bool imported = false;
    {
      // The inner scope lifts the limit before the checks read pixels.
      CImageAllocationLimit limit(allowed);
      imported = ImportVectorLayer(in.doc.engine, &in.undo, dir / "x.rvl", nullptr);
    }
    if (imported) {
      EXPECT_EQ(in.Names(), "p0;p1;p2;");
      // Names alone cannot tell a skipped picture from a loaded one, so the last pixel of the last
      // picture is read.
      whole =
          in.layer->GetVectorList().GetItem(2)->GetImageTiles32().GetPixel(299, 139) == 0xFF204062u;
    } else {
      ++failed;
      ASSERT_EQ(in.Names(), "old;") << allowed;
      ASSERT_FALSE(in.undo.CanUndo()) << allowed;
      ASSERT_EQ(in.undo.GetCount(), 0) << allowed;
    }
  }
  // Both outcomes must have occurred; otherwise the loop proved nothing about one of them.
  EXPECT_TRUE(whole);
  EXPECT_GT(failed, 0);
}

TEST(VectorExchange, AFailedExportKeepsTheFileItWouldReplace) {
  TempDir dir;
  Fixture out;
  out.Add("a", 1);
  const std::string target = dir / "x.rvl";
  TempDir::Write(target, "earlier");
  // A folder where the file should go cannot be written.
  EXPECT_FALSE(ExportVectorLayer(out.doc.engine, dir / "no/such/folder.rvl"));
  // Layer 0 is the raster layer, so the export must refuse before it touches the target, whose old
  // text is checked next.
  out.doc.engine.SetCurrentLayer(0);
  EXPECT_FALSE(ExportVectorLayer(out.doc.engine, target)) << "a raster layer exports nothing";
  EXPECT_EQ(TempDir::ReadText(target), "earlier");
}

}  // namespace
}  // namespace gesk
