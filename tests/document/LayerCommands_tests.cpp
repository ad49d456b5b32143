// The layer panel's stack and kind commands on a document: one undo step
// each with its label, undone back to the document as it was, and the
// menus' enabling.
#include "document/LayerCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/MangaUndo.h"
#include "support/DocumentFixture.h"
#include "support/DocumentState.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;
using testing_doc::StateOf;

// Four layers: 32bpp (a red dot), 8bpp, 1bpp in blue ink, vector (a box);
// the 8bpp layer current, the modified mark clear.
struct Fixture {
  Doc d;
  CMangaUndo undo;
  testing_doc::LanguageScope english{1};
  Fixture() {
    d.engine.NewCanvas(200, 150, kLayer32);
    d.engine.GetLayer(0)->GetTile32().SetPixel(10, 10, 0xFFFF0000);
    d.engine.GetLayer(0)->GetTile32().SetPixel(11, 10, 0x80FFFFFF);
    // Each insertion here lands on top, so the indices from the bottom are 0 for 32bpp, 1 for
    // 8bpp, 2 for 1bpp and 3 for vector; the tests below address the layers by them.
    CMangaLayer* gray = InsertLayer(d.engine, kLayer8);
    gray->GetTile8().SetPixel(20, 20, 200);
    CMangaLayer* mono = InsertLayer(d.engine, kLayer1);
    mono->SetColor(0xFF0000FF);
    mono->GetTile1().SetPixel(30, 30, 1);
    CMangaLayer* vector = InsertLayer(d.engine, kLayerVector);
    CMangaVector* box = d.engine.InsertVectorObject(vector, 0);
    box->GetProp().kind = 1;
    box->GetRect() = NRECT(40, 50, 10, 10);
    d.engine.SetCurrentLayer(1);
    // Cleared last, so that building the document does not count as a change; the test of new
    // layers reads this mark.
    d.engine.ClearModified();
  }
};

// Each case gets a fresh fixture, so a count of one step belongs wholly to its command. The label
// is both the text expected on that step and the name of the case.
TEST(LayerCommands, EachRecordsOneLabelledStepThatUndoRestores) {
  struct TCase {
    const char* label;
    // Index of the layer the command works on, matched to what it accepts: 3 is the vector layer
    // for rasterizing, 0 the 32bpp layer for the opaque and line conversions.
    int current;
    // The index-returning commands are compared with current + 1, the place just above the layer
    // they started from, so -1 counts as a failure.
    std::function<bool(CMangaEngine&, CMangaUndo&)> run;
  } cases[] = {
      {"Layer Add (1bpp)", 1, [](auto& e, auto& u) { return AddLayerCommand(e, u, 0) == 2; }},
      {"Layer Add (8bpp)", 1, [](auto& e, auto& u) { return AddLayerCommand(e, u, 1) == 2; }},
      {"Layer Add (32bpp)", 0, [](auto& e, auto& u) { return AddLayerCommand(e, u, 2) == 1; }},
      {"Layer Add (Vector)", 3, [](auto& e, auto& u) { return AddLayerCommand(e, u, 3) == 4; }},
      {"Layer (Copy)", 2, [](auto& e, auto& u) { return DuplicateLayerCommand(e, u) == 3; }},
      {"Layer (Rasterize)", 3, [](auto& e, auto& u) { return RasterizeLayerCommand(e, u) == 4; }},
      {"Layer (Delete)", 2, [](auto& e, auto& u) { return DeleteLayerCommand(e, u); }},
      {"Layer (Combine)", 1, [](auto& e, auto& u) { return CombineLayerCommand(e, u, false); }},
      {"Layer (to 1bpp)", 0,
       [](auto& e, auto& u) {
         return ConvertLayerCommand(e, u, kConvertTo1bpp, false, 0, nullptr);
       }},
      {"Layer (to 8bpp)", 2,
       [](auto& e, auto& u) {
         // The 1bpp layer has blue ink, so the colour question applies to it, and true answers
         // that the ink's darkness is to be carried into the values.
         return ConvertLayerCommand(e, u, kConvertTo8bpp, true, 0, nullptr);
       }},
      {"Layer (to 32bpp)", 1,
       [](auto& e, auto& u) {
         return ConvertLayerCommand(e, u, kConvertTo32bpp, false, 0, nullptr);
       }},
      {"Layer (Opaque)", 0,
       [](auto& e, auto& u) {
         return ConvertLayerCommand(e, u, kConvertOpaque, false, 0, nullptr);
       }},
      {"Layer (Line)", 0, [](auto& e, auto& u) {
         return ConvertLayerCommand(e, u, kConvertToLine, false, 0xFF00FF00, nullptr);
       }}};
  for (const TCase& c : cases) {
    Fixture f;
    f.d.engine.SetCurrentLayer(c.current);
    // The gray layer made colour, so that it combines with the bottom one.
    if (std::string(c.label) == "Layer (Combine)") f.d.engine.ConvertToColor(nullptr);
    // Taken after the direct conversion above, which records no step: undoing the combine has to
    // return to the colour layer, not to the gray one.
    const std::string before = StateOf(f.d.engine);
    ASSERT_TRUE(c.run(f.d.engine, f.undo)) << c.label;
    // Without this a command that changed nothing would pass the undo comparison below.
    EXPECT_NE(StateOf(f.d.engine), before) << c.label;
    EXPECT_EQ(f.undo.GetCount(), 1) << c.label;
    ASSERT_NE(f.undo.PeekUndo(), nullptr);
    EXPECT_EQ(f.undo.PeekUndo()->label, c.label);
    f.undo.UndoRedo(0, f.d.engine, nullptr);
    EXPECT_EQ(StateOf(f.d.engine), before) << c.label;
  }
}

