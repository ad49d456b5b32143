#include "document/MangaUndo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Parallel.h"
#include "document/LayerTiles.h"
#include "document/MangaSelect.h"
#include "document/TilePacker.h"
#include "document/UndoData.h"
#include "document/UndoView.h"
#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "support/DocumentFixture.h"
#include "support/TilesAsTheyLie.h"
#include "support/DocumentState.h"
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

// Pixels no packer can shrink over every cell of the store, from a seed.
template <class TTiles, class F>
void Noise(TTiles& tiles, uint32_t seed, F value) {
  for (int y = 0; y < tiles.Height(); ++y)
    for (int x = 0; x < tiles.Width(); ++x)
      tiles.SetPixel(x, y, value(seed = seed * 1664525u + 1013904223u));
}
void Noise32(CImageTile32& tiles, uint32_t seed) {
  Noise(tiles, seed, [](uint32_t v) { return v | 0xFF000000u; });
}
void Noise8(CImageTile8& tiles, uint32_t seed) {
  Noise(tiles, seed, [](uint32_t v) { return uint8_t(v >> 24); });
}
void Noise1(CImageTile1& tiles, uint32_t seed) {
  Noise(tiles, seed, [](uint32_t v) { return uint8_t(v >> 31); });
}

// A 256 x 256 page of a 32-bit, an 8-bit and a 1-bit layer, each of them
// and the selection's mask full of noise.
void NoisyPage(CMangaEngine& e) {
  e.NewCanvas(256, 256, kLayer32);
  testing_doc::InsertLayer(e, kLayer8);
  testing_doc::InsertLayer(e, kLayer1);
  Noise32(e.GetLayer(0)->GetTile32(), 11);
  Noise8(e.GetLayer(1)->GetTile8(), 12);
  Noise1(e.GetLayer(2)->GetTile1(), 13);
  Noise8(e.GetSelection(0)->GetMask(), 14);
}

// An undo that cannot have the memory to keep its redo is refused whole:
// the document and the history stay as they were, and the redo the history
// offers afterwards still brings the change back. Each kind of step whose
// redo is packed, on one thread and on three, undone for the first time
// (the stores keep their tiles, so the redo's packing is the first to ask
// for memory) and again after a redo (a rect's or mask's redo is packed
// again into the stream it had, on one thread in place).
TEST(CMangaUndo, AnUndoWithoutMemoryForItsRedoIsRefusedWhole) {
  using testing_doc::StateOf;
  const NRECT all(0, 0, 256, 256);
  const struct {
    const char* name;
    // Records the step over the page and then changes what it recorded.
    std::function<void(CMangaEngine&, CMangaUndo&)> record;
  } cases[] = {
      {"rect 32",
       [&](CMangaEngine& e, CMangaUndo& u) {
         u.PushRect32(e.GetLayer(0)->GetTile32(), all, 0, "Brush");
         Noise32(e.GetLayer(0)->GetTile32(), 2);
       }},
      {"rect 8",
       [&](CMangaEngine& e, CMangaUndo& u) {
         u.PushRect8(e.GetLayer(1)->GetTile8(), all, 1, "Brush");
         Noise8(e.GetLayer(1)->GetTile8(), 3);
       }},
      {"rect 1",
       [&](CMangaEngine& e, CMangaUndo& u) {
         u.PushRect1(e.GetLayer(2)->GetTile1(), all, 2, "Brush");
         Noise1(e.GetLayer(2)->GetTile1(), 4);
       }},
      {"selection",
       [&](CMangaEngine& e, CMangaUndo& u) {
         CImageTile8& mask = e.GetSelection(0)->GetMask();
         u.PushSelectionRect(mask, all, 0, CMangaSelect::kShapeOther, "Select");
         Noise8(mask, 5);
       }},
      {"layer",
       [&](CMangaEngine& e, CMangaUndo& u) {
         u.PushLayer(*e.GetLayer(0), 0, "Filter");
         Noise32(e.GetLayer(0)->GetTile32(), 6);
       }},
      {"two layers",
       [&](CMangaEngine& e, CMangaUndo& u) {
         u.PushVectorCutPaste(*e.GetLayer(0), *e.GetLayer(1), 0, 1, "Cut");
         Noise32(e.GetLayer(0)->GetTile32(), 7);
         Noise8(e.GetLayer(1)->GetTile8(), 8);
       }},
      {"document",
       [&](CMangaEngine& e, CMangaUndo& u) {
         u.PushDocument(e, "Combine Layers");
         Noise32(e.GetLayer(0)->GetTile32(), 9);
         Noise1(e.GetLayer(2)->GetTile1(), 10);
       }},
  };
  for (const int threads : {1, 3})
    for (const bool again : {false, true})
      for (const auto& c : cases) {
        SetThreadCap(threads);
        SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads) +
                     (again ? ", undone again" : ""));
        History h;
        CMangaEngine& e = h.d.engine;
        NoisyPage(e);
        Step(h.undo, e, 1);
        const std::string recorded = StateOf(e);
        c.record(e, h.undo);
        if (again) {
          h.Undo();
          h.Redo();
        }
        const std::string changed = StateOf(e);
        const std::vector<std::string> shown = Shown(h.undo);
        ASSERT_NE(changed, recorded);
        int refused = 0;
        // (The allocation limits tried, from 0; the last try has no limit.)
        constexpr int64_t kSweep = 100;
        for (int64_t allowed = 0; allowed <= kSweep; ++allowed) {
          try {
            if (allowed == kSweep) {
              h.Undo();
              break;
            }
            CImageAllocationLimit limit(allowed, true);
            h.Undo();
            break;
          } catch (const std::bad_alloc&) {
            ++refused;
            ASSERT_EQ(StateOf(e), changed) << allowed;
            ASSERT_EQ(Shown(h.undo), shown) << allowed;
          }
        }
        // (The redo of a whole layer or document from before is freed first,
        // which makes room for the new one.)
        if (!again) {
          EXPECT_GE(refused, 1);
        }
        EXPECT_EQ(StateOf(e), recorded);
        h.Redo();
        EXPECT_EQ(StateOf(e), changed);
        EXPECT_EQ(Shown(h.undo), shown);
        EXPECT_EQ(Walk(h), (std::vector<int>{101, 100, 101, 101}));
      }
  SetThreadCap(0);
}

