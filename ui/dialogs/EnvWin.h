#pragma once

// The environment settings: automatic side files, shortcut keys, brush group
// and palette names, layer-name presets, frame margins, file lock, navigator
// quality, the pen's tail switch and the view rotation step.

#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>

#include <array>
#include <string>

#include "ui/dialogs/DialogForm.h"

namespace gesk {

// The settings the dialog edits (text in Shift_JIS).
struct TEnvSettings {
  bool thumbSave = false, thumbFolder = true;
  std::string thumbFolderName = "_thumb_";
  int32_t thumbWidth = 256;
  bool textSave = false, autoBackup = false;
  std::string autoBackupFolderName = "_backup_";
  int32_t tailMode = 0;
  int32_t frameMarginX = 2, frameMarginY = 6, frameMarginUnit = 0;
  bool skipGrid = false, fileLock = false, naviHQ = true;
  std::string fileLockUser;
  std::array<std::string, 6> brushGroupNames, paletteNames;
  std::array<std::string, 14> layerNames;
  int32_t viewRotDeg = 90;
};

class TFormEnv : public TDialogForm {
 public:
  TFormEnv();

  void Load(const TEnvSettings& settings, bool documentOpen);
  void Store(TEnvSettings& settings) const;

  void UpdateControls();
  void CheckBoxThumbFolderClick();
  void ComboBoxActionSelect();
  void ApplyKeyChoice();
  void ShowConflicts();
  void ButtonShortcutInitClick();
  void ButtonLabelInitClick();
  void FormActivate() override;

  QTabWidget* PageControl;
  QCheckBox *CheckBoxThumb, *CheckBoxThumbFolder, *CheckBoxText, *CheckBoxBackup;
  QLineEdit *EditFolderThumb, *EditFolderBackup;
  QComboBox* ComboBoxLong;
  QComboBox *ComboBoxAction, *ComboBoxKey;
  QCheckBox* CheckBoxShift;
  QPlainTextEdit* MemoContend;
  QPushButton *ButtonShortcutInit, *ButtonLabelInit;
  std::array<QLineEdit*, 6> EditBrush, EditPalette;
  std::array<QLineEdit*, 14> EditLayer;
  QSpinBox *UpDownFrameMarginX, *UpDownFrameMarginY;
  QComboBox* ComboBoxFrameMarginUnit;
  QCheckBox *CheckBoxSkipGrid, *CheckBoxNavi, *CheckBoxLock;
  QLabel* LabelLockUser;
  QLineEdit* EditLockUser;
  QComboBox *ComboBoxTail, *ComboBoxRotDeg;
  QStatusBar* StatusBar;
};

extern TFormEnv* FormEnv;

// Fills the dialog, shows it, and on OK stores its values; on Cancel every
// shortcut key is put back. True on OK.
bool ShowEnvDialog(TEnvSettings& settings, bool documentOpen);

}  // namespace gesk
