#pragma once

// Asks for a move in x and y, in pixels, centimetres or inches.

#include <cstdint>

#include "ui/UnitSizeEdit.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/SizeEditSync.h"

namespace gesk {

class TFormMove : public TDialogForm {
 public:
  TFormMove();

  // The caller's setup: the document's resolution and both moves 0 pixels.
  void Prepare(int32_t dpi);
  int ShowModal();
  // The moves in pixels.
  double MoveX() const { return sizes.Width(); }
  double MoveY() const { return sizes.Height(); }

  void EditXKeyUp();
  void EditYKeyUp();
  void ComboBoxXSelect();
  void ComboBoxYSelect();
  void FormActivate() override;

  QLineEdit* EditX;
  QLineEdit* EditY;
  QComboBox* ComboBoxX;  // "pixel", "cm", "inch"
  QComboBox* ComboBoxY;
  CUnitSizeEdit sizes;
  int32_t dpi = 600;

 private:
  void Remember() { RememberShown(shown_, EditX, EditY); }
  TSizeShown shown_;
};

extern TFormMove* FormMove;

}  // namespace gesk
