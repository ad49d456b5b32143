#include <gtest/gtest.h>
#include <QAction>

#include "app/HeadlessMainWindow.h"
#include "document/ToolState.h"
#include "ui/dialogs/EnvWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/ToolbarWin.h"

namespace gesk {
namespace {

class EnvCommand : public HeadlessMainWindow {};

// File > Environment settings: OK stores the names and the panels show them
// at once; the tool is chosen again from the tool palette. Cancel changes
// nothing and refreshes nothing.
TEST_F(EnvCommand, OkRefreshesTheToolAndTheGroupNames) {
  ASSERT_NE(FormBrush, nullptr);
  ASSERT_NE(FormPalette, nullptr);
  ASSERT_NE(FormToolbar, nullptr);
  // Choosing the tool again makes it the user's: another one noted before
  // shows whether it happened.
  const int32_t tool = GetToolState().kind;
  const int32_t other =
      tool == TToolState::kViewKind ? TToolState::kShapeKind : TToolState::kViewKind;
  FormToolbar->userTool.kind = other;
  ScriptModal(
      "FormEnv",
      [](QDialog&) {
        FormEnv->EditBrush[1]->setText("Pens");
        FormEnv->EditPalette[2]->setText("Skin");
      },
      mrCancel);
  form->FileEnvItemClick();
  EXPECT_EQ(FormToolbar->userTool.kind, other);
  EXPECT_NE(FormBrush->ComboBoxBrush->itemText(1), "Pens");
  EXPECT_NE(FormPalette->ComboBox->itemText(2), "Skin");

  ScriptModalOk("FormEnv", [](QDialog&) {
    FormEnv->EditBrush[1]->setText("Pens");
    FormEnv->EditPalette[2]->setText("Skin");
  });
  form->Item("FileEnvItem")->trigger();
  EXPECT_EQ(form->brushGroupNames[1], "Pens");
  EXPECT_EQ(form->paletteNames[2], "Skin");
  EXPECT_EQ(FormBrush->ComboBoxBrush->itemText(1), "Pens");
  EXPECT_EQ(FormPalette->ComboBox->itemText(2), "Skin");
  EXPECT_EQ(FormToolbar->userTool.kind, tool);
}

}  // namespace
}  // namespace gesk
