#pragma once

// Asks for a new canvas size and the anchor the old image keeps, and shows
// where the new canvas lies over the page.

#include <cstdint>

#include "image/Image32.h"
#include "ui/UnitSizeEdit.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/PaintBox.h"
#include "ui/dialogs/SizeEditSync.h"

namespace gesk {

class CMangaEngine;

class TFormResize2 : public TDialogForm {
 public:
  TFormResize2();

  // The caller's setup: the document and its size in pixels (also 100 %),
  // then the page preview.
  void Prepare(CMangaEngine* document, const QString& caption);
  int ShowModal();
  // The new size after OK, rounded half away from zero.
  int32_t PixelWidth() const;
  int32_t PixelHeight() const;
  // The page rendered to fit the preview.
  void BuildPreview();
  void DrawPanels();
  // The new canvas's top left in old canvas coordinates for the size typed
  // (fractions dropped) and the anchor.
  void GetNewCorner(int32_t& x, int32_t& y) const;

  void PaintBoxMouseDown(int x, int y);
  void EditWidthKeyUp();
  void EditHeightKeyUp();
  void ComboBoxXSelect();
  void ComboBoxYSelect();
  void FormActivate() override;

  QLineEdit* EditWidth;
  QLineEdit* EditHeight;
  QComboBox* ComboBoxX;  // "pixel", "cm", "inch", "%"
  QComboBox* ComboBoxY;
  QCheckBox* CheckBoxAspect;
  TPaintBox* PaintBox;   // the anchor box
  TPaintBox* PaintBox2;  // the preview
  // 0..8: column + 3 x row of the anchor; 4 is the centre.
  int32_t anchor = 4;
  double scaleX = 1.0, scaleY = 1.0;
  CUnitSizeEdit sizes;
  CMangaEngine* document = nullptr;
  CImage32 anchorImage{60, 60}, previewImage{125, 137}, pageImage{1, 1};

 private:
  int Dpi() const;
  void Remember() { RememberShown(shown_, EditWidth, EditHeight); }
  TSizeShown shown_;
};

extern TFormResize2* FormResize2;

}  // namespace gesk
