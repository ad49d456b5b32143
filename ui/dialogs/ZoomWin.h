#pragma once

// The scale dialog: a horizontal and a vertical percentage, kept equal
// while the link box is checked (the text is copied as typed, unparsed).

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormZoom : public TDialogForm {
 public:
  TFormZoom();

  void EditXKeyUp();
  void EditYKeyUp();

  QLineEdit *EditX, *EditY;
  QCheckBox* CheckBox;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TFormZoom* FormZoom;

}  // namespace gesk