// Undo and redo that must make tiles to write a snapshot back (the page was
// emptied since the step recorded it, or the step recorded it empty and
// filled it) are refused whole when memory runs out at any count: the
// document, the selection's kind and the history stay as they were; with
// memory back the step goes through, and its other way brings the page
// back.
TEST(CMangaUndo, StepsThatMustMakeTilesAreRefusedWholeWithoutMemory) {
  using testing_doc::StateOf;
  const NRECT all(0, 0, 256, 256);
  const auto look = [](const CMangaEngine& e, const CMangaUndo& u) {
    std::string s = StateOf(e) + "kind " + std::to_string(e.GetSelection(0)->GetShapeKind()) +
                    " current " + std::to_string(e.GetCurrentLayerIndex()) + "\n";
    for (const std::string& line : Shown(u)) s += line + " ";
    return s;
  };
  // Every layer and the selection noisy, or all of them empty.
  const auto fill = [](CMangaEngine& e) {
    Noise32(e.GetLayer(0)->GetTile32(), 31);
    Noise8(e.GetLayer(1)->GetTile8(), 32);
    Noise1(e.GetLayer(2)->GetTile1(), 33);
    Noise8(e.GetSelection(0)->GetMask(), 34);
    e.GetSelection(0)->SetShapeKind(CMangaSelect::kShapeOther);
  };
  const auto empty = [](CMangaEngine& e) {
    for (int32_t i = 0; i < 3; ++i)
      VisitLayerTiles(*e.GetLayer(i), [](auto& tiles) { tiles.FreeAllTiles(); });
    e.GetSelection(0)->GetMask().FreeAllTiles();
    e.GetSelection(0)->SetShapeKind(CMangaSelect::kShapeNone);
  };
  const struct {
    const char* name;
    std::function<void(CMangaEngine&, CMangaUndo&)> record;
  } cases[] = {
      {"rect 8",
       [&](CMangaEngine& e, CMangaUndo& u) { u.PushRect8(e.GetLayer(1)->GetTile8(), all, 1, "Brush"); }},
      {"selection",
       [&](CMangaEngine& e, CMangaUndo& u) {
         CMangaSelect& selection = *e.GetSelection(0);
         u.PushSelectionRect(selection.GetMask(), all, 0, selection.GetShapeKind(), "Select");
       }},
      {"layer", [](CMangaEngine& e, CMangaUndo& u) { u.PushLayer(*e.GetLayer(0), 0, "Filter"); }},
      {"document", [](CMangaEngine& e, CMangaUndo& u) { u.PushDocument(e, "Resize"); }},
  };
  for (const auto& c : cases)
    for (const int direction : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (direction == 0 ? ", undo" : ", redo"));
      History h;
      CMangaEngine& e = h.d.engine;
      e.NewCanvas(256, 256, kLayer32);
      testing_doc::InsertLayer(e, kLayer8);
      testing_doc::InsertLayer(e, kLayer1);
      // Undone, the page fills again; redone, after an undo that emptied it.
      if (direction == 0) fill(e);
      c.record(e, h.undo);
      if (direction == 0) {
        empty(e);
      } else {
        fill(e);
        h.Undo();
      }
      const std::string from = look(e, h.undo);
      int refused = 0;
      for (int64_t allowed = 0;; ++allowed) {
        ASSERT_LT(allowed, 2000) << "never went through";
        try {
          CImageAllocationLimit limit(allowed, true);
          direction == 0 ? h.Undo() : h.Redo();
          break;
        } catch (const std::bad_alloc&) {
          ++refused;
          ASSERT_EQ(look(e, h.undo), from) << allowed;
        }
      }
      EXPECT_GE(refused, 1);
      EXPECT_NE(look(e, h.undo), from);
      direction == 0 ? h.Redo() : h.Undo();
      EXPECT_EQ(look(e, h.undo), from);
    }
}

// Damages the n-th record of a snapshot that holds a tile's bytes: its size
// no longer fits the tile, so unpacking stops there with the records before
// it written. False when the snapshot has no such record.
template <class TPacker>
bool DamageRecord(const TPacker& packer, int n) {
  uint8_t* data = const_cast<uint8_t*>(packer.GetData());
  const auto word = [data](int64_t at) {
    return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
           uint32_t(data[at + 3]) << 24;
  };
  int64_t at = 4;
  for (uint32_t k = 0, count = word(0); k < count && at + 12 <= packer.GetLength(); ++k) {
    const uint32_t code = word(at + 8);
    at += 12;
    if (code == TPacker::kCodeMissing) continue;
    if (code == TPacker::kCodeUniform) {
      at += 4;
      continue;
    }
    if (n-- == 0) {
      data[at] = 1;  // a size of one byte, and the code of a tile stored raw
      data[at + 1] = data[at + 2] = data[at + 3] = 0;
      data[at - 4] = TPacker::kCodeStored;
      data[at - 3] = data[at - 2] = data[at - 1] = 0;
      return true;
    }
    at += 4 + ((int64_t(word(at)) + 3) & ~int64_t(3));
  }
  return false;
}

// A rect or selection step whose snapshot cannot be written back whole (a
// damaged record past the first tiles) is refused as one without memory is:
// the layer or the mask keeps every tile it had and the history stays where
// it was, undone or redone alike.
TEST(CMangaUndo, ADamagedSnapshotIsRefusedAndLeavesTheLayerAsItWas) {
  using testing_doc::StateOf;
  const NRECT all(0, 0, 512, 128);  // four tiles in a row
  constexpr int32_t kMask = -1;      // the selection's mask
  for (const int32_t kind : {int32_t(kLayer32), int32_t(kLayer8), int32_t(kLayer1), kMask})
    for (const int direction : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " direction " << direction);
      History h;
      CMangaEngine& e = h.d.engine;
      e.NewCanvas(512, 128, kind == kMask ? kLayer8 : kind);
      CMangaLayer& layer = *e.GetLayer(0);
      CMangaSelect& selection = *e.GetSelection(0);
      const auto noise = [&layer, &selection, kind](uint32_t seed) {
        if (kind == kLayer32) Noise32(layer.GetTile32(), seed);
        if (kind == kLayer8) Noise8(layer.GetTile8(), seed);
        if (kind == kLayer1) Noise1(layer.GetTile1(), seed);
        if (kind == kMask) Noise8(selection.GetMask(), seed);
      };
      noise(21);
      selection.SetShapeKind(CMangaSelect::kShapeOther);
      const std::string recorded = StateOf(e);
      if (kind == kLayer32) h.undo.PushRect32(layer.GetTile32(), all, 0, "Brush");
      if (kind == kLayer8) h.undo.PushRect8(layer.GetTile8(), all, 0, "Brush");
      if (kind == kLayer1) h.undo.PushRect1(layer.GetTile1(), all, 0, "Brush");
      if (kind == kMask)
        h.undo.PushSelectionRect(selection.GetMask(), all, 0, CMangaSelect::kShapeOther, "Select");
      noise(22);
      const std::string changed = StateOf(e);
      // (The redo of a rect is damaged once packed, as the idle time packs it.)
      if (direction == 1) {
        h.Undo();
        h.undo.PackKeptRedo();
      }
      const std::string from = direction == 0 ? changed : recorded;
      const TUndoData& entry = *(direction == 0 ? h.undo.PeekUndo() : h.undo.PeekRedo());
      const bool damaged = kind == kLayer32  ? DamageRecord(*entry.packer32, 2)
                           : kind == kLayer1 ? DamageRecord(*entry.packer1, 2)
                                             : DamageRecord(*entry.packer8, 2);
      ASSERT_TRUE(damaged);
      const std::vector<std::string> shown = Shown(h.undo);
      // As just saved: a refusal leaves the mark clear.
      e.ClearModified();
      EXPECT_THROW(direction == 0 ? h.Undo() : h.Redo(), std::bad_alloc);
      EXPECT_FALSE(e.IsModified());
      EXPECT_EQ(StateOf(e), from);
      EXPECT_EQ(selection.GetShapeKind(), CMangaSelect::kShapeOther);
      EXPECT_EQ(Shown(h.undo), shown);
    }
}

