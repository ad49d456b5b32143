// The toolbar's slot table written out once more and compared with
// TFormToolbar::SelectTool for every slot, from random earlier tool records.

#include <gtest/gtest.h>
#include <QApplication>

#include <random>

#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "ui/panels/ToolbarWin.h"

namespace gesk {
namespace {

// Slot: tool kind and sub-tool; -1 keeps the kind's remembered sub-tool.
const int kTable[30][2] = {
    {0, 0}, {0, 3},  {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 7},
    {2, 2}, {3, -1}, {1, 5}, {2, 0}, {5, 0}, {5, 1}, {4, 0}, {4, 1}, {4, 2}, {4, 3},
    {4, 4}, {4, 5},  {4, 6}, {4, 7}, {6, 2}, {6, 5}, {6, 0}, {6, 1}, {6, 3}, {6, 4},
};

// Returns a pointer into t, so callers both read and overwrite the remembered sub-tool through it.
// The array order has to match the kind numbers in kTable, and kind must be 0 to 6 because nothing
// checks it.
int32_t* Remembered(TToolState& t, int kind) {
  int32_t* fields[7] = {&t.brushTool,  &t.shapeTool,     &t.materialTool, &t.pathTool,
                        &t.selectTool, &t.transformTool, &t.viewTool};
  return fields[kind];
}

TEST(ToolbarReference, EverySlotSetsItsKindAndOnlyThatKindsSubTool) {
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  // Qt needs the application object before any widget, and it holds argc by reference, so both
  // must be declared ahead of the toolbar.
  QApplication app(argc, argv);
  TFormToolbar toolbar;
  CMangaSystem system;
  toolbar.SetSystem(&system);
  std::mt19937 rng(30);
  // Slots run from -2 to 31, so both ends go past the 30 table rows and test that such a slot
  // changes nothing.
  std::uniform_int_distribution<int> kind(0, 6), sub(0, 7), slotD(-2, 31), coin(0, 1);
  for (int i = 0; i < 3000; ++i) {
    TToolState before;
    before.kind = kind(rng);
    for (int k = 0; k < 7; ++k) *Remembered(before, k) = sub(rng);
    GetToolState() = before;
    const bool quickMask = coin(rng), remember = coin(rng);
    system.SetQuickMask(quickMask);
    TToolState userBefore;
    userBefore.kind = kind(rng);
    toolbar.userTool = userBefore;
    const int slot = slotD(rng);

    toolbar.SelectTool(slot, remember);

    // Starting from the earlier record makes every untouched field an expectation too: slot 11
    // sets kind 3 but must leave pathTool as it was.
    TToolState want = before;
    bool wantQuickMask = quickMask;
    if (slot >= 0 && slot < 30) {
      want.kind = kTable[slot][0];
      if (kTable[slot][1] >= 0) *Remembered(want, want.kind) = kTable[slot][1];
      // A valid slot other than 22 and 23 must switch the quick mask off; an invalid one leaves it
      // alone.
      wantQuickMask = slot == 22 || slot == 23;
    }
    const TToolState& got = GetToolState();
    ASSERT_EQ(got.kind, want.kind) << "slot " << slot;
    for (int k = 0; k < 7; ++k)
      ASSERT_EQ(*Remembered(GetToolState(), k), *Remembered(want, k)) << "slot " << slot;
    ASSERT_EQ(system.IsQuickMask(), wantQuickMask) << "slot " << slot;
    if (slot == 22 || slot == 23) {
      ASSERT_EQ(system.GetQuickMaskErase(), slot - 22);
    }
    const bool chosen = slot >= 0 && slot < 30 && remember;
    ASSERT_EQ(toolbar.userTool.kind, chosen ? want.kind : userBefore.kind) << "slot " << slot;
    // The reverse lookup must lead back to the same slot, which works because no two rows describe
    // the same state.
    if (slot >= 0 && slot < 30) {
      ASSERT_EQ(ToolSlotFromState(got), slot);
    }
  }
  // The tool record is shared by the whole process, so the last random one must not leak into
  // later tests.
  ResetToolState();
}

}  // namespace
}  // namespace gesk
