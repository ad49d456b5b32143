#include <gtest/gtest.h>
#include <QAction>

#include "app/HeadlessMainWindow.h"
#include "base/CallLog.h"
#include "ui/dialogs/EnvWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/panels/BrushWin.h"

namespace gesk {
namespace {

class EnvCommand : public HeadlessMainWindow {};

// File > Environment settings: OK stores the names and the panels show them
// at once; the tool is chosen again. Cancel changes nothing and refreshes
// nothing.
TEST_F(EnvCommand, OkRefreshesTheToolAndTheGroupNames) {
  ASSERT_NE(FormBrush, nullptr);
  StandInCalls().Clear();
  ScriptModal(
      "FormEnv", [](QDialog&) { FormEnv->EditBrush[1]->setText("Pens"); }, mrCancel);
  form->FileEnvItemClick();
  EXPECT_EQ(StandInCalls().Count("TFormPalette::RefreshGroupNames"), 0u);
  EXPECT_EQ(StandInCalls().Count("TFormToolbar::SelectTool"), 0u);
  EXPECT_NE(FormBrush->ComboBoxBrush->itemText(1), "Pens");
  StandInCalls().Clear();

  ScriptModalOk("FormEnv", [](QDialog&) {
    FormEnv->EditBrush[1]->setText("Pens");
    FormEnv->EditPalette[2]->setText("Skin");
  });
  form->Item("FileEnvItem")->trigger();
  EXPECT_EQ(form->brushGroupNames[1], "Pens");
  EXPECT_EQ(form->paletteNames[2], "Skin");
  EXPECT_EQ(FormBrush->ComboBoxBrush->itemText(1), "Pens");
  EXPECT_EQ(StandInCalls().Count("TFormPalette::RefreshGroupNames"), 1u);
  EXPECT_EQ(StandInCalls().Count("TFormToolbar::SelectTool"), 1u);
}

}  // namespace
}  // namespace gesk
