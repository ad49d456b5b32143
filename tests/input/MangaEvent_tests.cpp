/*
 * Drives a CMangaEvent with simulated keys, clock ticks and pointer positions, then checks the
 * temporary tool, the returned refresh flags and the resulting view, layer or snap guide state.
 * The Controller fixture wires the event object to a small document on a headless platform, and
 * its Down and Up helpers feed most of the key input. Tests that loop over cases reuse one
 * fixture, so every pass sets its own starting state and releases its keys before the next.
 * GoogleTest builds a new fixture for each test, but the shortcut table is global and has to be
 * reset.
 */
#include "input/MangaEvent.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "input/Shortcuts.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/ControllerAccess.h"
#include "support/ViewDocument.h"

namespace gesk {
namespace {

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// A controller on a 400 x 300 document in a 200 x 150 view. Keys go down and
// up both in the live key table and through the controller, as the program
// delivers them.
struct Controller : ::testing::Test {
  // Declaration order matters: scope takes its services from headless, so headless must be built
  // first and destroyed last.
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TViewDocument doc{400, 300, 200, 150};
  TToolState tools;
  CMangaControl control;
  CMangaEvent ev;

  Controller() {
    // UndoAndRedoKeysRunTheHistory writes to the global shortcut table, and without this reset its
    // bindings would carry over to later tests in the same process.
    ResetShortcuts();
    // The third argument is the undo history. It stays null here, and the undo test attaches again
    // with a real one.
    ev.Attach(&doc.view, &tools, nullptr, &control, nullptr);
  }
  TRefreshFlags Down(int key) {
    headless.keys.SetKeyDown(key, true);
    return ev.KeyDown(nullptr, key);
  }
  TRefreshFlags Up(int key) {
    headless.keys.SetKeyDown(key, false);
    return ev.KeyUp(nullptr, key);
  }
  // The view keeps its angle in radians, so the degrees returned here carry rounding error and are
  // compared with a tolerance.
  double Angle() const { return Degrees(doc.view.GetViewInfo().GetAngle()); }
};

TEST_F(Controller, StartsIdle) {
  CMangaEvent fresh;
  EXPECT_FALSE(fresh.IsMouseDown());
  EXPECT_FALSE(fresh.IsStrokeActive());
  EXPECT_EQ(fresh.GetTempTool(), 0);
  EXPECT_TRUE(fresh.NoKeyHeld());
  EXPECT_TRUE(fresh.GetPositionText().empty());
  EXPECT_TRUE(fresh.GetPoints().empty());
  EXPECT_DOUBLE_EQ(fresh.GetStrokeDrag().MinSampleDistance(), 3.5);
  EXPECT_EQ(fresh.OnTimer(nullptr), 0u);
  fresh.Reset(true);  // before Attach: no tool state to touch
  EXPECT_EQ(fresh.GetControl(), nullptr);
}

// The tool depends on the whole set of held keys: Space alone gives 1, adding Ctrl gives 6, and
// adding Alt as well gives 7. Two rows also need context: Alt gives 9 instead of 8 with sub tool
// 2, and Shift gives 10 only when the brush cursor has a size.
TEST_F(Controller, HeldKeysChooseTheTemporaryTool) {
  const struct {
    std::vector<int> keys;
    bool stamp;
    bool brushCursor;
    int32_t tool;
  } cases[] = {
      {{VK_SPACE}, false, false, 1},
      {{VK_SPACE, VK_CONTROL}, false, false, 6},
      {{VK_SPACE, VK_CONTROL, VK_MENU}, false, false, 7},
      {{'A'}, false, false, 11},
      {{VK_MENU, VK_CONTROL}, false, false, 3},
      {{VK_NONCONVERT}, false, false, 2},
      {{VK_SPACE, VK_SHIFT}, false, false, 2},
      {{VK_SPACE, VK_MENU}, false, false, 2},
      {{VK_MENU}, false, false, 8},
      {{VK_MENU}, true, false, 9},
      {{VK_SHIFT}, false, false, 0},
      {{VK_SHIFT}, false, true, 10},
      {{VK_SHIFT, 'A'}, false, true, 0},
      {{'Z'}, false, false, 0},
  };
  for (const auto& c : cases) {
    tools.kind = TToolState::kBrushKind;
    tools.SetSubTool(c.stamp ? 2 : 0);
    doc.view.SetBrushCursorSize(c.brushCursor ? 20 : 0);
    for (int key : c.keys) Down(key);
    EXPECT_EQ(ev.GetTempTool(), c.tool) << c.keys.size() << " keys, first " << c.keys[0];
    // Keys come up in the order they went down, so a modifier can briefly be held alone. Only the
    // state after the last release is checked.
    for (int key : c.keys) Up(key);
    EXPECT_EQ(ev.GetTempTool(), 0);
    EXPECT_TRUE(ev.NoKeyHeld());
  }
}

TEST_F(Controller, CtrlOverSpaceSwitchesBetweenHandAndZoom) {
  EXPECT_EQ(Down(VK_SPACE), 0u);
  EXPECT_EQ(ev.GetTempTool(), 1);
  EXPECT_TRUE(TControllerTestAccess::Get<CHandDrag>(ev).IsScrollKeyHeld());
  EXPECT_TRUE(ev.IsFastViewShown());
  Down(VK_CONTROL);
  EXPECT_EQ(ev.GetTempTool(), 6);
  EXPECT_FALSE(TControllerTestAccess::Get<CHandDrag>(ev).IsScrollKeyHeld());
  // Space is still down, so releasing Ctrl must bring back tool 1 and the hand drag's scroll key
  // without a new Space press.
  Up(VK_CONTROL);
  EXPECT_EQ(ev.GetTempTool(), 1);
  EXPECT_TRUE(TControllerTestAccess::Get<CHandDrag>(ev).IsScrollKeyHeld());
  Up(VK_SPACE);
  EXPECT_FALSE(ev.IsFastViewShown());
}

// The canvas and the main window's key routing may both deliver a press: the
// command runs once. A release the history never saw pressed does nothing.
TEST_F(Controller, RepeatedPressRunsOnceAndStrayReleaseDoesNothing) {
  const double before = doc.Info().GetScale();
  EXPECT_EQ(Down(VK_PRIOR), kZoomRefresh);
  const double zoomed = doc.Info().GetScale();
  EXPECT_GT(zoomed, before);
  // Calls the controller directly because the live table already has the key down. The second
  // delivery must return 0 and leave the scale exactly as it was.
  EXPECT_EQ(ev.KeyDown(nullptr, VK_PRIOR), 0u);
  EXPECT_EQ(doc.Info().GetScale(), zoomed);
  Up(VK_PRIOR);

  Down(VK_SPACE);
  // Marks the key in the live table only, so the release below has no matching press in the
  // controller. Space stays held and keeps tool 1.
  headless.keys.SetKeyDown(VK_NONCONVERT, true);
  EXPECT_EQ(ev.KeyUp(nullptr, VK_NONCONVERT), 0u);
  EXPECT_EQ(ev.GetTempTool(), 1);
  EXPECT_FALSE(ev.NoKeyHeld());
}

// The two hold times lie on either side of the tap limit: after 150 ticks the release turns the
// view from 45 degrees to 0, after 250 it leaves the angle alone. A hold of exactly 200 is not
// covered.
TEST_F(Controller, QuickNonconvertTapTurnsTheViewUpright) {
  for (const uint32_t held : {150u, 250u}) {
    doc.view.SetRotation(nullptr, Radians(45), true);
    Down(VK_NONCONVERT);
    EXPECT_EQ(ev.GetTempTool(), 2);
    headless.tick.Advance(held);
    const TRefreshFlags flags = Up(VK_NONCONVERT);
    EXPECT_EQ(ev.GetTempTool(), 0);
    if (held < 200) {
      EXPECT_EQ(flags, RF_NAVI);
      EXPECT_NEAR(Angle(), 0, 1e-9);
    } else {
      EXPECT_EQ(flags, 0u);
      EXPECT_NEAR(Angle(), 45, 1e-9);
    }
  }
}

// Direction 1 goes to the multiple below and 0 to the one above, and mirroring swaps them. An
// angle already on a multiple moves a whole step, so 45 goes to 0 or 90. Results wrap into one
// turn: 0 down by 90 is 270, and 350 up by 15 is 0, not 360. 44.6 goes to 90, so an angle that
// close to 45 counts as being on it.
TEST_F(Controller, RotateViewByStepGoesToTheNextMultiple) {
  const struct {
    double from;
    bool mirrored;
    int direction;
    int step;
    double to;
  } cases[] = {
      {30, false, 1, 45, 0},  {30, false, 0, 45, 45}, {45, false, 1, 45, 0},
      {45, false, 0, 45, 90}, {30, true, 1, 45, 45},  {30, true, 0, 45, 0},
      {0, false, 1, 90, 270}, {350, false, 0, 15, 0}, {44.6, false, 0, 45, 90},
  };
  for (const auto& c : cases) {
    // FlipMirror toggles and the state lasts between rows, so flip only on a difference. The
    // rotation is set afterwards, so the row starts from its own angle whatever the flip did.
    if (doc.Info().IsMirrored() != c.mirrored) doc.Info().FlipMirror();
    doc.view.SetRotation(nullptr, Radians(c.from), true);
    EXPECT_EQ(ev.RotateViewByStep(nullptr, c.direction, c.step), RF_NAVI);
    EXPECT_NEAR(Angle(), c.to, 1e-9) << c.from << " dir " << c.direction;
  }
}

// A rotation step below 3 degrees makes the fine step 0, which would divide
// by zero: the view keeps its angle.
TEST_F(Controller, RotationStepBelowOneChangesNothing) {
  doc.view.SetRotation(nullptr, Radians(30), true);
  EXPECT_EQ(ev.RotateViewByStep(nullptr, 1, 0), 0u);
  EXPECT_NEAR(Angle(), 30, 1e-9);
  doc.system.SetRotateStep(2);
  Down(VK_SHIFT);
  EXPECT_EQ(Down(VK_RIGHT), 0u);
  EXPECT_NEAR(Angle(), 30, 1e-9);
  Up(VK_RIGHT);
  Up(VK_SHIFT);
  EXPECT_EQ(Down(VK_RIGHT), RF_NAVI);  // the 2-degree step itself still turns
  // 30 is already a multiple of 2, so Right takes a whole step down to 28.
  EXPECT_NEAR(Angle(), 28, 1e-9);
}

TEST_F(Controller, ViewKeysRotateMirrorAndReset) {
  doc.system.SetRotateStep(90);
  EXPECT_EQ(Down(VK_LEFT), RF_NAVI);  // next multiple above: 90
  Up(VK_LEFT);
  EXPECT_NEAR(Angle(), 90, 1e-9);
  EXPECT_EQ(Down(VK_DOWN), RF_NAVI);
  Up(VK_DOWN);
  EXPECT_TRUE(doc.Info().IsMirrored());
  // The view is both turned and mirrored at this point, so one press of Up has to undo both.
  EXPECT_EQ(Down(VK_UP), RF_NAVI);
  Up(VK_UP);
  EXPECT_FALSE(doc.Info().IsMirrored());
  EXPECT_NEAR(Angle(), 0, 1e-9);
}

TEST_F(Controller, EscapeEndsASnapGuideEdit) {
  CMangaAlign& align = doc.align;
  // Two saved points against one current point: a size of 2 after Escape shows that the saved
  // curve replaced the edited one.
  align.curveSaved = {{1, 2}, {3, 4}};
  align.curvePoints = {{9, 9}};
  align.ellipseShape = 1;
  EXPECT_EQ(Down(VK_ESCAPE), 0u);  // nothing being edited
  // Without this release the next Escape would count as a repeated press and return 0.
  Up(VK_ESCAPE);
  align.editing = 1;
  EXPECT_EQ(Down(VK_ESCAPE), RF_SNAP);
  EXPECT_EQ(align.editing, 0);
  EXPECT_EQ(align.curvePoints.size(), 2u);
  EXPECT_EQ(align.ellipseMade, 1);
}

TEST_F(Controller, UndoAndRedoKeysRunTheHistory) {
  CMangaLayer& layer = AddCanvasLayer(doc.engine, kLayer32);
  const uint8_t alpha = layer.GetAlpha();
  CMangaUndo history;
  ev.Attach(&doc.view, &tools, &history, &control, nullptr);
  GetShortcutTable().vkeys[kShortcutUndo] = 'Z';
  GetShortcutTable().vkeys[kShortcutRedo] = 'Y';
  // The properties are pushed before the change, so undo has the old alpha to restore. Redo must
  // then bring back the halved value, for example 127 from 255.
  history.PushLayerProperty(doc.engine.GetLayerCount() - 1, layer.GetProperties(), "Property");
  layer.GetProperties().alpha = uint8_t(alpha / 2);
  EXPECT_NE(Down('Z'), 0u);
  Up('Z');
  EXPECT_EQ(layer.GetAlpha(), alpha);
  EXPECT_NE(Down('Y'), 0u);
  Up('Y');
  EXPECT_EQ(layer.GetAlpha(), alpha / 2);
}

// The refresh flags come back even when the scale cannot move. A request for half the smallest
// table entry is clamped to that entry.
TEST_F(Controller, ZoomReportsEvenAtTheTableEnds) {
  const std::vector<double>& table = doc.view.GetZoomTable();
  ev.SetZoom(nullptr, table.back());
  EXPECT_EQ(ev.ZoomIn(nullptr), 0x200014u);
  EXPECT_EQ(ev.ZoomInAtMouse(nullptr), 0x200014u);
  EXPECT_EQ(doc.Info().GetScale(), table.back());
  EXPECT_EQ(ev.SetZoom(nullptr, table.front() / 2), 0x200014u);
  EXPECT_EQ(doc.Info().GetScale(), table.front());
  EXPECT_EQ(ev.ZoomOut(nullptr), 0x200014u);
  EXPECT_EQ(ev.ZoomOutAtMouse(nullptr), 0x200014u);
  EXPECT_EQ(doc.Info().GetScale(), table.front());
}

TEST_F(Controller, ResetKeepsOrForgetsHeldKeys) {
  Down(VK_SPACE);
  ev.Reset(false);
  EXPECT_EQ(ev.GetTempTool(), 1);
  EXPECT_FALSE(ev.NoKeyHeld());
  // Space is still down in the live table, so this shows that Reset(true) clears the controller's
  // own record of presses.
  ev.Reset(true);
  EXPECT_EQ(ev.GetTempTool(), 0);
  EXPECT_TRUE(ev.NoKeyHeld());
}

TEST_F(Controller, FocusLossForgetsKeysOfEveryController) {
  CMangaEvent other;
  Down(VK_SPACE);
  // Only this object gets the Alt press. Space is down in the live table too, yet the tool is 8
  // and not the 2 of Space with Alt, so the choice follows the presses each controller received.
  // It was never attached, and ResetKeysOfAll must reach it all the same.
  other.KeyDown(nullptr, VK_MENU);
  EXPECT_EQ(other.GetTempTool(), 8);
  headless.keys.ReleaseAll();
  CMangaEvent::ResetKeysOfAll();
  EXPECT_TRUE(ev.NoKeyHeld());
  EXPECT_EQ(ev.GetTempTool(), 0);
  EXPECT_TRUE(other.NoKeyHeld());
  EXPECT_EQ(other.GetTempTool(), 0);
}

// Ctrl alone gives mode 2, Shift alone 1, and both together 0. Modifiers keep the key state plain,
// while a held Z does not.
TEST_F(Controller, SelectionCombineModeAndKeyStateTests) {
  Down(VK_CONTROL);
  EXPECT_EQ(ev.GetSelectionCombineMode(), 2);
  EXPECT_TRUE(ev.IsOnlyCtrlHeld());
  EXPECT_TRUE(ev.IsPlainKeyState());
  Down(VK_SHIFT);
  EXPECT_EQ(ev.GetSelectionCombineMode(), 0);
  EXPECT_TRUE(ev.IsPlainKeyState());
  EXPECT_TRUE(ev.GetKeyState()->ShiftCtrl());
  Up(VK_CONTROL);
  EXPECT_EQ(ev.GetSelectionCombineMode(), 1);
  Down('Z');
  EXPECT_FALSE(ev.IsPlainKeyState());
  Up(VK_SHIFT);
  EXPECT_TRUE(ev.GetKeyState()->OnlyZ());
  // These two keys bypass the controller, so CtrlPlus can only be true by reading the live key
  // table.
  headless.keys.SetKeyDown(VK_CONTROL, true);
  headless.keys.SetKeyDown(VK_ADD, true);
  EXPECT_TRUE(ev.GetKeyState()->CtrlPlus());
  EXPECT_FALSE(ev.GetKeyState()->CtrlMinus());
}

TEST_F(Controller, PointerQueries) {
  // The last two arguments are the position tested against the 400-wide document. The right edge
  // is exclusive: 399.5 is inside and 400 is outside.
  ev.SetPointer(10, 10, 399.5, 0);
  EXPECT_TRUE(ev.IsPointerInCanvas());
  EXPECT_EQ(ev.GetSelectionUnderPointer(), 255);  // no selection: all of it
  ev.SetPointer(10, 10, 400, 0);
  EXPECT_FALSE(ev.IsPointerInCanvas());
  EXPECT_TRUE(ev.NoDragActive());
  EXPECT_EQ(ev.GetDragDeltaX(), 0.0);
}

}  // namespace
}  // namespace gesk
