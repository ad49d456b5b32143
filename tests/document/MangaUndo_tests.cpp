#include "document/MangaUndo.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "support/DocumentFixture.h"
#include "support/TilePixels.h"

namespace gesk {
namespace {

using testing_doc::Doc;

// Step k sets the resolution from what it is (100 + k - 1 in a run of steps)
// to 100 + k, labelled k, so the resolution tells which steps are in effect.
void Step(CMangaUndo& undo, CMangaEngine& e, int k) {
  undo.PushResolution(e.GetDpi(), 100 + k, std::to_string(k));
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

// Within a command the cap waits for the command's end, so a command taken
// back undoes every step it recorded, however large; once it ends, the cap
// holds again.
TEST(CMangaUndo, ACommandPastTheMemoryCapIsTakenBackWhole) {
  // Pixels that keep a step of the whole layer at its full 30 MiB.
  const auto noise = [](CImageTile32& tiles, uint32_t seed) {
    for (int r = 0; r < tiles.TileRows(); ++r)
      for (int c = 0; c < tiles.TileCols(); ++c) {
        uint32_t* bits = tiles.GetOrCreateTile(c, r)->Pixels();
        for (int i = 0; i < CImageTile32::kTileSide * CImageTile32::kTileSide; ++i)
          bits[i] = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
      }
  };
  for (const bool takeBack : {true, false}) {
    Doc d;
    d.engine.NewCanvas(3072, 2560, kLayer32);
    CImageTile32& tiles = d.engine.GetLayer(0)->GetTile32();
    noise(tiles, 1);
    const std::vector<uint32_t> before = testing_pixels::TilePixels(tiles, 3072, 2560);
    CMangaUndo undo;
    const NRECT all(0, 0, 3072, 2560);
    const CMangaUndo::TCommandMark mark = undo.BeginCommand();
    for (uint32_t k = 2; k <= 4; ++k) {
      undo.PushRect32(tiles, all, 0, "Fill");
      noise(tiles, k);
    }
    EXPECT_EQ(undo.GetCount(), 3) << takeBack;
    if (takeBack) {
      undo.TakeBackCommand(mark, d.engine, nullptr);
      EXPECT_TRUE(testing_pixels::TilePixels(tiles, 3072, 2560) == before);
      EXPECT_EQ(undo.GetCount(), 0);
    } else {
      undo.EndCommand(mark);
      EXPECT_EQ(undo.GetCount(), 2);
    }
  }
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

// What the history shows: counts, places and the labels of every step it
// can still undo and redo.
std::vector<std::string> Shown(const CMangaUndo& undo) {
  std::vector<std::string> shown{
      std::to_string(undo.GetCount()), std::to_string(undo.GetPosition()),
      std::to_string(undo.GetRedoOffset()), std::to_string(undo.GetSaveLevel())};
  if (const TUndoData* u = undo.PeekUndo()) shown.push_back("undo " + u->label);
  if (const TUndoData* r = undo.PeekRedo()) shown.push_back("redo " + r->label);
  return shown;
}

// Undoes everything and redoes everything, noting the resolution after
// each: which steps the history still holds, in effect or undone.
std::vector<int> Walk(History& h) {
  std::vector<int> dpis;
  while (h.undo.CanRedo()) h.Redo();
  while (h.undo.CanUndo()) {
    h.Undo();
    dpis.push_back(h.d.engine.GetDpi());
  }
  while (h.undo.CanRedo()) {
    h.Redo();
    dpis.push_back(h.d.engine.GetDpi());
  }
  return dpis;
}

// A layer of two filled tiles, a step that records it, and the layer then
// emptied: undoing the step needs two new tiles.
struct Emptied : History {
  CImageTile32& Tiles() { return d.engine.GetLayer(0)->GetTile32(); }
  Emptied() {
    d.engine.NewCanvas(256, 128, kLayer32);
    FillRect(Tiles(), 0, 0, 256, 128, 0xFF336699u);
    undo.PushRect32(Tiles(), NRECT(0, 0, 256, 128), 0, "Clear");
    Tiles().FreeAllTiles();
  }
};

// A step whose data memory cannot hold is not recorded, and the history
// keeps the steps it had, the undone ones included.
TEST(CMangaUndo, AStepWithoutMemoryLeavesTheHistoryAsItWas) {
  Emptied h;
  FillRect(h.Tiles(), 0, 0, 100, 100, 0xFF102030u);
  for (int k = 1; k <= 3; ++k) Step(h.undo, h.d.engine, k);
  h.Undo();
  h.Undo();
  const std::vector<std::string> shown = Shown(h.undo);
  {
    CImageAllocationLimit limit(0);
    EXPECT_THROW(
        h.undo.PushCopySelected(*h.d.engine.GetLayer(0), 0, NRECT(0, 0, 200, 100), "Copy Selected"),
        std::bad_alloc);
  }
  EXPECT_EQ(Shown(h.undo), shown);
  EXPECT_EQ(Walk(h), (std::vector<int>{102, 101, 100, 100, 100, 101, 102, 103}));
}

// A command taken back leaves the history exactly as it found it: the
// undone steps its new step abandoned, the oldest step of a full history
// and the steps past the memory cap are all back, and the document is as
// before the command.
TEST(CMangaUndo, ACommandTakenBackLeavesTheHistoryAsItWas) {
  const struct {
    const char* name;
    int steps, undone;
    bool large;  // a step past the memory cap
  } cases[] = {
      {"redo pending", 5, 2, false},
      {"full ring", 128, 0, false},
      {"full ring, redo pending", 128, 3, false},
      {"memory cap", 3, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    History h;
    h.d.engine.NewCanvas(3072, 2560, kLayer32);  // 480 tiles: 30 MiB a copy
    h.d.engine.GetLayer(0)->GetTile32().FillAll(0xFF000000);
    h.d.engine.SetDpi(100);
    for (int k = 1; k <= c.steps; ++k) Step(h.undo, h.d.engine, k);
    if (c.large) {
      for (int k = 0; k < 2; ++k)
        h.undo.PushCopySelected(*h.d.engine.GetLayer(0), 0, NRECT(0, 0, 3072, 2560), "Copy");
    }
    for (int k = 0; k < c.undone; ++k) h.Undo();
    const std::vector<std::string> shown = Shown(h.undo);
    const int64_t bytes = h.undo.GetMemoryUsed();
    const int dpi = h.d.engine.GetDpi();

    const CMangaUndo::TCommandMark mark = h.undo.BeginCommand();
    Step(h.undo, h.d.engine, 500);
    if (c.large)
      h.undo.PushCopySelected(*h.d.engine.GetLayer(0), 0, NRECT(0, 0, 3072, 2560), "Copy");
    Step(h.undo, h.d.engine, 501);
    h.undo.TakeBackCommand(mark, h.d.engine, nullptr);

    EXPECT_EQ(h.d.engine.GetDpi(), dpi);
    EXPECT_EQ(Shown(h.undo), shown);
    EXPECT_EQ(h.undo.GetMemoryUsed(), bytes);
    // Undo and redo walk the same steps as a history that never saw the
    // command.
    History twin;
    twin.d.engine.NewCanvas(3072, 2560, kLayer32);
    twin.d.engine.GetLayer(0)->GetTile32().FillAll(0xFF000000);
    twin.d.engine.SetDpi(100);
    for (int k = 1; k <= c.steps; ++k) Step(twin.undo, twin.d.engine, k);
    if (c.large) {
      for (int k = 0; k < 2; ++k)
        twin.undo.PushCopySelected(*twin.d.engine.GetLayer(0), 0, NRECT(0, 0, 3072, 2560), "Copy");
    }
    for (int k = 0; k < c.undone; ++k) twin.Undo();
    EXPECT_EQ(Walk(h), Walk(twin));
  }
}

// Within a command, a step reverted by the code that recorded it takes the
// undone steps it abandoned back with it; the command that stands keeps
// its steps.
TEST(CMangaUndo, RevertingTheNewestStepOfACommandKeepsTheUndoneSteps) {
  History h;
  for (int k = 1; k <= 3; ++k) Step(h.undo, h.d.engine, k);
  h.Undo();
  const std::vector<std::string> shown = Shown(h.undo);
  CMangaUndo::TCommandMark mark = h.undo.BeginCommand();
  Step(h.undo, h.d.engine, 7);
  h.undo.RevertNewestStep(h.d.engine, nullptr, false);
  h.undo.EndCommand(mark);
  EXPECT_EQ(h.d.engine.GetDpi(), 102);
  EXPECT_EQ(Shown(h.undo), shown);
  EXPECT_EQ(Walk(h), (std::vector<int>{102, 101, 100, 101, 102, 103}));

  mark = h.undo.BeginCommand();
  Step(h.undo, h.d.engine, 8);
  h.undo.EndCommand(mark);
  EXPECT_FALSE(h.undo.CanRedo());
  EXPECT_EQ(h.undo.PeekUndo()->label, "8");
}

// Undo and redo that run out of memory part way put the document back as
// the step found it and leave the history where it was; with room enough
// they do their work. Undoing the clear needs two tiles again, redoing the
// fill too, and both refresh the layer's caches after.
TEST(CMangaUndo, UndoAndRedoWithoutMemoryChangeNothing) {
  const auto sweep = [](History& h, CImageTile32& tiles, int direction) {
    const std::vector<std::string> shown = Shown(h.undo);
    const bool had = tiles.HasAnyTile();
    int refused = 0;
    for (int64_t allowed = 0; allowed < 100; ++allowed) {
      try {
        CImageAllocationLimit limit(allowed);
        direction == 0 ? h.Undo() : h.Redo();
        break;
      } catch (const std::bad_alloc&) {
        ++refused;
        EXPECT_EQ(Shown(h.undo), shown) << allowed;
        EXPECT_EQ(tiles.HasAnyTile(), had) << allowed;
      }
    }
    EXPECT_GE(refused, 2);
    EXPECT_EQ(tiles.GetPixel(200, 100), had ? 0u : 0xFF336699u);
  };
  Emptied cleared;
  sweep(cleared, cleared.Tiles(), 0);
  EXPECT_TRUE(cleared.undo.CanRedo());

  History filled;
  filled.d.engine.NewCanvas(256, 128, kLayer32);
  CImageTile32& tiles = filled.d.engine.GetLayer(0)->GetTile32();
  filled.undo.PushRect32(tiles, NRECT(0, 0, 256, 128), 0, "Fill");
  FillRect(tiles, 0, 0, 256, 128, 0xFF336699u);
  filled.Undo();
  ASSERT_FALSE(tiles.HasAnyTile());
  sweep(filled, tiles, 1);
  EXPECT_FALSE(filled.undo.CanRedo());
}

}  // namespace
}  // namespace gesk
