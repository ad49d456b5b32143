#pragma once

// The dialog of the object panel's numeric adds (rectangle, ellipse, frame
// rectangle, frame): a position and a size in pixels, centimetres or
// inches, and whether the box goes where entered, about the view's centre
// or about the canvas centre. Made once; keeps its values between uses.

#include <QTabWidget>

#include "ui/UnitSizeEdit.h"
#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormObjectAdd : public TDialogForm {
 public:
  TFormObjectAdd();

  // Shows both entries again at the resolution, which becomes the dialog's.
  void SetResolution(int32_t dpi);
  int32_t Resolution() const { return dpi_; }
  // The page caption (the kind of object being added).
  void SetPageCaption(const QString& caption);

  void FormActivate() override;
  void ComboBoxPosSelect();
  void EditXKeyUp() { position_.OnWidthTextChange(dpi_); }
  void EditYKeyUp() { position_.OnHeightTextChange(dpi_); }
  void EditWKeyUp() { size_.OnWidthTextChange(dpi_); }
  void EditHKeyUp() { size_.OnHeightTextChange(dpi_); }
  void ComboBoxXSelect() { position_.OnWidthUnitChange(dpi_); }
  void ComboBoxYSelect() { position_.OnHeightUnitChange(dpi_); }
  void ComboBoxWSelect() { size_.OnWidthUnitChange(dpi_); }
  void ComboBoxHSelect() { size_.OnHeightUnitChange(dpi_); }

  // The entries in pixels, and the position box's item (EAddPlacement).
  double X() const { return position_.Width(); }
  double Y() const { return position_.Height(); }
  double W() const { return size_.Width(); }
  double H() const { return size_.Height(); }
  int32_t Placement() const { return ComboBoxPos->currentIndex(); }

  QTabWidget* PageControl;
  QWidget* TabSheet;
  QLineEdit *EditX, *EditY, *EditW, *EditH;
  QComboBox *ComboBoxX, *ComboBoxY, *ComboBoxW, *ComboBoxH, *ComboBoxPos;

 private:
  int32_t dpi_ = 600;
  CUnitSizeEdit position_;
  CUnitSizeEdit size_;
};

extern TFormObjectAdd* FormObjectAdd;

}  // namespace gesk
