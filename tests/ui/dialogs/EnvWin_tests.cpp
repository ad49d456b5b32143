/*
 * Drives the environment dialog through its global form FormEnv, either by loading settings and
 * calling its handlers, or by running ShowEnvDialog with a scripted OK or Cancel. Values set from
 * code are followed by the matching handler call, which brings the controls and the table up to
 * date. Key choices go straight into the program-wide shortcut table, so the fixture resets that
 * table before and after each test.
 */
#include "ui/dialogs/EnvWin.h"

#include <gtest/gtest.h>

#include "input/Shortcuts.h"
#include "support/QtTestApp.h"
#include "support/SheetShot.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {
namespace {

class EnvDialog : public ::testing::Test {
 protected:
  EnvDialog() {
    ResetShortcuts();
    CreateFormInstance(FormEnv);
  }
  ~EnvDialog() override {
    DestroyFormInstance(FormEnv);
    ClearModalScripts();
    ResetShortcuts();
  }
  CQtTestApp app;
};

TEST_F(EnvDialog, ASlashInTheThumbnailFolderDisablesOkUntilTheFolderBoxIsCleared) {
  TEnvSettings s;
  s.thumbSave = true;
  FormEnv->Load(s, false);
  EXPECT_TRUE(FormEnv->BitBtnOk->isEnabled());
  FormEnv->EditFolderThumb->setText("a/b");
  FormEnv->UpdateControls();
  EXPECT_FALSE(FormEnv->BitBtnOk->isEnabled());
  EXPECT_EQ(FormEnv->StatusBar->currentMessage(), "Bad Folder Name");
  FormEnv->CheckBoxThumbFolder->setChecked(false);
  FormEnv->CheckBoxThumbFolderClick();
  EXPECT_TRUE(FormEnv->BitBtnOk->isEnabled());
}

TEST_F(EnvDialog, TwoCommandsOnOneKeyConflictUntilShiftAndCancelRestoresEveryKey) {
  TShortcutTable before;
  CopyShortcutsTo(before);
  TEnvSettings s;
  FormEnv->Load(s, false);
  ASSERT_TRUE(FormEnv->MemoContend->toPlainText().isEmpty());
  // Give command 1 the key of command 0.
  bool shift0 = false;
  // Index 0 means no key. Command 0 must have one, or there would be nothing to share.
  const int key0 = ShortcutToComboIndex(0, shift0);
  ASSERT_GT(key0, 0);
  FormEnv->ComboBoxAction->setCurrentIndex(1);
  // Loads command 1's own key into the page, so it has to come before the new key is set.
  FormEnv->ComboBoxActionSelect();
  FormEnv->ComboBoxKey->setCurrentIndex(key0);
  FormEnv->CheckBoxShift->setChecked(shift0);
  FormEnv->ApplyKeyChoice();
  EXPECT_FALSE(FormEnv->BitBtnOk->isEnabled());
  EXPECT_EQ(FormEnv->MemoContend->document()->lineCount(), 1);
  FormEnv->PageControl->setCurrentIndex(1);
  SaveSheetShot(*FormEnv, "env_conflict");
  // The same key with and without Shift is two different shortcuts, so flipping it ends the
  // conflict.
  FormEnv->CheckBoxShift->setChecked(!shift0);
  FormEnv->ApplyKeyChoice();
  EXPECT_TRUE(FormEnv->BitBtnOk->isEnabled());
  EXPECT_TRUE(FormEnv->MemoContend->toPlainText().isEmpty());
  // Cancel puts the table back.
  ScriptModal(
      "FormEnv",
      [](QDialog&) {
        FormEnv->ComboBoxAction->setCurrentIndex(2);
        FormEnv->ComboBoxKey->setCurrentIndex(0);
        FormEnv->ApplyKeyChoice();
      },
      mrCancel);
  // The choices above already changed the live table, so it is put back before the dialog opens
  // and notes what Cancel must restore.
  CopyShortcutsFrom(before);
  EXPECT_FALSE(ShowEnvDialog(s, false));
  TShortcutTable after;
  CopyShortcutsTo(after);
  for (int id = 0; id < 53; ++id) {
    bool a = false, b = false;
    // ShortcutToComboIndex reads only the live table, so each copy is loaded in turn before it is
    // read.
    CopyShortcutsFrom(before);
    const int was = ShortcutToComboIndex(id, a);
    CopyShortcutsFrom(after);
    EXPECT_EQ(ShortcutToComboIndex(id, b), was) << id;
    EXPECT_EQ(a, b) << id;
  }
}

TEST_F(EnvDialog, LockControlsAreDisabledWithADocumentOpen) {
  TEnvSettings s;
  s.fileLock = true;
  s.fileLockUser = "me";
  FormEnv->Load(s, true);
  EXPECT_FALSE(FormEnv->CheckBoxLock->isEnabled());
  EXPECT_FALSE(FormEnv->EditLockUser->isEnabled());
  EXPECT_TRUE(FormEnv->CheckBoxLock->isChecked());
  FormEnv->Load(s, false);
  EXPECT_TRUE(FormEnv->CheckBoxLock->isEnabled());
}

TEST_F(EnvDialog, StoredValuesFollowTheirRules) {
  struct Case {
    // The long side is held between 1 and 2048, and text that is no number keeps the earlier 300.
    const char* longSide;
    int32_t stored;
  } cases[] = {{"4096", 2048}, {"0", 1}, {"512", 512}, {"big", 300}, {"", 300}};
  for (const Case& c : cases) {
    TEnvSettings s;
    s.thumbWidth = 300;
    // The dialog has no entry for 60 degrees, so it shows the first one, and OK stores that
    // entry's 90.
    s.viewRotDeg = 60;
    ScriptModalOk("FormEnv", [&](QDialog&) {
      EXPECT_EQ(FormEnv->ComboBoxRotDeg->currentIndex(), 0);
      FormEnv->ComboBoxLong->setEditText(c.longSide);
    });
    ASSERT_TRUE(ShowEnvDialog(s, false));
    EXPECT_EQ(s.thumbWidth, c.stored) << c.longSide;
    EXPECT_EQ(s.viewRotDeg, 90);
  }
}

}  // namespace
}  // namespace gesk
