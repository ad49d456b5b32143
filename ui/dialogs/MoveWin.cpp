/*
 * Takes an x and a y distance, each with its own unit, and keeps both in a CUnitSizeEdit bound to
 * the four controls. Typing or choosing a unit runs a handler that updates that object at the
 * current dpi, then calls Remember to record the shown texts.
 */
#include "ui/dialogs/MoveWin.h"

#include "ui/dialogs/ModalSeam.h"

namespace gesk {

TFormMove* FormMove = nullptr;

TFormMove::TFormMove() : TDialogForm("TFormMove", "移動量") {
  EditX = AddNumberEdit("EditX", "0");
  ComboBoxX = AddComboBox("ComboBoxX", {"pixel", "cm", "inch"}, 0);
  EditY = AddNumberEdit("EditY", "0");
  ComboBoxY = AddComboBox("ComboBoxY", {"pixel", "cm", "inch"}, 0);
  ArrangeRows(
      {{AddLabel("LabelX", "X"), EditX, ComboBoxX}, {AddLabel("LabelY", "Y"), EditY, ComboBoxY}});
  AddButtons();
  setFixedSize(sizeHint());
  sizes.Bind(EditX, ComboBoxX, EditY, ComboBoxY);
  sizes.SetUnitsAndSizes(CUnitSizeEdit::kPixel, 0, CUnitSizeEdit::kPixel, 0, dpi);
  Remember();
  // textEdited and activated fire for user input only, so texts and indexes set by code do not
  // re-enter the handlers.
  QObject::connect(EditX, &QLineEdit::textEdited, this, [this] { EditXKeyUp(); });
  QObject::connect(EditY, &QLineEdit::textEdited, this, [this] { EditYKeyUp(); });
  QObject::connect(ComboBoxX, &QComboBox::activated, this, [this] { ComboBoxXSelect(); });
  QObject::connect(ComboBoxY, &QComboBox::activated, this, [this] { ComboBoxYSelect(); });
}

void TFormMove::Prepare(int32_t resolution) {
  dpi = resolution;
  sizes.SetUnitsAndSizes(CUnitSizeEdit::kPixel, 0, CUnitSizeEdit::kPixel, 0, dpi);
  Remember();
}

int TFormMove::ShowModal() {
  const int result = TDialogForm::ShowModal();
  // Text set by code emits no textEdited, so the handlers may have missed it. Cancel skips this
  // step.
  if (result == mrOk) SyncUnitSize(sizes, shown_, EditX, ComboBoxX, EditY, ComboBoxY, dpi);
  return result;
}

void TFormMove::EditXKeyUp() {
  sizes.OnWidthTextChange(dpi);
  Remember();
}

void TFormMove::EditYKeyUp() {
  sizes.OnHeightTextChange(dpi);
  Remember();
}

void TFormMove::ComboBoxXSelect() {
  sizes.OnWidthUnitChange(dpi);
  Remember();
}

void TFormMove::ComboBoxYSelect() {
  sizes.OnHeightUnitChange(dpi);
  Remember();
}

void TFormMove::FormActivate() {
  EditX->setFocus();
  EditX->selectAll();
}

}  // namespace gesk
