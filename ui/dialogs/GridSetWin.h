#pragma once

// The grid settings dialog: grid spacing in pixels or centimetres and the
// zoom at which the grid is emphasised.

#include <QTabWidget>

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormGridSet : public TDialogForm {
 public:
  TFormGridSet();

  // The page shown: 0 "Pixel", 1 "Cm".
  int ActivePage() const { return PageControl->currentIndex(); }
  void SetActivePage(int page) { PageControl->setCurrentIndex(page == 1 ? 1 : 0); }
  void ButtonResetPixelClick();
  void ButtonResetCmClick();
  void FormActivate() override;

  QTabWidget* PageControl;
  QLineEdit* EditWidthPixel;
  QLineEdit* EditHeightPixel;
  QLineEdit* EditWidthCm;
  QLineEdit* EditHeightCm;
  QSpinBox* UpDownZoom;  // 2..256
};

extern TFormGridSet* FormGridSet;

}  // namespace gesk
