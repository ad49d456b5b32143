#pragma once

// Asks for a new pixel size and resolution of the document or a layer.

#include <cstdint>

#include "ui/UnitSizeEdit.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/SizeEditSync.h"

namespace gesk {

class CMangaEngine;

class TFormResample : public TDialogForm {
 public:
  TFormResample();

  // The caller's setup: the document, its size (or the layer's) as 100 %
  // in pixels, whose size keeps the aspect (0 the canvas, 1 the current
  // layer), the caption and the resolution.
  void Prepare(CMangaEngine* document, int32_t width, int32_t height, int32_t dpi, int aspectSource,
               const QString& caption);
  int ShowModal();
  // The pixel sizes after OK, rounded half away from zero.
  int32_t PixelWidth() const;
  int32_t PixelHeight() const;
  // EditDpi as a whole number, 600 when it is none.
  int32_t GetDpi() const;
  void HeightFromWidth();
  void WidthFromHeight();

  void EditWidthKeyUp();
  void EditHeightKeyUp();
  void ComboBoxXSelect();
  void ComboBoxYSelect();
  void EditDpiKeyUp();
  void FormActivate() override;

  QLineEdit* EditWidth;
  QLineEdit* EditHeight;
  QComboBox* ComboBoxX;  // "pixel", "cm", "inch", "%"
  QComboBox* ComboBoxY;
  QCheckBox* CheckBoxAspect;
  QLineEdit* EditDpi;
  CUnitSizeEdit sizes;
  CMangaEngine* document = nullptr;
  int aspectSource = 0;
  // Set while the caller fills the edits: the aspect rule waits.
  bool suspended = false;

 private:
  void Remember() { RememberShown(shown_, EditWidth, EditHeight); }
  TSizeShown shown_;
};

extern TFormResample* FormResample;

}  // namespace gesk
