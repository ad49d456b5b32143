#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/BrushInfo.h"
#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "support/ControllerRig.h"
#include "support/DocumentState.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

// A release belongs to the press: a tool chosen in the middle of a drag
// acts on no release, and a stroke whose layer it can no longer paint ends
// at its release all the same.

namespace gesk {
namespace {

struct ToolRelease : ::testing::Test, THeadlessServices, TControllerRig {
  ToolRelease() : TControllerRig(120, 90) {
    ResetShortcuts();
    doc.Info().SetZoom(1.0);
    doc.Info().SetScroll(0, 0);
    control.GetCurrentBrush()->width = 5;
    headless.tick.Set(1000);
    Attach();
  }
  std::string State() {
    return testing_doc::StateOf(doc.engine) + " steps " +
           std::to_string(undo.GetCount() + undo.GetRedoOffset());
  }
  // A drag from (20, 20) to (80, 60); `change` runs after the third move.
  template <typename F>
  void Drag(F change) {
    ev.MouseMove(&wnd, 0, 20, 20);
    ev.MouseDown(&wnd, 0, 20, 20);
    for (int i = 1; i <= 6; ++i) {
      headless.tick.Advance(30);
      const int32_t x = 20 + 10 * i, y = 20 + 7 * i - (i == 6 ? 2 : 0);
      ev.MouseMove(&wnd, 0, x, y);
      if (i == 3) change();
    }
    ev.MouseUp(&wnd, 0, 80, 60);
  }
};

TEST_F(ToolRelease, AToolChosenDuringADragActsOnNoRelease) {
  // Pressed with the brush or the eraser (their stroke is committed as
  // theirs) or the hand (nothing to commit); chosen in the drag: the tools
  // that act at their release, each against the eyedropper, which does
  // nothing there.
  const int32_t pressed[][2] = {{0, 0}, {0, 3}, {6, 0}};
  const int32_t chosen[][2] = {{6, 2}, {4, 0}, {4, 1},  {4, 3}, {1, 0},
                               {1, 1}, {1, 7}, {10, 0}, {2, 0}};
  for (const auto& p : pressed) {
    std::string inert;
    for (const auto& c : chosen) {
      SCOPED_TRACE(std::to_string(p[0]) + "/" + std::to_string(p[1]) + " then " +
                   std::to_string(c[0]) + "/" + std::to_string(c[1]));
      while (undo.CanUndo()) undo.UndoRedo(0, doc.engine, nullptr);
      ev.Reset(true);
      tools = TToolState();
      tools.kind = p[0];
      tools.SetSubTool(p[1]);
      Drag([&] {
        tools.kind = c[0];
        tools.SetSubTool(c[1]);
      });
      if (inert.empty()) inert = State();
      EXPECT_EQ(State(), inert);
    }
  }
}

TEST_F(ToolRelease, AStrokeItsLayerCannotTakeEndsAtTheRelease) {
  const auto lock = [](CMangaEngine& e) { e.GetCurrentLayer()->GetProperties().locked = 1; };
  const auto hide = [](CMangaEngine& e) { e.GetCurrentLayer()->GetProperties().visible = 0; };
  const auto other = [](CMangaEngine& e) {
    e.GetLayer(0)->GetProperties().locked = 1;
    e.SetCurrentLayer(0);
  };
  // What the stroke painted before its layer was locked or hidden, if
  // anything, is its step; a stroke whose layer is no longer current
  // records nothing.
  const struct {
    const char* name;
    void (*change)(CMangaEngine&);
    int steps;
  } cases[] = {{"locked", lock, 1}, {"hidden", hide, 1}, {"a locked layer chosen", other, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TViewDocument fresh{120, 90, 120, 90};
    CMangaLayer& top = AddCanvasLayer(fresh.engine, kLayer32);
    fresh.Info().SetZoom(1.0);
    fresh.Info().SetScroll(0, 0);
    CMangaUndo steps;
    ev.Attach(&fresh.view, &tools, &steps, &control, &tablet);
    ev.Reset(true);
    tools = TToolState();
    ev.MouseDown(&wnd, 0, 20, 20);
    for (int i = 1; i <= 4; ++i) {
      headless.tick.Advance(30);
      ev.MouseMove(&wnd, 0, 20 + 8 * i, 20);
      if (i == 4) c.change(fresh.engine);
    }
    ev.MouseUp(&wnd, 0, 52, 20);
    EXPECT_FALSE(ev.IsStrokeActive());
    EXPECT_TRUE(control.GetStroke().GetPoints().empty());
    const int recorded = steps.GetCount();
    EXPECT_LE(recorded, c.steps);

    // The next stroke, across the first on the layer made paintable again,
    // is a stroke of its own: its one step takes back only what it painted.
    top.GetProperties().locked = 0;
    top.GetProperties().visible = 1;
    fresh.engine.SetCurrentLayer(fresh.engine.GetLayerCount() - 1);
    const std::string before = testing_doc::StateOf(fresh.engine);
    ev.MouseDown(&wnd, 0, 36, 6);
    for (int i = 1; i <= 4; ++i) {
      headless.tick.Advance(30);
      ev.MouseMove(&wnd, 0, 36, 6 + 8 * i);
    }
    ev.MouseUp(&wnd, 0, 36, 38);
    EXPECT_FALSE(ev.IsStrokeActive());
    ASSERT_EQ(steps.GetCount(), recorded + 1);
    EXPECT_NE(testing_doc::StateOf(fresh.engine), before);
    steps.UndoRedo(0, fresh.engine, nullptr);
    EXPECT_EQ(testing_doc::StateOf(fresh.engine), before);
    ev.Attach(&doc.view, &tools, &undo, &control, &tablet);
  }
}

}  // namespace
}  // namespace gesk
