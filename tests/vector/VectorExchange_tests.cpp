#include "vector/VectorExchange.h"

#include <gtest/gtest.h>

#include <string>

#include "document/MangaUndo.h"
#include "support/DocumentFixture.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

struct Fixture {
  Doc doc;
  CMangaUndo undo;
  CMangaLayer* layer = nullptr;

  Fixture() {
    doc.engine.NewCanvas(64, 48, kLayer32);
    layer = InsertLayer(doc.engine, kLayerVector);
  }
  void Add(const std::string& name, int x) {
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
  TempDir::Write(dir / "cut.rvl", whole.substr(0, whole.size() * 2 / 3));

  Fixture in;
  in.Add("old", 9);
  for (const char* name : {"cut.rvl", "missing.rvl"}) {
    EXPECT_FALSE(ImportVectorLayer(in.doc.engine, &in.undo, dir / name, nullptr)) << name;
    EXPECT_EQ(in.Names(), "old;") << name;
    EXPECT_FALSE(in.undo.CanUndo()) << name;
  }
}

TEST(VectorExchange, AFailedExportKeepsTheFileItWouldReplace) {
  TempDir dir;
  Fixture out;
  out.Add("a", 1);
  const std::string target = dir / "x.rvl";
  TempDir::Write(target, "earlier");
  // A folder where the file should go cannot be written.
  EXPECT_FALSE(ExportVectorLayer(out.doc.engine, dir / "no/such/folder.rvl"));
  out.doc.engine.SetCurrentLayer(0);
  EXPECT_FALSE(ExportVectorLayer(out.doc.engine, target)) << "a raster layer exports nothing";
  EXPECT_EQ(TempDir::ReadText(target), "earlier");
}

}  // namespace
}  // namespace gesk
