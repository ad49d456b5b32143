/*
 * Tests the dialog that edits ten on/off flags and, separately, the about box. ShowTabHideDialog
 * loads the flags into the check boxes, shows the form and copies the ticks back only on OK.
 * Scripts stand in for the user, and position ties each flag to its box, so the order of
 * CheckBoxes matters throughout.
 */
#include "ui/dialogs/TabWin.h"

#include <gtest/gtest.h>

#include "support/QtTestApp.h"
#include "support/SheetShot.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/about.h"

namespace gesk {
namespace {

class TabDialog : public ::testing::Test {
 protected:
  TabDialog() { CreateFormInstance(FormTab); }
  // The form is destroyed here, before the member app_, since widgets must not outlive the Qt
  // application.
  ~TabDialog() override {
    DestroyFormInstance(FormTab);
    ClearModalScripts();
  }
  CQtTestApp app_;
};

TEST_F(TabDialog, OpensWithTheCurrentFlagsAndOkCopiesTheMarksBack) {
  std::array<bool, 10> flags = {true, false, true, false, true, false, true, false, true, false};
  // Filled by the script while the dialog is open, so it records the ticks as loaded, before the
  // two changes.
  std::array<bool, 10> seen{};
  ScriptModalOk("FormTab", [&](QDialog&) {
    SaveSheetShot(*FormTab, "tab_dialog");
    const auto boxes = FormTab->CheckBoxes();
    for (size_t i = 0; i < 10; ++i) seen[i] = boxes[i]->isChecked();
    FormTab->CheckBoxNavi->setChecked(false);
    FormTab->CheckBoxAlign->setChecked(true);
  });
  EXPECT_TRUE(ShowTabHideDialog(flags));
  EXPECT_EQ(seen, (std::array<bool, 10>{true, false, true, false, true, false, true, false, true,
                                        false}));
  // Only the two ends differ from the input: the first flag went off with CheckBoxNavi and the
  // last went on with CheckBoxAlign. The eight between come back untouched.
  EXPECT_EQ(flags, (std::array<bool, 10>{false, false, true, false, true, false, true, false, true,
                                         true}));
}

// All flags start on and the script clears every box, so a single copied tick would show up as
// false.
TEST_F(TabDialog, CancelKeepsEveryFlagWhateverWasTicked) {
  std::array<bool, 10> flags;
  flags.fill(true);
  ScriptModal(
      "FormTab",
      [](QDialog&) {
        for (QCheckBox* box : FormTab->CheckBoxes()) box->setChecked(false);
      },
      mrCancel);
  EXPECT_FALSE(ShowTabHideDialog(flags));
  for (bool flag : flags) EXPECT_TRUE(flag);
}

// Pins the order itself: box i must carry the caption of flag i, or the dialog would switch the
// wrong flag while the copying still worked.
TEST_F(TabDialog, CheckBoxesCarryTheFlagsCaptionsInOrder) {
  const char* captions[10] = {"ナビゲータ",
                              "レイヤー",
                              "オブジェクト/レイヤー情報",
                              "ブラシ",
                              "ブラシコントロール",
                              "カラー",
                              "パレット",
                              "ツール",
                              "ツールオプション",
                              "スナップ"};
  const auto boxes = FormTab->CheckBoxes();
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(boxes[i]->text(), QString::fromUtf8(captions[i]));
  EXPECT_EQ(FormTab->windowTitle(), QString::fromUtf8("Tabキー設定"));
}

// Uses no fixture, so it creates its own application before the form and destroys the form before
// that application goes out of scope.
TEST(AboutBox, ShowsTheLogoAndTheVersionAndAnOkButton) {
  CQtTestApp app;
  CreateFormInstance(AboutBox);
  EXPECT_EQ(AboutBox->windowTitle(), QString::fromUtf8("バージョン情報"));
  EXPECT_EQ(AboutBox->Image1->size(), QSize(300, 200));
  EXPECT_FALSE(AboutBox->Image1->pixmap().isNull());
  EXPECT_TRUE(AboutBox->StatusBar->currentMessage().contains("version"));
  SaveSheetShot(*AboutBox, "about_box");
  EXPECT_EQ(AboutBox->ShowModal(), mrCancel);  // unscripted shows answer at once
  DestroyFormInstance(AboutBox);
}

}  // namespace
}  // namespace gesk
