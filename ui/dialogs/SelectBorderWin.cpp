/*
 * Builds the form for a band's side and its width from 1 to 100 pixels, and keeps the millimetre
 * label in step with the number.
 */
#include "ui/dialogs/SelectBorderWin.h"

#include "ui/dialogs/PixelAmount.h"

namespace gesk {

TFormSelectBorder* FormSelectBorder = nullptr;

TFormSelectBorder::TFormSelectBorder() : TDialogForm("TFormSelectBorder", "") {
  ComboBox = AddComboBox("ComboBox", {"内側", "外側", "境界線上"}, 0);
  UpDownPixel = AddUpDown("UpDownPixel", 1, 100, 1);
  Edit = UpDownPixel->findChild<QLineEdit*>();
  Edit->setObjectName("Edit");
  // Only digits are wanted here, so input method composition is turned off.
  Edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  AddLabel("Label1", "pixel");
  LabelMm = AddLabel("LabelMm", "( xx mm )");
  AddButtons();
  // The size is fixed last, when the size hint covers all the controls.
  setFixedSize(sizeHint());
  QObject::connect(UpDownPixel, &QSpinBox::valueChanged, this, [this] { UpdateMmLabel(); });
}

void TFormSelectBorder::UpdateMmLabel() { gesk::UpdateMmLabel(UpDownPixel, LabelMm); }

void TFormSelectBorder::FormActivate() {
  UpDownPixel->setFocus();
  UpDownPixel->selectAll();
}

}  // namespace gesk