// Whole-layer, two-layer and whole-document snapshots with a damaged record
// are refused as the rect steps are: every layer keeps its kind and pixels,
// and the selection over a select-all keeps its mask and its kind, undone or
// redone alike.
TEST(CMangaUndo, ADamagedWholeSnapshotIsRefusedAndLeavesTheDocumentAsItWas) {
  using testing_doc::StateOf;
  const struct {
    const char* name;
    std::function<void(CMangaEngine&, CMangaUndo&)> record;
    // The record to damage in the entry the undo or redo takes.
    std::function<bool(const TUndoData&)> damage;
  } cases[] = {
      {"layer", [](CMangaEngine& e, CMangaUndo& u) { u.PushLayer(*e.GetLayer(0), 0, "Filter"); },
       [](const TUndoData& d) { return DamageRecord(*d.packedLayer->GetPacker32(), 2); }},
      {"two layers",
       [](CMangaEngine& e, CMangaUndo& u) {
         u.PushVectorCutPaste(*e.GetLayer(0), *e.GetLayer(1), 0, 1, "Cut");
       },
       [](const TUndoData& d) { return DamageRecord(*d.packedLayer2->GetPacker8(), 2); }},
      {"document", [](CMangaEngine& e, CMangaUndo& u) { u.PushDocument(e, "Resize"); },
       [](const TUndoData& d) {
         return DamageRecord(*d.packedDocument->GetLayer(1)->GetPacker8(), 2);
       }},
      {"selection",
       [](CMangaEngine& e, CMangaUndo& u) {
         CImageTile8& mask = e.GetSelection(0)->GetMask();
         u.PushSelectionRect(mask, NRECT(0, 0, 512, 128), 0, CMangaSelect::kShapeOther, "Select");
       },
       [](const TUndoData& d) { return DamageRecord(*d.packer8, 2); }},
  };
  for (const auto& c : cases)
    for (const int direction : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (direction == 0 ? ", undo" : ", redo"));
      History h;
      CMangaEngine& e = h.d.engine;
      e.NewCanvas(512, 128, kLayer32);  // four tiles in a row
      testing_doc::InsertLayer(e, kLayer8);
      testing_doc::InsertLayer(e, kLayerVector);
      // (A whole document put back makes its selections anew.)
      const auto selection = [&e]() -> CMangaSelect& { return *e.GetSelection(0); };
      const auto noise = [&](uint32_t seed) {
        Noise32(e.GetLayer(0)->GetTile32(), seed);
        Noise8(e.GetLayer(1)->GetTile8(), seed + 1);
        Noise8(selection().GetMask(), seed + 2);
        selection().SetShapeKind(CMangaSelect::kShapeOther);
      };
      const auto selectAll = [&] {
        selection().GetMask().FillAll(255);
        selection().SetShapeKind(CMangaSelect::kShapeAll);
      };
      // The whole page selected when the step is undone, or when it is
      // redone (selected when it was recorded).
      noise(41);
      if (direction == 1) selectAll();
      c.record(e, h.undo);
      noise(51);
      if (direction == 0) {
        selectAll();
      } else {
        h.Undo();
        selection().SetShapeKind(CMangaSelect::kShapeAll);
      }
      const std::string from = StateOf(e);
      const TUndoData& entry = *(direction == 0 ? h.undo.PeekUndo() : h.undo.PeekRedo());
      ASSERT_TRUE(c.damage(entry));
      const std::vector<std::string> shown = Shown(h.undo);
      e.ClearModified();
      EXPECT_THROW(direction == 0 ? h.Undo() : h.Redo(), std::bad_alloc);
      EXPECT_FALSE(e.IsModified());
      EXPECT_EQ(StateOf(e), from);
      EXPECT_EQ(selection().GetShapeKind(), CMangaSelect::kShapeAll);
      EXPECT_EQ(e.GetLayer(2)->GetType(), kLayerVector);
      EXPECT_EQ(Shown(h.undo), shown);
    }
}

// A change that ran out part way is taken back from its step's own record,
// written where the pixels are: with no image memory to spare at all, the
// newest step reverted, or a command taken back, still gives the layers as
// they were when the step was recorded. The change rewrote the same tiles
// and caches, so putting it back needs none.
TEST(CMangaUndo, AHalfDoneChangeIsTakenBackWithoutMemoryToSpare) {
  using testing_doc::StateOf;
  enum : int { kLayer0 = 1, kLayer1 = 2 };
  const struct {
    const char* name;
    std::function<void(CMangaEngine&, CMangaUndo&)> record;
    int changes;  // what the change rewrites
  } cases[] = {
      {"32-bit layer", [](CMangaEngine& e, CMangaUndo& u) { u.PushLayer(*e.GetLayer(0), 0, "Turn"); },
       kLayer0},
      {"8-bit layer", [](CMangaEngine& e, CMangaUndo& u) { u.PushLayer(*e.GetLayer(1), 1, "Turn"); },
       kLayer1},
      {"two layers",
       [](CMangaEngine& e, CMangaUndo& u) {
         u.PushVectorCutPaste(*e.GetLayer(0), *e.GetLayer(1), 0, 1, "Cut");
       },
       kLayer0 | kLayer1},
      {"whole page", [](CMangaEngine& e, CMangaUndo& u) { u.PushDocument(e, "Resize"); },
       kLayer0 | kLayer1},
  };
  // The page with the 8-bit layer's screen and its bits.
  const auto look = [](CMangaEngine& e) {
    return testing_doc::StateOf(e) + " screen " +
           std::to_string(testing_doc::StorePixels(e.GetLayer(1)->GetTile1()));
  };
  for (const auto& c : cases)
    for (const bool command : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (command ? ", command taken back" : ", step reverted"));
      History h;
      CMangaEngine& e = h.d.engine;
      e.NewCanvas(512, 128, kLayer32);
      testing_doc::InsertLayer(e, kLayer8);
      e.GetLayer(1)->GetProperties().halftoneType = 1;
      e.GetLayer(1)->SetHalftoneFromProperties();
      // Every tile and every cache made, as a command leaves them.
      const auto change = [&](int what, uint32_t seed) {
        if (what & kLayer0) Noise32(e.GetLayer(0)->GetTile32(), seed);
        if (what & kLayer1) Noise8(e.GetLayer(1)->GetTile8(), seed + 1);
        e.GetLayer(0)->RefreshAll();
        e.GetLayer(1)->RefreshAll();
      };
      change(kLayer0 | kLayer1, 41);
      e.ClearModified();
      const std::string before = look(e);
      const CMangaUndo::TCommandMark mark = h.undo.BeginCommand();
      c.record(e, h.undo);
      change(c.changes, 51);
      e.SetModified();
      {
        CImageAllocationLimit limit(0);
        if (command)
          EXPECT_NO_THROW(h.undo.TakeBackCommand(mark, e, nullptr));
        else
          EXPECT_NO_THROW(h.undo.RevertNewestStep(e, nullptr, false));
      }
      if (!command) h.undo.EndCommand(mark);
      EXPECT_EQ(look(e), before);
      if (!command) {
        EXPECT_FALSE(e.IsModified());  // (a command's caller keeps its own)
      }
      EXPECT_FALSE(h.undo.CanUndo());
      EXPECT_FALSE(h.undo.CanRedo());
    }
}

