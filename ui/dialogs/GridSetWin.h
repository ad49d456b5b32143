#pragma once

// The grid settings dialog: grid spacing in pixels or centimetres and the
// zoom at which the grid is emphasised.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormGridSet : public TDialogForm {
 public:
  TFormGridSet();

  // The page shown: 0 "Pixel", 1 "Cm", -1 none.
  int ActivePage() const { return activePage_; }
  void SetActivePage(int page) { activePage_ = page; }

  QLineEdit* EditWidthPixel;
  QLineEdit* EditHeightPixel;
  QLineEdit* EditWidthCm;
  QLineEdit* EditHeightCm;
  QSpinBox* UpDownZoom;  // 2..256

 private:
  int activePage_ = 0;
};

extern TFormGridSet* FormGridSet;

}  // namespace gesk
