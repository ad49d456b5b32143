#pragma once

// Divides a comic panel frame into rows and columns with margins.

#include <cstdint>

#include "image/Image32.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

class TFormKomaDiv : public TDialogForm {
 public:
  TFormKomaDiv();

  // The stored margins and unit of the program's settings object.
  void LoadMargins();
  // OK only for more than one cell.
  void UpdateOk();
  void DrawPreview();
  // The two margins as whole numbers, each 0 when its text is none.
  void ReadMargins(int32_t& x, int32_t& y) const;
  void FormActivate() override;

  QSpinBox* UpDownRow;
  QSpinBox* UpDownColumn;
  QSpinBox* UpDownFrameMarginX;
  QSpinBox* UpDownFrameMarginY;
  QLineEdit* EditRow;
  QLineEdit* EditColumn;
  QLineEdit* EditFrameMarginX;
  QLineEdit* EditFrameMarginY;
  QComboBox* ComboBoxFrameMarginUnit;  // 0 mm, 1 pixel
  TPaintBox* PaintBox;
  CImage32 preview{75, 80};
  bool firstActivation = true;
};

extern TFormKomaDiv* FormKomaDiv;

}  // namespace gesk