// A whole-page change taken back, by reverting its step or the command that
// made it: the layers, the selection's mask and its shape kind come back as
// the step recorded them.
TEST(CMangaUndo, AWholePageChangeTakenBackBringsTheSelectionBack) {
  using testing_doc::StateOf;
  for (const bool command : {false, true}) {
    SCOPED_TRACE(command ? "command taken back" : "step reverted");
    History h;
    CMangaEngine& e = h.d.engine;
    e.NewCanvas(300, 200, kLayer32);
    FillRect(e.GetLayer(0)->GetTile32(), 20, 30, 150, 90, 0xFF336699u);
    FillRect(testing_doc::InsertLayer(e, kLayer8)->GetTile8(), 100, 10, 60, 170, 90);
    CMangaSelect& sel = *e.GetCurrentSelection();
    FillRect(sel.GetMask(), 140, 60, 100, 120, 255);
    sel.SetShapeKind(CMangaSelect::kShapeRect);
    sel.RebuildCaches();
    const std::string before = StateOf(e);
    const CMangaUndo::TCommandMark mark = h.undo.BeginCommand();
    h.undo.PushDocument(e, "Resize");
    ASSERT_TRUE(e.ResizeCanvas(180, 260, 4, nullptr));
    e.GetCurrentSelection()->GetMask().FillAll(255);
    e.GetCurrentSelection()->SetShapeKind(CMangaSelect::kShapeAll);
    if (command) {
      h.undo.TakeBackCommand(mark, e, nullptr);
    } else {
      h.undo.RevertNewestStep(e, nullptr, false);
      h.undo.EndCommand(mark);
    }
    EXPECT_EQ(StateOf(e), before);
    EXPECT_EQ(e.GetCurrentSelection()->GetShapeKind(), CMangaSelect::kShapeRect);
    EXPECT_FALSE(h.undo.CanUndo());
  }
}

// A screened layer's properties undone and redone without memory for the
// new screen or its bits change nothing: the properties, the screen and its
// bits stay as they were, and with room enough they come out as a layer
// screened that way from the start.
TEST(CMangaUndo, LayerPropertiesWithoutMemoryKeepTheScreenAndItsBits) {
  using testing_doc::StateOf;
  using testing_doc::StorePixels;
  const auto screened = [](CMangaEngine& e, int32_t type, int32_t lines) {
    CMangaLayer& layer = *e.GetLayer(1);
    layer.SetHalftone(type, lines, true);
    layer.RebuildHalftone();
  };
  const auto screenOf = [](CMangaEngine& e) {
    CMangaLayer& l = *e.GetLayer(1);
    std::string s = StateOf(e) + std::to_string(l.GetHalftone().GetType()) + " " +
                    std::to_string(l.GetHalftone().GetCellWidth()) + " " +
                    std::to_string(StorePixels(l.GetTile1()));
    for (int k = 0; k < kMipLevels; ++k)
      s += " " + std::to_string(StorePixels(*l.GetMipmap1().GetReducedLevel(k)));
    return s;
  };
  const auto made = [&](int32_t type, int32_t lines, History& h) {
    CMangaEngine& e = h.d.engine;
    e.NewCanvas(300, 200, kLayer32);
    testing_doc::InsertLayer(e, kLayer8);
    Noise8(e.GetLayer(1)->GetTile8(), 21);
    screened(e, type, lines);
  };
  History h;
  made(2, 30, h);
  CMangaEngine& e = h.d.engine;
  const std::string before = screenOf(e);
  h.undo.PushLayerProperty(1, e.GetLayer(1)->GetProperties(), "Layer Property (Halftone)");
  screened(e, 1, 60);
  const std::string after = screenOf(e);
  ASSERT_NE(after, before);
  {
    History fresh;
    made(1, 60, fresh);
    ASSERT_EQ(screenOf(fresh.d.engine), after);
  }
  for (const int direction : {0, 1}) {
    SCOPED_TRACE(direction == 0 ? "undo" : "redo");
    const std::string from = direction == 0 ? after : before;
    const std::vector<std::string> shown = Shown(h.undo);
    int refused = 0;
    for (int64_t allowed = 0; allowed < 100000; allowed += allowed < 600 ? 1 : allowed / 4) {
      try {
        CImageAllocationLimit limit(allowed, true);
        direction == 0 ? h.Undo() : h.Redo();
        break;
      } catch (const std::bad_alloc&) {
        ++refused;
        ASSERT_EQ(screenOf(e), from) << allowed;
        ASSERT_EQ(Shown(h.undo), shown) << allowed;
      }
    }
    EXPECT_GE(refused, 512);
    EXPECT_EQ(screenOf(e), direction == 0 ? before : after);
  }
}

