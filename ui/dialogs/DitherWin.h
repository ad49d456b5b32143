#pragma once

// How continuous tone becomes one bit: the dithering style and the
// halftone screen's line count.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class CDither;
class CMangaEngine;

class TFormDither : public TDialogForm {
 public:
  TFormDither();
  // Brings the program's dithering into step with the document's
  // resolution and the dialog's style; unless forced, nothing happens when
  // the halftone screen already fits.
  void ApplyToDocument(CMangaEngine* document, bool forced);
  void ApplyToDither(CDither& dither, int dpi, bool forced);
  void ComboBoxStyleChange();
  void FormActivate() override;

  QComboBox* ComboBoxStyle;
  QComboBox* ComboBoxHalftoneLine;
  QLabel* LabelLine;
};

extern TFormDither* FormDither;

}  // namespace gesk
