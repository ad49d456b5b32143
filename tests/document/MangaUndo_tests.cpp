#include "document/MangaUndo.h"

#include <gtest/gtest.h>

#include <string>

#include "support/DocumentFixture.h"

namespace gesk {
namespace {

using testing_doc::Doc;

// Step k sets the resolution from 100 + k - 1 to 100 + k, labelled k, so the
// resolution tells which steps are in effect.
void Step(CMangaUndo& undo, CMangaEngine& e, int k) {
  undo.PushResolution(100 + k - 1, 100 + k, std::to_string(k));
  e.SetDpi(100 + k);
}

struct History {
  Doc d;
  CMangaUndo undo;
  History() {
    d.engine.NewCanvas(32, 32, kLayer32);
    d.engine.SetDpi(100);
  }
  TRefreshFlags Undo() { return undo.UndoRedo(0, d.engine, nullptr); }
  TRefreshFlags Redo() { return undo.UndoRedo(1, d.engine, nullptr); }
};

TEST(CMangaUndo, ANewHistoryHasNothingToUndoOrRedo) {
  History h;
  EXPECT_FALSE(h.undo.CanUndo());
  EXPECT_FALSE(h.undo.CanRedo());
  EXPECT_EQ(h.undo.PeekUndo(), nullptr);
  EXPECT_EQ(h.undo.PeekRedo(), nullptr);
  EXPECT_EQ(h.Undo(), 0u);
  EXPECT_EQ(h.Redo(), 0u);
  EXPECT_EQ(h.undo.GetChangeCounter(), 0);
  EXPECT_EQ(h.undo.GetMemoryUsed(), 0);
  // An empty rect records nothing.
  h.undo.PushRect32(h.d.engine.GetLayer(0)->GetTile32(), NRECT(), 0, "Brush (Layer1)");
  EXPECT_EQ(h.undo.GetCount(), 0);
  EXPECT_EQ(h.undo.GetPosition(), 0);
  EXPECT_EQ(h.undo.GetSaveLevel(), 0);
}

TEST(CMangaUndo, UndoesFromTheNewestAndRedoesFromTheOldestUndone) {
  History h;
  for (int k = 1; k <= 3; ++k) Step(h.undo, h.d.engine, k);
  EXPECT_EQ(h.Undo(), RF_CANVAS_LAYOUT);
  h.Undo();
  EXPECT_EQ(h.d.engine.GetDpi(), 101);
  EXPECT_EQ(h.undo.GetCount(), 3);
  EXPECT_EQ(h.undo.GetPosition(), 3);
  EXPECT_EQ(h.undo.GetRedoOffset(), -2);
  EXPECT_EQ(h.undo.GetChangeCounter(), 5);
  ASSERT_NE(h.undo.PeekUndo(), nullptr);
  EXPECT_EQ(h.undo.PeekUndo()->label, "1");
  ASSERT_NE(h.undo.PeekRedo(), nullptr);
  EXPECT_EQ(h.undo.PeekRedo()->label, "2");
  h.Redo();
  EXPECT_EQ(h.d.engine.GetDpi(), 102);
  EXPECT_EQ(h.undo.PeekRedo()->label, "3");

  // A new step abandons the step still undone.
  Step(h.undo, h.d.engine, 9);
  EXPECT_EQ(h.undo.GetCount(), 3);
  EXPECT_EQ(h.undo.GetPosition(), 3);
  EXPECT_EQ(h.undo.GetRedoOffset(), 0);
  EXPECT_FALSE(h.undo.CanRedo());
  h.undo.ResetChangeCount();
  EXPECT_EQ(h.undo.GetChangeCounter(), 0);
}

TEST(CMangaUndo, ANewStepAfterTwoUndosTakesTheirPlace) {
  History h;
  for (int k = 1; k <= 3; ++k) Step(h.undo, h.d.engine, k);
  h.Undo();
  h.Undo();
  Step(h.undo, h.d.engine, 4);
  EXPECT_EQ(h.undo.GetCount(), 2);
  EXPECT_EQ(h.undo.GetPosition(), 2);
  EXPECT_EQ(h.undo.GetRedoOffset(), 0);
  EXPECT_EQ(h.undo.PeekUndo()->label, "4");
}

TEST(CMangaUndo, TheRingKeeps128StepsAndDropsTheOldest) {
  History h;
  for (int k = 1; k <= 128; ++k) Step(h.undo, h.d.engine, k);
  EXPECT_EQ(h.undo.GetPosition(), 0);  // 127 + one step
  Step(h.undo, h.d.engine, 129);
  EXPECT_EQ(h.undo.GetCount(), 128);
  EXPECT_EQ(h.undo.GetPosition(), 1);
  while (h.undo.CanUndo()) h.Undo();
  EXPECT_EQ(h.d.engine.GetDpi(), 101);  // step 1 is gone
  EXPECT_EQ(h.undo.GetRedoOffset(), -128);
  EXPECT_EQ(h.undo.PeekRedo()->label, "2");
}

// The newest steps are kept while their bytes stay within 64 MiB; the step
// that crosses it goes with all older ones.
TEST(CMangaUndo, StepsBeyondTheMemoryCapAreDropped) {
  Doc d;
  d.engine.NewCanvas(3072, 2560, kLayer32);  // 480 tiles: 30 MiB
  CMangaLayer& layer = *d.engine.GetLayer(0);
  layer.GetTile32().FillAll(0xFF000000);
  CMangaUndo undo;
  const NRECT all(0, 0, 3072, 2560);
  undo.PushCopySelected(layer, 0, all, "Copy Selected");
  EXPECT_EQ(undo.GetMemoryUsed(), 30 << 20);
  undo.PushCopySelected(layer, 0, all, "Copy Selected");
  undo.PushCopySelected(layer, 0, all, "Copy Selected");
  EXPECT_EQ(undo.GetCount(), 2);
  EXPECT_EQ(undo.GetMemoryUsed(), int64_t(60) << 20);
  undo.PushResolution(600, 300, "Resolution");
  EXPECT_EQ(undo.GetCount(), 3);
}

TEST(CMangaUndo, TheSaveLevelSaysWhetherTheDocumentDiffersFromTheSavedOne) {
  History h;
  Step(h.undo, h.d.engine, 1);
  Step(h.undo, h.d.engine, 2);
  h.Undo();
  EXPECT_EQ(h.undo.GetSaveLevel(), 1);
  h.undo.ResetSaveLevel();  // saved
  EXPECT_EQ(h.undo.GetSaveLevel(), 0);
  h.Undo();
  EXPECT_EQ(h.undo.GetSaveLevel(), -1);
  h.Redo();
  EXPECT_EQ(h.undo.GetSaveLevel(), 0);
}

TEST(CMangaUndo, ClearForgetsTheStepsButNotTheChangeCounter) {
  History h;
  Step(h.undo, h.d.engine, 1);
  h.Undo();
  h.undo.Clear();
  EXPECT_FALSE(h.undo.CanUndo());
  EXPECT_FALSE(h.undo.CanRedo());
  EXPECT_EQ(h.undo.GetSaveLevel(), 0);
  EXPECT_EQ(h.undo.GetChangeCounter(), 2);
}

}  // namespace
}  // namespace gesk
