// A plain second reading of the environment dialog's rules, driven by seeded
// random clicks: which controls and OK are enabled for any mix of the side-
// file boxes and folder names, and what the shortcut page writes into the
// table, shows of it and allows after any sequence of command, key and Shift
// choices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/PathHelpers.h"
#include "input/Shortcuts.h"
#include "support/QtTestApp.h"
#include "support/ReferenceRandom.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/EnvWin.h"

namespace gesk {
namespace {

class EnvReference : public ::testing::Test {
 protected:
  EnvReference() {
    ResetShortcuts();
    CreateFormInstance(FormEnv);
  }
  ~EnvReference() override {
    DestroyFormInstance(FormEnv);
    ResetShortcuts();
  }
  CQtTestApp app;
};

const char* const kFolderNames[] = {"_thumb_", "a/b", "", "x:y", "ok name", "a\\b", "q?", "_b_"};

TEST_F(EnvReference, SideFileControlsAndOkFollowTheBoxesAndFolderNames) {
  refrandom::Rng rng(3520);
  FormEnv->Load(TEnvSettings{}, false);
  for (int n = 0; n < refrandom::Cases(400); ++n) {
    const bool thumb = rng.Chance(0.5), folder = rng.Chance(0.5), backup = rng.Chance(0.5);
    const std::string thumbName = kFolderNames[rng.Int(0, 7)];
    const std::string backupName = kFolderNames[rng.Int(0, 7)];
    FormEnv->CheckBoxThumb->setChecked(thumb);
    FormEnv->CheckBoxThumbFolder->setChecked(folder);
    FormEnv->CheckBoxBackup->setChecked(backup);
    FormEnv->EditFolderThumb->setText(QString::fromStdString(thumbName));
    FormEnv->EditFolderBackup->setText(QString::fromStdString(backupName));
    FormEnv->UpdateControls();

    bool ok = true;
    std::string status;
    if (folder) {
      ok = IsValidFileName(thumbName);
      if (!ok) status = "Bad Folder Name";
    }
    if (backup && ok) ok = IsValidFileName(backupName);
    const std::string at = "case " + std::to_string(n) + " thumb " + std::to_string(thumb) +
                           " folder " + std::to_string(folder) + " '" + thumbName + "' backup " +
                           std::to_string(backup) + " '" + backupName + "'";
    ASSERT_EQ(FormEnv->CheckBoxThumbFolder->isEnabled(), thumb) << at;
    ASSERT_EQ(FormEnv->ComboBoxLong->isEnabled(), thumb) << at;
    ASSERT_EQ(FormEnv->EditFolderThumb->isEnabled(), thumb && folder) << at;
    ASSERT_EQ(FormEnv->EditFolderBackup->isEnabled(), backup) << at;
    ASSERT_EQ(FormEnv->BitBtnOk->isEnabled(), ok) << at;
    ASSERT_EQ(FormEnv->StatusBar->currentMessage().toStdString(), status) << at;
  }
}

std::vector<std::string> Conflicts() {
  std::vector<std::string> list;
  ListShortcutConflicts(list);
  return list;
}

TEST_F(EnvReference, KeyChoicesWriteTheTableAndConflictsHoldOk) {
  refrandom::Rng rng(3521);
  for (int round = 0; round < refrandom::Cases(6); ++round) {
    ResetShortcuts();
    FormEnv->Load(TEnvSettings{}, false);
    for (int n = 0; n < 120; ++n) {
      const int action = rng.Int(0, 2);
      const int id = FormEnv->ComboBoxAction->currentIndex();
      if (action == 0) {
        FormEnv->ComboBoxAction->setCurrentIndex(rng.Int(0, 52));
        FormEnv->ComboBoxActionSelect();
      } else {
        // Keys from a small set so that commands meet on them.
        const int key = rng.Chance(0.2) ? 0 : rng.Int(1, 6);
        const bool shift = rng.Chance(0.4);
        if (action == 1) {
          FormEnv->ComboBoxKey->setCurrentIndex(key);
          FormEnv->CheckBoxShift->setChecked(shift);
        } else {
          FormEnv->CheckBoxShift->setChecked(!FormEnv->CheckBoxShift->isChecked());
        }
        FormEnv->ApplyKeyChoice();
        // What the table must now hold for this command.
        const int wantKey = FormEnv->ComboBoxKey->currentIndex();
        bool tableShift = false;
        ASSERT_EQ(ShortcutToComboIndex(id, tableShift), wantKey) << n;
        if (wantKey > 0) {
          ASSERT_EQ(tableShift, FormEnv->CheckBoxShift->isChecked()) << n;
        }
      }
      // The page shows the selected command's key, and Shift only with a key.
      const int shown = FormEnv->ComboBoxAction->currentIndex();
      bool shift = false;
      const int key = ShortcutToComboIndex(shown, shift);
      ASSERT_EQ(FormEnv->ComboBoxKey->currentIndex(), key) << n;
      if (key > 0 && action == 0) {
        ASSERT_EQ(FormEnv->CheckBoxShift->isChecked(), shift) << n;
      }
      ASSERT_EQ(FormEnv->CheckBoxShift->isEnabled(), key > 0) << n;
      // The memo lists every pair on one key, and OK waits until there is none.
      const std::vector<std::string> conflicts = Conflicts();
      const QString memo = FormEnv->MemoContend->toPlainText();
      const int lines = memo.isEmpty() ? 0 : int(memo.split('\n', Qt::SkipEmptyParts).size());
      ASSERT_EQ(lines, int(conflicts.size())) << n << " " << memo.toStdString();
      ASSERT_EQ(FormEnv->BitBtnOk->isEnabled(), conflicts.empty()) << n;
    }
  }
}

}  // namespace
}  // namespace gesk
