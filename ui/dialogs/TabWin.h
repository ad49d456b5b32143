#pragma once

// The Tab key settings: which of the ten panels the Tab key hides. The
// dialog stores nothing; its caller copies the flags in and, on OK, out.

#include <array>

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormTab : public TDialogForm {
 public:
  TFormTab();

  // The check boxes in the order of the main window's ten flags: navigator,
  // layer, object, brush, brush control, colour, palette, tools, tool
  // options, snap.
  std::array<QCheckBox*, 10> CheckBoxes() const;
  void FormActivate() override;

  QCheckBox* CheckBoxNavi;
  QCheckBox* CheckBoxLayer;
  QCheckBox* CheckBoxObject;
  QCheckBox* CheckBoxBrush;
  QCheckBox* CheckBoxBrushControl;
  QCheckBox* CheckBoxColor;
  QCheckBox* CheckBoxPalette;
  QCheckBox* CheckBoxToolbar;
  QCheckBox* CheckBoxControl;
  QCheckBox* CheckBoxAlign;
};

extern TFormTab* FormTab;

// Copies the flags into the check boxes, shows the dialog, and on OK copies
// the check marks back. True on OK.
bool ShowTabHideDialog(std::array<bool, 10>& flags);

}  // namespace gesk
