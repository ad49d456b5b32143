/*
 * Checks the dialogs as a set, through the global form pointers that CreateDialogForms fills and
 * DestroyDialogForms takes down. One test reads the state the forms start in and has two of them
 * write settings into a local config. Another drives ShowModal through scripted answers, so no
 * user is needed to close a dialog. The last calls the filter dialogs with no document window and
 * without creating the forms.
 */
#include "ui/dialogs/DialogForms.h"

#include <gtest/gtest.h>
#include <QApplication>

#include <vector>

#include "base/ConfigFile.h"
#include "ui/dialogs/DialogSettings.h"
#include "ui/dialogs/DitherWin.h"
#include "ui/dialogs/ExportWin.h"
#include "ui/dialogs/FilterDialogs.h"
#include "ui/dialogs/GridSetWin.h"
#include "ui/dialogs/KomaDivWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/Object3DWin.h"
#include "ui/dialogs/ObjectTextWin.h"
#include "ui/dialogs/PSDOptionWin.h"
#include "ui/dialogs/RasterizeOptionWin.h"
#include "ui/dialogs/ResampleWin.h"
#include "ui/dialogs/ResizeWin.h"
#include "ui/dialogs/RotWin.h"
#include "ui/dialogs/SelectBorderWin.h"
#include "ui/dialogs/SelectExtendWin.h"
#include "ui/dialogs/SelectModeWin.h"
#include "ui/dialogs/SelectRangeWin.h"
#include "ui/dialogs/SleepPSDWin.h"
#include "ui/dialogs/SnapNameWin.h"

namespace gesk {
namespace {

class DialogForms : public ::testing::Test {
 protected:
  DialogForms() { CreateDialogForms(); }
  ~DialogForms() override {
    DestroyDialogForms();
    ClearModalScripts();
  }

  // Members are built before the constructor body and destroyed after the destructor body, so the
  // application exists whenever forms are created or destroyed. QApplication keeps a reference to
  // argc and uses argv, so both are declared ahead of app and outlive it.
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
};

// Built on each call, because the pointers are read only after the fixture has created the forms.
std::vector<TDialogForm*> AllDialogs() {
  return {FormObject3D, FormSleepPSD,        FormSelectRange,  FormGridSet,    FormSnapName,
          FormExport,   FormRasterizeOption, FormKomaDiv,      FormResample,   FormResize2,
          FormRot,      FormSelectExtend,    FormSelectBorder, FormSelectMode, FormDither,
          FormNew,      FormObjectText,      FormPSDOption};
}

TEST_F(DialogForms, ExistHiddenWithTheirControlsAsTheCallersFindThem) {
  for (TDialogForm* form : AllDialogs()) {
    // ASSERT rather than EXPECT: a null form ends the test before the next line dereferences it.
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isVisible()) << form->objectName().toStdString();
  }
  EXPECT_EQ(FormObject3D->objectName(), "FormObject3D");
  EXPECT_EQ(FormKomaDiv->UpDownRow->value(), 2);
  EXPECT_EQ(FormKomaDiv->UpDownColumn->minimum(), 1);
  EXPECT_EQ(FormKomaDiv->ComboBoxFrameMarginUnit->currentText(), "mm");
  EXPECT_EQ(FormExport->TrackBarJpeg->value(), 80);
  EXPECT_EQ(FormSelectBorder->ComboBox->count(), 3);
  EXPECT_TRUE(FormRot->CheckBoxClock->isChecked());
  EXPECT_EQ(FormRasterizeOption->ComboBoxBpp->currentIndex(), 0);
  EXPECT_EQ(FormNew->ComboBoxDpi->currentText(), "600");
  EXPECT_EQ(FormNew->findChild<QLineEdit*>("EditWidth")->text(), "2000");
  // Anchors count row by row in a 3 x 3 grid: 4 % 3 = 1 and 4 / 3 = 1, the centre cell.
  EXPECT_EQ(FormResize2->anchor, 4);

  // Each writes its own section of the settings.
  CConfigFile config;
  SetDialogSettings(&config, "", "");
  FormNew->SaveSettings();
  FormPSDOption->SaveSettings();
  // Detaches the settings before config, a local, goes out of scope.
  SetDialogSettings(nullptr, "", "");
  // Starts at 0, so the 2000 below can only come from the stored key.
  int32_t width = 0;
  EXPECT_TRUE(config.GetNum("NewWindow", "Width", width));
  EXPECT_EQ(width, 2000);
  bool combine = false;
  EXPECT_TRUE(config.GetBool("PSDOptionWindow", "LayerCombine", combine));
}

TEST_F(DialogForms, ModalShowsAnswerAtOnceCancelUnlessScripted) {
  EXPECT_EQ(FormSnapName->ShowModal(), mrCancel);

  // Scripted in one order and shown in the other: an answer is matched by form name, not by its
  // place in a queue.
  ScriptModalOk("FormSnapName", [](QDialog& form) {
    form.findChild<QLineEdit*>("EditName")->setText("Perspective 2");
  });
  ScriptModalOk("FormKomaDiv", [](QDialog&) {});
  EXPECT_EQ(FormKomaDiv->ShowModal(), mrOk);
  EXPECT_EQ(FormSnapName->ShowModal(), mrOk);
  EXPECT_EQ(FormSnapName->EditName->text(), "Perspective 2");
  EXPECT_FALSE(FormSnapName->isVisible());
  // One scripted answer answers one show.
  EXPECT_EQ(FormSnapName->ShowModal(), mrCancel);
  EXPECT_EQ(FormKomaDiv->ShowModal(), mrCancel);

  // The program lets the new-page dialog answer OK with what it holds.
  EXPECT_EQ(FormNew->ShowModal(), mrCancel);
  // Unlike a script, this runs no callback on the form and is switched off explicitly.
  SetModalAnswersOk("FormNew", true);
  EXPECT_EQ(FormNew->ShowModal(), mrOk);
  SetModalAnswersOk("FormNew", false);
  EXPECT_EQ(FormNew->ShowModal(), mrCancel);
}

// A plain TEST, so it needs its own QApplication before any widget can exist.
TEST(FilterDialogs, ReturnAtOnce) {
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  ShowGaussDialog();  // no document window: nothing shows
  ShowLevelsDialog(-1);
  ShowUniDialog();
  for (const QWidget* window : QApplication::topLevelWidgets())
    EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
}

}  // namespace
}  // namespace gesk