// The current layer is index 1, so the new one lands at 2 and the former layers 2 and 3 move to 3
// and 4. The mark starts clear, so what is read at the end comes from the add.
TEST(LayerCommands, NewLayersSitAboveTheCurrentOneAndOnlyThe1bppAddKeepsTheDocumentUnmodified) {
  for (int kind = 0; kind < 4; ++kind) {
    Fixture f;
    const int id = f.d.engine.GetLayer(0)->GetId();
    ASSERT_EQ(AddLayerCommand(f.d.engine, f.undo, kind), 2);
    const CMangaLayer* layer = f.d.engine.GetLayer(2);
    EXPECT_EQ(layer->GetType(), kind);
    EXPECT_EQ(f.d.engine.GetCurrentLayerIndex(), 2);
    EXPECT_EQ(f.d.engine.GetLayerCount(), 5);
    EXPECT_EQ(f.d.engine.GetLayer(3)->GetType(), kLayer1);  // the old layer 2 moved up
    // The number in the name is the layer's id, not its index.
    EXPECT_EQ(layer->GetNameString(), "Layer" + std::to_string(layer->GetId()));
    EXPECT_GT(layer->GetId(), id);
    EXPECT_EQ(f.d.engine.IsModified(), kind != kLayer1) << kind;
  }
}

// Fills the document through InsertLayer, which records no step, so the count of 0 at the end
// covers the six refused commands.
TEST(LayerCommands, At256LayersAddingDuplicatingAndRasterizingRecordNothing) {
  Fixture f;
  while (f.d.engine.GetLayerCount() < CMangaEngine::kMaxLayers) InsertLayer(f.d.engine, kLayer1);
  // With this layer current, rasterizing can fail here on the layer count alone.
  f.d.engine.SetCurrentLayer(3);  // the vector layer
  for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(AddLayerCommand(f.d.engine, f.undo, kind), -1);
  EXPECT_EQ(DuplicateLayerCommand(f.d.engine, f.undo), -1);
  EXPECT_EQ(RasterizeLayerCommand(f.d.engine, f.undo), -1);
  EXPECT_EQ(f.undo.GetCount(), 0);
  EXPECT_EQ(f.d.engine.GetLayerCount(), CMangaEngine::kMaxLayers);
}

TEST(LayerCommands, RasterizeKeepsTheVectorLayerAndPutsItsPixelsAboveIt) {
  Fixture f;
  f.d.engine.SetCurrentLayer(3);
  ASSERT_EQ(RasterizeLayerCommand(f.d.engine, f.undo), 4);
  EXPECT_EQ(f.d.engine.GetLayer(3)->GetType(), kLayerVector);
  EXPECT_EQ(f.d.engine.GetLayer(4)->GetType(), kLayer32);
  EXPECT_EQ(f.d.engine.GetCurrentLayerIndex(), 4);
  // The box has to leave at least one tile of pixels in the new layer.
  EXPECT_TRUE(f.d.engine.GetLayer(4)->GetTile32().HasAnyTile());
  // Only a vector layer rasterizes.
  f.d.engine.SetCurrentLayer(0);
  EXPECT_EQ(RasterizeLayerCommand(f.d.engine, f.undo), -1);
  EXPECT_EQ(f.undo.GetCount(), 1);
}

// A document with one layer: the delete is refused and records nothing, so the conversion's step
// is the only one counted at the end.
TEST(LayerCommands, DeleteNeedsTwoLayersAndBlackInkTo8bppGivesFullDensity) {
  Doc d;
  CMangaUndo undo;
  d.engine.NewCanvas(64, 64, kLayer1);
  d.engine.GetLayer(0)->GetTile1().SetPixel(5, 5, 1);
  EXPECT_FALSE(DeleteLayerCommand(d.engine, undo));
  EXPECT_FALSE(AsksColourQuestion(d.engine));
  // Without the ink colour a set bit becomes 255, the full density, whatever its ink.
  ASSERT_TRUE(ConvertLayerCommand(d.engine, undo, kConvertTo8bpp, false, 0, nullptr));
  EXPECT_EQ(d.engine.GetLayer(0)->GetType(), kLayer8);
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile8().GetPixel(5, 5), 255);
  EXPECT_EQ(undo.GetCount(), 1);
  d.engine.GetLayer(0)->SetColor(0xFF0000FF);
  EXPECT_FALSE(AsksColourQuestion(d.engine));  // only a 1bpp layer asks
}

