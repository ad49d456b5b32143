/*
 * Checks the floating panels as a set: how they start, how a palette slot becomes a tool record,
 * how the snap panel settles its edit state, and how clearing cut marks reaches an open document.
 * The fixture builds the panels before each test and destroys them afterwards, and the tests reach
 * them through the global Form pointers. The tool record and the panel host are shared beyond the
 * fixture, so a test that changes them puts them back before it ends.
 */
#include "ui/panels/PanelForms.h"

#include <gtest/gtest.h>
#include <QApplication>

#include <vector>

#include "base/ConfigFile.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "support/FakePanelHost.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/BrushControlWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/ColorWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/ObjectClipboard.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/ToolbarWin.h"

namespace gesk {
namespace {

// Members are constructed before the constructor body runs and destroyed after the destructor
// body, so the QApplication exists for as long as the panels do. Qt widgets need that.
class PanelForms : public ::testing::Test {
 protected:
  PanelForms() { CreatePanelForms(); }
  ~PanelForms() override { DestroyPanelForms(); }

  // QApplication keeps using argc and argv, so they are members declared ahead of app and outlive
  // it.
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
};

std::vector<TPanelForm*> AllPanels() {
  return {FormNavi,  FormLayer,   FormObject,  FormBrush,   FormBrushControl,
          FormColor, FormPalette, FormToolbar, FormControl, FormAlign};
}

TEST_F(PanelForms, StartHiddenAndShowAtTheirDefaultPlace) {
  for (TPanelForm* panel : AllPanels()) {
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()) << panel->objectName().toStdString();
    EXPECT_FALSE(panel->shown);
    EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
  }
  EXPECT_EQ(FormLayer->objectName(), "FormLayer");
  EXPECT_FALSE(FormControl->TimerUpdate->isActive());
  EXPECT_EQ(FormControl->TimerUpdate->interval(), 250);

  FormNavi->SetDefaultPlacement();
  FormLayer->ResetPlacement();
  FormToolbar->PlaceDefault();
  EXPECT_TRUE(FormNavi->shown && FormNavi->isVisible());
  EXPECT_TRUE(FormLayer->shown && FormLayer->isVisible());
  EXPECT_EQ(FormLayer->size(), QSize(230, 280));
  EXPECT_TRUE(FormToolbar->shown && FormToolbar->isVisible());
  EXPECT_FALSE(FormAlign->isVisible());