// Undo and redo of a layer-property step between screens of every sort,
// none included: each end comes out as a layer screened that way from the
// start (properties, screen, bits and every level of their pyramid), and a
// refusal for want of memory at any count leaves the layer as it was.
TEST(CMangaUndo, LayerPropertiesBetweenAnyScreensComeOutAsScreenedFromTheStart) {
  using testing_doc::StateOf;
  using testing_doc::StorePixels;
  const auto look = [](CMangaEngine& e) {
    CMangaLayer& l = *e.GetLayer(1);
    const CHalftoneData& screen = l.GetHalftone();
    std::string s = StateOf(e) + std::to_string(l.GetHalftoneType()) + " " +
                    std::to_string(l.GetHalftoneLine()) + " " + std::to_string(screen.GetType()) +
                    " " + std::to_string(screen.GetCellWidth()) + " " +
                    std::to_string(StorePixels(l.GetTile1()));
    for (int g = 1; g < 255; g += 23) s += char('0' + screen.IsPixelOn(g, 2 * g, g));
    for (int k = 0; k < kMipLevels; ++k) {
      const auto* level = l.GetMipmap1().GetReducedLevel(k);
      s += level ? " " + std::to_string(StorePixels(*level)) : " -";
    }
    return s;
  };
  const auto made = [](int32_t type, int32_t lines, History& h) {
    CMangaEngine& e = h.d.engine;
    e.NewCanvas(300, 200, kLayer32);
    testing_doc::InsertLayer(e, kLayer8);
    Noise8(e.GetLayer(1)->GetTile8(), 21);
    CMangaLayer& layer = *e.GetLayer(1);
    layer.SetHalftone(type, lines, true);
    layer.RebuildHalftone();
  };
  const struct {
    int32_t type0, lines0, type1, lines1;
  } changes[] = {{0, 60, 1, 60}, {1, 60, 0, 60}, {3, 40, 2, 25}, {2, 30, 2, 30}};
  for (const auto& c : changes) {
    SCOPED_TRACE(testing::Message() << c.type0 << "/" << c.lines0 << " to " << c.type1 << "/"
                                    << c.lines1);
    std::string fresh[2];
    for (int end = 0; end < 2; ++end) {
      History f;
      made(end == 0 ? c.type0 : c.type1, end == 0 ? c.lines0 : c.lines1, f);
      fresh[end] = look(f.d.engine);
    }
    History h;
    made(c.type0, c.lines0, h);
    CMangaEngine& e = h.d.engine;
    CMangaLayer& layer = *e.GetLayer(1);
    h.undo.PushLayerProperty(1, layer.GetProperties(), "Layer Property (Halftone)");
    // The new screen refused at any count changes nothing yet.
    const std::string start = look(e);
    for (int64_t allowed = 0; allowed < 100000; allowed += allowed < 40 ? 1 : allowed / 3) {
      try {
        CImageAllocationLimit limit(allowed, true);
        layer.SetHalftone(c.type1, c.lines1, true);
        break;
      } catch (const std::bad_alloc&) {
        ASSERT_EQ(look(e), start) << allowed;
      }
    }
    layer.RebuildHalftone();
    ASSERT_EQ(look(e), fresh[1]);
    for (const int round : {0, 1})
      for (const int direction : {0, 1}) {
        SCOPED_TRACE(testing::Message() << (direction == 0 ? "undo " : "redo ") << round);
        const std::string from = look(e);
        const std::vector<std::string> shown = Shown(h.undo);
        for (int64_t allowed = 0; allowed < 100000; allowed += allowed < 40 ? 1 : allowed / 3) {
          try {
            CImageAllocationLimit limit(allowed, true);
            direction == 0 ? h.Undo() : h.Redo();
            break;
          } catch (const std::bad_alloc&) {
            ASSERT_EQ(look(e), from) << allowed;
            ASSERT_EQ(Shown(h.undo), shown) << allowed;
          }
        }
        EXPECT_EQ(look(e), fresh[direction == 0 ? 0 : 1]);
      }
  }
}

// What a layer keeps beside its pixels that a stroke's undo brings up to
// date: the pyramid of its store, and of an 8-bit layer the halftone's
// bits and their pyramid.
// (What shows of each: a tile of nothing that shows counts as missing.)
uint64_t PyramidsAndScreen(CMangaLayer& l) {
  uint64_t h = testing_doc::StorePixels(l.GetTile1());
  const auto levels = [&h](const auto& mipmap) {
    for (int k = 0; k < kMipLevels; ++k)
      if (const auto* level = mipmap.GetReducedLevel(k))
        h = h * 31 + testing_doc::StorePixels(*level);
  };
  levels(l.GetMipmap32());
  levels(l.GetMipmap8());
  levels(l.GetMipmap1());
  return h;
}

// A long diagonal stroke over a page of many tiles, recorded from the
// before-edit copy over its whole rect as a brush records it, undone and
// redone: the pixels go back and forth, and the pyramids and the halftone's
// bits are those a full refresh makes, at each depth (the undo rewrites
// the rect's cells but only a band of them changes).
TEST(CMangaUndo, ALongStrokesUndoAndRedoLeaveTheCachesOfAFullRefresh) {
  for (const int kind : {kLayer32, kLayer8, kLayer1}) {
    Doc d;
    ASSERT_TRUE(d.engine.NewCanvas(1100, 900, kind));
    CMangaLayer& layer = *d.engine.GetLayer(0);
    if (kind == kLayer8) layer.SetHalftone(1, 60, true);
    uint32_t seed = 5;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const auto paint = [&](int x, int y, int w, int h) {
      const uint32_t v = next();
      if (kind == kLayer32)
        FillRect(layer.GetTile32(), x, y, w, h, v | 0xFF000000u);
      else if (kind == kLayer8)
        FillRect(layer.GetTile8(), x, y, w, h, uint8_t(v >> 24));
      else
        FillRectValue(layer.GetTile1(), x, y, w, h, int(v >> 31));
    };
    for (int i = 0; i < 40; ++i) paint(int(next() % 1000), int(next() % 800), 90, 70);
    layer.RefreshAll();
    ASSERT_TRUE(d.engine.TakeLayerCopy());
    const uint64_t before = PyramidsAndScreen(layer);
    NRECT rect;
    for (int i = 0; i <= 40; ++i) {
      const NRECT dab(20 + 25 * i, 30 + 20 * i, 24, 24);
      paint(dab.x, dab.y, dab.width, dab.height);
      rect.Union(dab);
    }
    CMangaUndo undo;
    if (kind == kLayer32) undo.PushRect32(d.engine.GetBeforeEditImage32(), rect, 0, "Brush");
    if (kind == kLayer8) undo.PushRect8(d.engine.GetBeforeEditImage8(), rect, 0, "Brush");
    if (kind == kLayer1) undo.PushRect1(d.engine.GetBeforeEditImage1(), rect, 0, "Brush");
    d.engine.OnLayerRectChanged(&layer, rect.x, rect.y, rect.width, rect.height);
    const uint64_t after = PyramidsAndScreen(layer);
    ASSERT_NE(before, after);
    for (const int direction : {0, 1, 0}) {
      undo.UndoRedo(direction, d.engine, nullptr);
      const uint64_t got = PyramidsAndScreen(layer);
      EXPECT_EQ(got, direction == 0 ? before : after)
          << "kind " << kind << " direction " << direction;
      layer.RefreshAll();
      EXPECT_EQ(got, PyramidsAndScreen(layer)) << "kind " << kind << " direction " << direction;
    }
  }
}