// Each case sets up its own fixture g; f and e serve the checks after the loop. The braces give
// the expected fields in the order in which they are compared below, and empty braces expect all
// of them off.
TEST(LayerCommands, MenuEnabling) {
  Fixture f;
  CMangaEngine& e = f.d.engine;
  struct TCase {
    const char* what;
    std::function<void(CMangaEngine&)> setup;
    bool transforming;
    TLayerMenuState layer;
    TConvertMenuState convert;
  } cases[] = {
      {"1bpp",
       [](auto& e) { e.SetCurrentLayer(2); },
       false,
       {true, true, true, false, true, false, false},
       {false, true, true, false, false, false}},
      {"8bpp",
       [](auto& e) { e.SetCurrentLayer(1); },
       false,
       {true, true, true, false, true, false, false},
       {true, false, true, false, false, false}},
      {"8bpp with a screen",
       [](auto& e) {
         e.SetCurrentLayer(1);
         // The screen adds the fix entry and changes nothing else against the plain 8bpp case.
         e.GetLayer(1)->SetHalftone(2, 60, true);
       },
       false,
       {true, true, true, false, true, false, false},
       {true, false, true, true, false, false}},
      {"32bpp at the bottom",
       [](auto& e) { e.SetCurrentLayer(0); },
       false,
       {true, true, true, false, false, false, false},
       {true, true, false, false, true, true}},
      {"vector",
       [](auto& e) { e.SetCurrentLayer(3); },
       false,
       {true, true, true, true, true, false, false},
       {}},
      {"locked",
       [](auto& e) {
         // This is the bottom layer, so mask is off here even without the lock, as the 32bpp case
         // shows; adding stays on.
         e.SetCurrentLayer(0);
         e.GetLayer(0)->GetProperties().locked = 1;
       },
       false,
       {true, false, false, false, false, false, false},
       {}},
      {"inverse mask",
       [](auto& e) {
         e.SetCurrentLayer(1);
         e.GetLayer(1)->GetProperties().masking = 1;
         // With masking on, type 1 checks the inverse mask entry and leaves the plain one
         // unchecked.
         e.GetLayer(1)->GetProperties().maskingType = 1;
       },
       false,
       {true, true, true, false, true, false, true},
       {true, false, true, false, false, false}},
      {"free transform", [](auto& e) { e.SetCurrentLayer(1); }, true, {}, {}},
  };
  for (const TCase& c : cases) {
    Fixture g;
    c.setup(g.d.engine);
    const TLayerMenuState l = GetLayerMenuState(&g.d.engine, c.transforming);
    EXPECT_EQ(l.add, c.layer.add) << c.what;
    EXPECT_EQ(l.remove, c.layer.remove) << c.what;
    EXPECT_EQ(l.property, c.layer.property) << c.what;
    EXPECT_EQ(l.rasterize, c.layer.rasterize) << c.what;
    EXPECT_EQ(l.mask, c.layer.mask) << c.what;
    EXPECT_EQ(l.maskChecked, c.layer.maskChecked) << c.what;
    EXPECT_EQ(l.maskInverseChecked, c.layer.maskInverseChecked) << c.what;
    const TConvertMenuState v = GetConvertMenuState(&g.d.engine, c.transforming);
    EXPECT_EQ(v.to1bpp, c.convert.to1bpp) << c.what;
    EXPECT_EQ(v.to8bpp, c.convert.to8bpp) << c.what;
    EXPECT_EQ(v.to32bpp, c.convert.to32bpp) << c.what;
    EXPECT_EQ(v.fixHalftone, c.convert.fixHalftone) << c.what;
    EXPECT_EQ(v.opaque, c.convert.opaque) << c.what;
    EXPECT_EQ(v.toLine, c.convert.toLine) << c.what;
  }
  (void)e;
  // No document: nothing.
  EXPECT_FALSE(GetLayerMenuState(nullptr, false).add);
  EXPECT_FALSE(GetConvertMenuState(nullptr, false).to1bpp);
  // At 256 layers nothing adds.
  while (e.GetLayerCount() < CMangaEngine::kMaxLayers) InsertLayer(e, kLayer1);
  // On the vector layer the count is what turns rasterizing off.
  e.SetCurrentLayer(3);
  EXPECT_FALSE(GetLayerMenuState(&e, false).add);
  EXPECT_FALSE(GetLayerMenuState(&e, false).rasterize);
}

}  // namespace
}  // namespace gesk