  // The tool palette keeps its place in its own section.
  CFakePanelHost host;
  // The host is a local, so the pointer is cleared again before it goes out of scope.
  SetPanelHost(&host);
  FormToolbar->SaveSettings();
  SetPanelHost(nullptr);
  int32_t left = -1;
  EXPECT_TRUE(host.config.GetNum("ToolWindow", "Left", left));
  EXPECT_EQ(left, FormToolbar->x());
}

TEST_F(PanelForms, ToolbarSlotsSetTheToolRecord) {
  struct TCase {
    int32_t slot, kind, sub;
  } cases[] = {{0, 0, 0},  {1, 0, 3},  {2, 0, 1},  {3, 0, 2},  {4, 1, 0},  {9, 1, 7},
               {10, 2, 2}, {12, 1, 5}, {13, 2, 0}, {15, 5, 1}, {16, 4, 0}, {21, 4, 5},
               {22, 4, 6}, {23, 4, 7}, {24, 6, 2}, {25, 6, 5}, {26, 6, 0}, {29, 6, 4}};
  CMangaSystem system;
  FormToolbar->SetSystem(&system);
  for (const TCase& c : cases) {
    // Switched on before each row so that a slot other than 22 and 23 has to switch it off. Slot
    // 23, for example, gives kind 4 and sub-tool 7, keeps the quick mask and sets erase to 23 - 22
    // = 1.
    system.SetQuickMask(true);
    FormToolbar->SelectTool(c.slot, false);
    EXPECT_EQ(GetToolState().kind, c.kind) << c.slot;
    EXPECT_EQ(GetToolState().GetSubTool(), c.sub) << c.slot;
    EXPECT_EQ(ToolSlotFromState(GetToolState()), c.slot);
    EXPECT_EQ(system.IsQuickMask(), c.slot == 22 || c.slot == 23) << c.slot;
    if (c.slot == 22 || c.slot == 23) {
      EXPECT_EQ(system.GetQuickMaskErase(), c.slot - 22);
    }
  }

  // The object tool keeps its kind's remembered sub-tool.
  GetToolState().pathTool = 4;
  FormToolbar->SelectTool(11, true);
  EXPECT_EQ(GetToolState().kind, TToolState::kPathKind);
  EXPECT_EQ(GetToolState().pathTool, 4);
  EXPECT_EQ(ToolSlotFromState(GetToolState()), 11);
  EXPECT_EQ(FormToolbar->userTool.kind, TToolState::kPathKind);

  // Slots outside the palette change nothing.
  FormToolbar->SelectTool(30, true);
  FormToolbar->SelectTool(-1, true);
  EXPECT_EQ(ToolSlotFromState(GetToolState()), 11);
  // Choosing the current tool's slot again remembers it as the user's.
  FormToolbar->userTool.kind = TToolState::kViewKind;
  // userTool was just set to another kind, so the path kind found below must come from this call.
  FormToolbar->SelectCurrentTool();
  EXPECT_EQ(ToolSlotFromState(GetToolState()), 11);
  EXPECT_EQ(FormToolbar->userTool.kind, TToolState::kPathKind);
  // The tool record is not owned by the fixture, so a later test could otherwise start with this
  // tool.
  ResetToolState();
}

TEST_F(PanelForms, SnapPanelOwnsTheSnapStateAndEndsEditsThatCannotBe) {
  CMangaAlign& align = FormAlign->GetAlign();
  align.SetSnapMode(CMangaAlign::kSnapAxis);
  // The refresh drops this flag in axis mode. In curve mode it turns editing on by itself while
  // there is one point, and leaves it at 0 once there are two.
  align.editing = 1;
  FormAlign->RefreshPanel();
  EXPECT_EQ(align.editing, 0);

  align.SetSnapMode(CMangaAlign::kSnapCurve);
  align.curvePoints = {{1, 1}};
  FormAlign->RefreshPanel();
  EXPECT_EQ(align.editing, 1);

  align.curvePoints.push_back({5, 5});
  align.editing = 0;
  FormAlign->RefreshPanel();
  EXPECT_EQ(align.editing, 0);
}

TEST_F(PanelForms, MarkCutObjectsClearsTheMarksAndRedrawsTheObjectPanel) {
  CMangaSystem system;
  CMangaEngine engine(&FormAlign->GetAlign(), &system);
  engine.NewCanvas(8, 8, kLayer32);
  CMangaLayer* layer = engine.GetLayers().Add();
  layer->SetDocument(&engine);
  layer->SetKind(kLayerVector);
  engine.InsertVectorObject(layer, 0)->SetCutMark(true);
  // Reports the engine as the document of an open window, which is how MarkCutObjects gets to the
  // marked object.
  struct Host : CFakePanelHost {
    CMangaEngine* engine = nullptr;
    std::vector<TObjectClipWindow> DocumentWindows() override { return {{1, engine, nullptr}}; }
  } host;
  host.engine = &engine;
  SetPanelHost(&host);
  FormObject->show();
  // A made-up title that a refresh overwrites, which is how the test sees that the panel was
  // redrawn.
  FormObject->setWindowTitle("stale");

  EXPECT_FALSE(CanPasteObjects());
  MarkCutObjects();
  SetPanelHost(nullptr);
  EXPECT_FALSE(engine.GetVectorObjectAt(1, 0)->GetCutMark());
  EXPECT_NE(FormObject->windowTitle(), "stale");
}

}  // namespace
}  // namespace gesk