// Small strokes over a page of noise, each recorded over the whole page as
// a brush records its before-edit copy, undone and redone in a random
// walk: at every turn the layer is as it was after that many strokes, at
// each depth, on one thread and on three. A redo keeps little more than the
// cells its stroke changed (the rest refer to the step's undo), and the
// first undo without the memory for that is refused whole.
TEST(CMangaUndo, ARedoKeepsOnlyTheCellsItsStepChanged) {
  using testing_doc::StateOf;
  const NRECT page(0, 0, 640, 512);  // 5 x 4 cells
  for (const int kind : {kLayer32, kLayer8, kLayer1})
    for (const int threads : {1, 3}) {
      SetThreadCap(threads);
      SCOPED_TRACE(testing::Message() << "kind " << kind << " threads " << threads);
      History h;
      CMangaEngine& e = h.d.engine;
      ASSERT_TRUE(e.NewCanvas(page.width, page.height, kind));
      CMangaLayer& layer = *e.GetLayer(0);
      if (kind == kLayer32) Noise32(layer.GetTile32(), 31);
      if (kind == kLayer8) Noise8(layer.GetTile8(), 32);
      if (kind == kLayer1) Noise1(layer.GetTile1(), 33);
      std::vector<std::string> states{StateOf(e)};
      for (int k = 0; k < 3; ++k) {
        const int x = 140 + 128 * k, y = 10 + 128 * k;  // inside cell (1 + k, k)
        if (kind == kLayer32) {
          h.undo.PushRect32(layer.GetTile32(), page, 0, "Brush");
          FillRect(layer.GetTile32(), x, y, 40, 30, 0xFFD02020u + uint32_t(k));
        } else if (kind == kLayer8) {
          h.undo.PushRect8(layer.GetTile8(), page, 0, "Brush");
          FillRect(layer.GetTile8(), x, y, 40, 30, uint8_t(200 + k));
        } else {
          h.undo.PushRect1(layer.GetTile1(), page, 0, "Brush");
          FillRectValue(layer.GetTile1(), x, y, 40, 30, k % 2);
        }
        states.push_back(StateOf(e));
      }
      const std::vector<std::string> shown = Shown(h.undo);
      int refused = 0;
      for (int64_t allowed = 0;; ++allowed) {
        try {
          CImageAllocationLimit limit(allowed, true);
          h.Undo();
          break;
        } catch (const std::bad_alloc&) {
          ++refused;
          ASSERT_EQ(StateOf(e), states[3]) << allowed;
          ASSERT_EQ(Shown(h.undo), shown) << allowed;
        }
      }
      EXPECT_GE(refused, 1);
      ASSERT_EQ(StateOf(e), states[2]);
      int at = 2;
      std::mt19937 rng(uint32_t(kind * 10 + threads));
      for (int turn = 0; turn < 30; ++turn) {
        if (at == 3 || (at > 0 && rng() % 2)) {
          const int64_t undoSize = h.undo.PeekUndo()->GetSize();
          h.Undo();
          --at;
          EXPECT_LT(h.undo.PeekRedo()->GetSize() * 4, undoSize) << turn;
        } else {
          h.Redo();
          ++at;
        }
        ASSERT_EQ(StateOf(e), states[size_t(at)]) << turn;
      }
    }
  SetThreadCap(0);
}

void NoiseOf(CImageTile32& t, uint32_t seed) { Noise32(t, seed); }
void NoiseOf(CImageTile8& t, uint32_t seed) { Noise8(t, seed); }
void NoiseOf(CImageTile1& t, uint32_t seed) { Noise1(t, seed); }
const CTilePacker32* PackerOf(const TUndoData& e, const CImageTile32&) { return e.packer32.get(); }
const CTilePacker8* PackerOf(const TUndoData& e, const CImageTile8&) { return e.packer8.get(); }
const CTilePacker1* PackerOf(const TUndoData& e, const CImageTile1&) { return e.packer1.get(); }
void PaintRect(CImageTile32& t, const NRECT& r, uint32_t v) {
  FillRect(t, r.x, r.y, r.width, r.height, v | 0xFF000000u);
}
void PaintRect(CImageTile8& t, const NRECT& r, uint32_t v) {
  FillRect(t, r.x, r.y, r.width, r.height, uint8_t(v >> 24));
}
void PaintRect(CImageTile1& t, const NRECT& r, uint32_t v) {
  FillRectValue(t, r.x, r.y, r.width, r.height, int(v >> 31));
}

// Strokes of a few dabs over a page of noise at each depth (some cells
// left without tiles), each recorded over its rect as a brush records it,
// undone and redone in a random walk with more strokes between, on two
// histories: one whose undos keep their redo unpacked (packed only when the
// memory cap's trim counts it), one that packs each at once. After every
// turn both pages are alike, and each redo packed holds the bytes of the
// layer as its undo found it, packed against the step's snapshot (what a
// redo packed as the undo began holds); at the end both histories hold as
// much.
TEST(CMangaUndo, ARedoKeptUnpackedPutsBackWhatAPackedOneDoes) {
  using testing_doc::StateOf;
  for (const int kind : {kLayer32, kLayer8, kLayer1}) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    Doc a, b;
    CMangaUndo kept, packed;
    for (Doc* d : {&a, &b}) {
      ASSERT_TRUE(d->engine.NewCanvas(900, 700, kind));
      VisitLayerTiles(*d->engine.GetLayer(0), [](auto& tiles) {
        NoiseOf(tiles, 41);
        tiles.FreeTile(1, 1);
        tiles.FreeTile(5, 3);
      });
    }
    std::mt19937 rng(uint32_t(kind) + 7);
    for (int turn = 0; turn < 80; ++turn) {
      const uint32_t pick = rng() % 10;
      if (pick < 3 || (!kept.CanUndo() && !kept.CanRedo())) {
        const int x = int(rng() % 700), y = int(rng() % 500);
        NRECT rect;
        std::vector<std::pair<NRECT, uint32_t>> dabs;
        for (int k = int(rng() % 4); k >= 0; --k) {
          const int dx = int(rng() % 200), dy = int(rng() % 200);
          const uint32_t value = rng();
          const int w = 1 + int(rng() % 60);
          const int h = 1 + int(rng() % 60);
          dabs.emplace_back(NRECT(x + dx, y + dy, w, h), value);
          rect.Union(dabs.back().first);
        }
        for (const auto& side : {std::pair(&a, &kept), std::pair(&b, &packed)})
          VisitLayerTiles(*side.first->engine.GetLayer(0), [&](auto& tiles) {
            LayerTilesOf<decltype(tiles)>::PushRect(*side.second, tiles, rect, 0, "Brush");
            for (const auto& [r, v] : dabs) PaintRect(tiles, r, v);
          });
      } else if (pick < 7 && kept.CanUndo()) {
        const TUndoData& step = *packed.PeekUndo();
        VisitLayerTiles(*b.engine.GetLayer(0), [&](auto& tiles) {
          std::remove_cvref_t<decltype(tiles)> found;
          found.Assign(tiles);
          kept.UndoRedo(0, a.engine, nullptr);
          packed.UndoRedo(0, b.engine, nullptr);
          packed.PackKeptRedo();
          const auto* redo = PackerOf(*packed.PeekRedo(), tiles);
          ASSERT_NE(redo, nullptr) << turn;
          std::remove_cvref_t<decltype(*redo)> expected(kPackSnappy);
          ASSERT_TRUE(expected.PackAgainst(found, step.rect, *PackerOf(step, tiles)));
          ASSERT_EQ(
              std::vector<uint8_t>(redo->GetData(), redo->GetData() + redo->GetLength()),
              std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetLength()))
              << turn;
        });
      } else if (kept.CanRedo()) {
        kept.UndoRedo(1, a.engine, nullptr);
        packed.UndoRedo(1, b.engine, nullptr);
      }
      ASSERT_EQ(StateOf(a.engine), StateOf(b.engine)) << turn;
      ASSERT_EQ(kept.GetCount(), packed.GetCount()) << turn;
    }
    kept.PackKeptRedo();
    EXPECT_EQ(kept.GetMemoryUsed(), packed.GetMemoryUsed());
  }
}

