// The custom layer presets: settings keys, captions, saving a layer into a
// preset and adding a layer from one.
#include "document/CustomLayer.h"

#include <gtest/gtest.h>

#include <string>

#include "base/ConfigFile.h"
#include "document/MangaUndo.h"
#include "support/DocumentFixture.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

// Each key ends in the slot number, so slot 3 writes CustomLayerAlpha3. A type alone does not make
// a slot defined: slot 4 has type 2 but no name, and its Save leaves no key behind.
TEST(CCustomLayer, KeysRoundTripAndOnlyDefinedSlotsAreWritten) {
  CConfigFile config;
  CCustomLayer a;
  a.type = 1;
  a.mode = 2;
  a.alpha = 77;
  a.color = 0xFF123456;
  a.draft = true;
  a.halftone = true;
  a.halftoneLine = 85;
  a.name = "tone";
  a.Save(config, "LayerWindow", 3);
  CCustomLayer undefined;
  undefined.type = 2;
  undefined.Save(config, "LayerWindow", 4);
  int32_t n = 0;
  EXPECT_TRUE(config.GetNum("LayerWindow", "CustomLayerAlpha3", n));
  EXPECT_FALSE(config.GetNum("LayerWindow", "CustomLayerType4", n));

  CCustomLayer b;
  b.Load(config, "LayerWindow", 3);
  EXPECT_EQ(b.type, 1);
  EXPECT_EQ(b.mode, 2);
  EXPECT_EQ(b.alpha, 77);
  EXPECT_EQ(b.color, 0xFF123456u);
  EXPECT_TRUE(b.draft);
  EXPECT_TRUE(b.halftone);
  EXPECT_EQ(b.halftoneLine, 85);
  EXPECT_EQ(b.name, "tone");

  // Files users edit: byte fields keep the low 8 bits, the colour's alpha
  // is always opaque, missing keys keep the defaults.
  config.SetNum("LayerWindow", "CustomLayerAlpha5", 300);
  config.SetNum("LayerWindow", "CustomLayerColorR5", 0x1FF);
  CCustomLayer c;
  c.Load(config, "LayerWindow", 5);
  // 300 is 0x12C, whose low byte is 0x2C, or 44. In the same way red 0x1FF becomes 0xFF, and the
  // missing green and blue keys leave 0, which gives 0xFFFF0000.
  EXPECT_EQ(c.alpha, 44);
  EXPECT_EQ(c.color, 0xFFFF0000u);
  EXPECT_EQ(c.halftoneLine, 60);
  EXPECT_FALSE(c.IsDefined());
}

TEST(CCustomLayer, Captions) {
  CCustomLayer p;
  // An unnamed slot shows its index as it is, counting from 0. A named one counts from 1 with the
  // number as the menu mnemonic, so index 2 reads "&3 ink".
  EXPECT_EQ(CustomLayerCaption(0, p), "Undefined0");
  EXPECT_EQ(CustomLayerCaption(7, p), "Undefined7");
  p.name = "ink";
  EXPECT_EQ(CustomLayerCaption(2, p), "&3 ink");
}

TEST(CCustomLayer, CaptureAndAddFromAScreenedGrayLayer) {
  testing_doc::LanguageScope english{1};
  Doc d;
  CMangaUndo undo;
  d.engine.NewCanvas(100, 100, kLayer8);
  CMangaLayer& layer = *d.engine.GetLayer(0);
  layer.SetHalftone(2, 75, true);  // horizontal lines
  layer.GetProperties().mode = 5;  // screen: not a preset mode
  layer.GetProperties().alpha = 128;
  layer.SetColor(0xFF00FF00);
  // Alpha 128 of 255 shows as 50%. Mode 5 has no preset text, so its place stays empty and two
  // spaces meet before the dots.
  EXPECT_EQ(CustomLayerStatus(layer), "8bpp 50%  ...");
  layer.GetProperties().mode = 1;
  EXPECT_EQ(CustomLayerStatus(layer), "8bpp 50% " + GetMessageText(85) + " ...");
  layer.GetProperties().mode = 5;

  CCustomLayer p;
  // Capture narrows what a preset cannot hold: mode 5 falls back to 0, and the line screen is kept
  // only as "halftone on" with its line count of 75. That is why the layer added below gets screen
  // type 1 instead of 2.
  p.Capture(layer, "screen");
  EXPECT_EQ(p.type, 1);
  EXPECT_EQ(p.mode, 0);
  EXPECT_TRUE(p.halftone);
  EXPECT_EQ(p.halftoneLine, 75);

  d.engine.ClearModified();
  // The command returns the index of the new layer, here 1, just above the only existing one.
  ASSERT_EQ(AddCustomLayerCommand(d.engine, undo, p), 1);
  const CMangaLayer& added = *d.engine.GetLayer(1);
  EXPECT_EQ(added.GetType(), kLayer8);
  EXPECT_EQ(added.GetHalftoneType(), 1);  // a dot screen
  EXPECT_EQ(added.GetHalftoneLine(), 75);
  EXPECT_EQ(added.GetMode(), 0);
  EXPECT_EQ(added.GetAlpha(), 128);
  EXPECT_EQ(added.GetColor(), 0xFF00FF00u);
  EXPECT_EQ(added.GetNameString(), "screen");
  // The add records an undo step but leaves the modified flag as ClearModified set it.
  EXPECT_FALSE(d.engine.IsModified());
  EXPECT_EQ(undo.PeekUndo()->label, "Layer Add");
}

TEST(CCustomLayer, AColourLayersColourIsStoredButNotApplied) {
  Doc d;
  CMangaUndo undo;
  d.engine.NewCanvas(50, 50, kLayer32);
  d.engine.GetLayer(0)->SetColor(0xFF112233);
  d.engine.GetLayer(0)->GetProperties().mode = 3;
  CCustomLayer p;
  p.Capture(*d.engine.GetLayer(0), "c");
  EXPECT_EQ(p.color, 0xFF112233u);
  ASSERT_EQ(AddCustomLayerCommand(d.engine, undo, p), 1);
  // The preset holds 0xFF112233, yet the new colour layer keeps opaque black; the mode, 3, does
  // carry over.
  EXPECT_EQ(d.engine.GetLayer(1)->GetColor(), 0xFF000000u);
  EXPECT_EQ(d.engine.GetLayer(1)->GetMode(), 3);
}

TEST(CCustomLayer, AddingMakesNothingForAStrangeTypeOrAFullStack) {
  Doc d;
  CMangaUndo undo;
  d.engine.NewCanvas(50, 50, kLayer1);
  CCustomLayer p;
  p.name = "x";
  p.type = 4;
  EXPECT_EQ(AddCustomLayerCommand(d.engine, undo, p), -1);
  // Type 0 is valid, so once the stack is filled the layer limit is the only reason left for the
  // second refusal. Neither refusal may leave an undo step.
  p.type = 0;
  while (d.engine.GetLayerCount() < CMangaEngine::kMaxLayers) InsertLayer(d.engine, kLayer1);
  EXPECT_EQ(AddCustomLayerCommand(d.engine, undo, p), -1);
  EXPECT_EQ(undo.GetCount(), 0);
}

}  // namespace
}  // namespace gesk
