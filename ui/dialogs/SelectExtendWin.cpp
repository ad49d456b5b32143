/*
 * Builds the form for one amount from 1 to 100 pixels, refreshes its millimetre label on each
 * change of the number, and selects the number on activation so that typing replaces it.
 */
#include "ui/dialogs/SelectExtendWin.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/dialogs/PixelAmount.h"

namespace gesk {

TFormSelectExtend* FormSelectExtend = nullptr;

TFormSelectExtend::TFormSelectExtend() : TDialogForm("TFormSelectExtend", "") {
  UpDownPixel = AddUpDown("UpDownPixel", 1, 100, 1);
  Edit = UpDownPixel->findChild<QLineEdit*>();
  Edit->setObjectName("Edit");
  Edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  AddLabel("Label1", "pixel");
  LabelMm = AddLabel("LabelMm", "( xx mm )");
  AddButtons();
  QObject::connect(UpDownPixel, &QSpinBox::valueChanged, this, [this] { UpdateMmLabel(); });
}

// The gesk:: prefix is needed: inside the class the member's name hides the free function.
void TFormSelectExtend::UpdateMmLabel() { gesk::UpdateMmLabel(UpDownPixel, LabelMm); }

void TFormSelectExtend::FormActivate() {
  UpDownPixel->setFocus();
  UpDownPixel->selectAll();
}

}  // namespace gesk
