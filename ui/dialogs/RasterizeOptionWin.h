#pragma once

// Options of flattening a document into one raster layer.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormRasterizeOption : public TDialogForm {
 public:
  TFormRasterizeOption();
  void FormActivate() override;

  QLabel* LabelDepth;
  QComboBox* ComboBoxBpp;  // 0 32-bit colour, 1 8-bit grey
  QCheckBox* CheckBoxColor;
  QCheckBox* CheckBoxHalftone;
};

extern TFormRasterizeOption* FormRasterizeOption;

}  // namespace gesk
