#pragma once

// The scale dialog: a horizontal and a vertical percentage, kept equal
// while the link box is checked (the text is copied as typed, unparsed).

#include <string>

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormZoom : public TDialogForm {
 public:
  TFormZoom();

  void EditXKeyUp();
  void EditYKeyUp();
  // Both boxes at "100" and the caption for a plain or a fixed-position
  // scale; true on OK with the two texts as typed.
  bool AskScale(bool fixed, std::string& x, std::string& y);

  QLineEdit *EditX, *EditY;
  QCheckBox* CheckBox;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TFormZoom* FormZoom;

}  // namespace gesk