// Notes the rects an undo or redo paints.
class CPaintedRects : public CUndoView {
 public:
  void UpdateVectorLayers(int32_t) override {}
  void Redraw() override { rendered.emplace_back(-1, -1, -1, -1); }
  void Render(int32_t x, int32_t y, int32_t w, int32_t h) override {
    rendered.emplace_back(x, y, w, h);
  }
  void CenterCanvas() override {}
  std::vector<NRECT> rendered;
};

// Strokes recorded as the brush records them, after the change, from a copy
// of the layer as it was, the step given the layer so that it notes the
// cells it left alone (an undo then passes over them); on a twin page the
// same strokes recorded before the change with nothing noted. As the brush
// does, the tiles a stroke leaves empty are freed after the step (dabs that
// clear a whole cell make some), and a cell holding a tile of nothing that
// the stroke's rect meets loses it; some dabs take a cell's tile away. Undone, redone, redos packed at idle
// time, new steps abandoning undone ones and commands taken back, in a
// random walk: after every turn both layers hold the same tiles byte for
// byte, none where none, both histories the same counts, memory and labels,
// and each undo and redo painted the same rects and asked for the same
// refresh.
TEST(CMangaUndo, AStepNotingTheCellsItLeftAloneUndoesAsOneThatDoesNot) {
  for (const int kind : {kLayer32, kLayer8, kLayer1}) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    Doc a, b;
    CMangaUndo noted, plain;
    CPaintedRects viewA, viewB;
    for (Doc* d : {&a, &b}) {
      ASSERT_TRUE(d->engine.NewCanvas(900, 700, kind));
      VisitLayerTiles(*d->engine.GetLayer(0), [](auto& tiles) {
        NoiseOf(tiles, 43);
        tiles.FreeTile(1, 1);
        tiles.FreeTile(5, 3);
        // A tile of nothing, which the first stroke's rect meets but no dab.
        LayerTilesOf<decltype(tiles)>::ClearRect(tiles, 256, 512, 128, 128);
        ASSERT_TRUE(tiles.HasTile(2, 4));
      });
    }
    const auto stroke = [&](std::mt19937& rng, bool first) {
      NRECT rect;
      std::vector<std::pair<NRECT, uint32_t>> dabs;
      if (first) {
        dabs.emplace_back(NRECT(100, 500, 10, 10), 0x12345678u);
        dabs.emplace_back(NRECT(500, 650, 10, 10), 0x87654321u);
      }
      const int x = int(rng() % 700), y = int(rng() % 500);
      for (int k = first ? -1 : int(rng() % 4); k >= 0; --k) {
        const int dx = int(rng() % 200), dy = int(rng() % 200);
        const uint32_t value = rng();
        // Now and then a dab of nothing over a whole cell, one that takes
        // the cell's tile away, or one of a single colour over the whole
        // cell, which packs as a uniform record that later undos pass over.
        const NRECT cell((x + dx) / 128 * 128, (y + dy) / 128 * 128, 128, 128);
        if (rng() % 4 == 0) {
          const uint32_t whole = rng() % 3;
          dabs.emplace_back(cell, whole == 2 ? value | 2 : whole);
          continue;
        }
        dabs.emplace_back(NRECT(x + dx, y + dy, 1 + int(rng() % 60), 1 + int(rng() % 60)),
                          value | 2);
      }
      for (const auto& dab : dabs) rect.Union(dab.first);
      const auto paint = [&](auto& tiles) {
        using D = LayerTilesOf<decltype(tiles)>;
        for (const auto& [r, v] : dabs) {
          if (v == 0)
            D::ClearRect(tiles, r.x, r.y, r.width, r.height);
          else if (v == 1)
            tiles.FreeTile(r.x / 128, r.y / 128);
          else
            PaintRect(tiles, r, v);
        }
      };
      VisitLayerTiles(*a.engine.GetLayer(0), [&](auto& tiles) {
        using D = LayerTilesOf<decltype(tiles)>;
        std::remove_cvref_t<decltype(tiles)> before;
        before.Assign(tiles);
        paint(tiles);
        D::PushRect(noted, before, rect, 0, "Brush", {}, &tiles);
        D::FreeEmptyTilesInRect(tiles, rect);
      });
      VisitLayerTiles(*b.engine.GetLayer(0), [&](auto& tiles) {
        using D = LayerTilesOf<decltype(tiles)>;
        D::PushRect(plain, tiles, rect, 0, "Brush");
        paint(tiles);
        D::FreeEmptyTilesInRect(tiles, rect);
      });
    };
    const auto same = [&](int turn) {
      VisitLayerTiles(*a.engine.GetLayer(0), [&](const auto& tiles) {
        VisitLayerTiles(*b.engine.GetLayer(0), [&](const auto& other) {
          if constexpr (std::is_same_v<decltype(tiles), decltype(other)>) {
            EXPECT_TRUE(TilesAsTheyLie(tiles) == TilesAsTheyLie(other)) << turn;
          }
        });
      });
      EXPECT_EQ(Shown(noted), Shown(plain)) << turn;
      EXPECT_EQ(noted.GetChangeCounter(), plain.GetChangeCounter()) << turn;
      EXPECT_EQ(noted.GetSaveLevel(), plain.GetSaveLevel()) << turn;
      EXPECT_EQ(noted.GetMemoryUsed(), plain.GetMemoryUsed()) << turn;
      EXPECT_EQ(viewA.rendered, viewB.rendered) << turn;
      return !testing::Test::HasFailure();
    };
    std::mt19937 rng(uint32_t(kind) + 11);
    stroke(rng, true);
    ASSERT_TRUE(same(-1));
    for (int turn = 0; turn < 400; ++turn) {
      const uint32_t pick = rng() % 12;
      if (pick < 4 || (!noted.CanUndo() && !noted.CanRedo())) {
        stroke(rng, false);
      } else if (pick < 7 && noted.CanUndo()) {
        EXPECT_EQ(noted.UndoRedo(0, a.engine, &viewA), plain.UndoRedo(0, b.engine, &viewB));
      } else if (pick < 10 && noted.CanRedo()) {
        EXPECT_EQ(noted.UndoRedo(1, a.engine, &viewA), plain.UndoRedo(1, b.engine, &viewB));
      } else if (pick == 10) {
        noted.PackKeptRedo();
        plain.PackKeptRedo();
      } else {
        const CMangaUndo::TCommandMark markA = noted.BeginCommand();
        const CMangaUndo::TCommandMark markB = plain.BeginCommand();
        stroke(rng, false);
        EXPECT_EQ(noted.TakeBackCommand(markA, a.engine, &viewA),
                  plain.TakeBackCommand(markB, b.engine, &viewB));
      }
      ASSERT_TRUE(same(turn));
    }
    noted.Clear();
    plain.Clear();
    ASSERT_TRUE(same(-2));
  }
}

