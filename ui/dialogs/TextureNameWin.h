#pragma once

// Asks for a pattern's new name: the name without its extension, which is
// kept. OK only for a valid name that no file of the pattern's folder has.

#include <QLabel>
#include <QStatusBar>

#include <string>

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormTextureName : public TDialogForm {
 public:
  TFormTextureName();

  // The pattern being renamed: its folder (UTF-8, ending in '/'); empty
  // when no pattern is selected.
  std::string folder;
  // Enables OK and shows why not in the status bar.
  void Validate();
  // The edited name with the extension.
  std::string NewFileName() const;

  QLineEdit* EditName;
  QLabel* LabelExt;
  QStatusBar* StatusBar;

 protected:
  void FormActivate() override;
};

extern TFormTextureName* FormTextureName;

}  // namespace gesk