// Undos in a row, each keeping its redo unpacked with no idle time between:
// the copies kept unpacked count against the memory cap, so past it the
// older ones are packed (only the newest may stay beyond it). Every page is
// a solid colour, which packs to almost nothing; the redos put each back.
TEST(CMangaUndo, RedoCopiesKeptUnpackedStayWithinTheMemoryCap) {
  Doc d;
  ASSERT_TRUE(d.engine.NewCanvas(2048, 2048, kLayer32));  // 256 tiles: 16 MiB
  CImageTile32& tiles = d.engine.GetLayer(0)->GetTile32();
  tiles.FillAll(0xFF000000u);
  CMangaUndo undo;
  const NRECT all(0, 0, 2048, 2048);
  constexpr uint32_t kFills = 8;
  for (uint32_t k = 1; k <= kFills; ++k) {
    undo.PushRect32(tiles, all, 0, "Fill");
    tiles.FillAll(0xFF000000u | k);
  }
  for (uint32_t k = kFills; k >= 1; --k) {
    ASSERT_NE(undo.UndoRedo(0, d.engine, nullptr), 0u) << k;
    ASSERT_EQ(tiles.GetPixel(1000, 1000), 0xFF000000u | (k - 1)) << k;
    EXPECT_LE(undo.GetMemoryUsed() - undo.PeekRedo()->GetSize(), CMangaUndo::kMemoryCap) << k;
  }
  for (uint32_t k = 1; k <= kFills; ++k) {
    ASSERT_NE(undo.UndoRedo(1, d.engine, nullptr), 0u) << k;
    ASSERT_EQ(tiles.GetPixel(2047, 0), 0xFF000000u | k) << k;
  }
}

// An undo or redo refused for want of memory at any count leaves the page
// as it was, the layers' and the selection's pyramids and the selection's
// kind included; with memory it goes through. Layers moved (each kind, laid
// out where they lay, one alone too), a whole mask put back (over a mask,
// and a select-all's) and a whole page put back with a layer more.
TEST(CMangaUndo, ARefusedUndoOrRedoLeavesThePyramidsAsTheyWere) {
  const auto look = [](History& h) {
    CMangaEngine& e = h.d.engine;
    std::string s = testing_doc::StateOf(e);
    // The layers and the selection themselves stay too: a refused step
    // rebuilds nothing from a snapshot (which holds the pixels, not every
    // cache the layers have now).
    for (int32_t i = 0; i < e.GetLayerCount(); ++i)
      s += " pyramid " + std::to_string(PyramidsAndScreen(*e.GetLayer(i))) + " at " +
           std::to_string(reinterpret_cast<uintptr_t>(e.GetLayer(i)));
    CMangaSelect& sel = *e.GetSelection(0);
    s += " selection at " + std::to_string(reinterpret_cast<uintptr_t>(&sel));
    s += " mask " + std::to_string(testing_doc::StorePixels(sel.GetMask())) + " kind " +
         std::to_string(sel.GetShapeKind());
    for (int k = 0; k < kMipLevels; ++k)
      s += " " + std::to_string(testing_doc::StorePixels(*sel.GetMipmap().GetReducedLevel(k)));
    s += " current " + std::to_string(e.GetCurrentLayerIndex());
    for (const std::string& line : Shown(h.undo)) s += " " + line;
    return s;
  };
  const auto shift = [](CMangaEngine& e, int32_t i, int32_t dx, int32_t dy) {
    e.GetLayer(i)->ShiftAndTrim(dx, dy);
    e.OnLayerChanged(e.GetLayer(i));
  };
  const auto selectAll = [](CMangaEngine& e, CMangaUndo& u) {
    CMangaSelect& sel = *e.GetSelection(0);
    CImageTile8& mask = sel.GetMask();
    u.PushSelectionRect(mask, NRECT(0, 0, mask.Width(), mask.Height()), 0, sel.GetShapeKind(),
                        "Select (All)");
    mask.FillAll(255);
    sel.SetShapeKind(CMangaSelect::kShapeAll);
    e.OnSelectAll(&sel);
  };
  const struct {
    const char* name;
    std::function<void(CMangaEngine&, CMangaUndo&)> record;
  } cases[] = {
      {"move layers",
       [&](CMangaEngine& e, CMangaUndo& u) {
         u.PushMoveLayersData(e, {0, 1, 2}, 37, -21, "Move Layers");
         for (int32_t i = 0; i < 3; ++i) shift(e, i, 37, -21);
       }},
      {"move layer",
       [&](CMangaEngine& e, CMangaUndo& u) {
         u.PushMoveLayers(*e.GetLayer(1), 1, -50, 30, "Move Layer");
         shift(e, 1, -50, 30);
       }},
      {"select all", selectAll},
      {"mask over a select-all",
       [&](CMangaEngine& e, CMangaUndo& u) {
         selectAll(e, u);
         CMangaSelect& sel = *e.GetSelection(0);
         u.PushSelectionRect(sel.GetMask(), NRECT(0, 0, 256, 256), 0, sel.GetShapeKind(),
                             "Select (Rect)");
         sel.GetMask().FreeAllTiles();
         FillRect(sel.GetMask(), 20, 30, 100, 90, 255);
         sel.SetShapeKind(CMangaSelect::kShapeRect);
         e.OnSelectionReplaced(&sel, 0, 0, 256, 256);
       }},
      {"whole page",
       [&](CMangaEngine& e, CMangaUndo& u) {
         u.PushDocument(e, "Resize");
         e.ResizeCanvas(300, 200, 0, nullptr);
         testing_doc::InsertLayer(e, kLayer32);
         Noise32(e.GetLayer(3)->GetTile32(), 15);
         e.OnLayerChanged(e.GetLayer(3));
         e.MarkModified();
       }},
      // (One tile a layer: the smaller page would fit where the larger one
      // does not.)
      {"whole page made smaller",
       [&](CMangaEngine& e, CMangaUndo& u) {
         u.PushDocument(e, "Resize");
         e.ResizeCanvas(100, 90, 4, nullptr);
         e.MarkModified();
       }},
  };
  for (const auto& c : cases)
    for (const int direction : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (direction == 0 ? ", undo" : ", redo"));
      History h;
      CMangaEngine& e = h.d.engine;
      NoisyPage(e);
      for (int32_t i = 0; i < 3; ++i) e.OnLayerChanged(e.GetLayer(i));
      CMangaSelect& sel = *e.GetSelection(0);
      sel.SetShapeKind(CMangaSelect::kShapeOther);
      sel.RebuildCaches();
      c.record(e, h.undo);
      if (direction == 1) h.Undo();
      const std::string before = look(h), page = testing_doc::StateOf(e);
      int refused = 0;
      for (int64_t allowed = 0; allowed < 400; ++allowed) {
        try {
          CImageAllocationLimit limit(allowed, true);
          direction == 0 ? h.Undo() : h.Redo();
          break;
        } catch (const std::bad_alloc&) {
          ++refused;
          ASSERT_EQ(look(h), before) << allowed;
        }
      }
      EXPECT_GE(refused, 1);
      EXPECT_NE(testing_doc::StateOf(e), page);
    }
}


}  // namespace
}  // namespace gesk
