#pragma once

// How continuous tone becomes one bit: the dithering style and the
// halftone screen's line count.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class CMangaEngine;

class TFormDither : public TDialogForm {
 public:
  TFormDither();

  // Brings the program's dithering into step with the document's
  // resolution and the dialog's style.
  void ApplyToDocument(CMangaEngine* document, bool forced) {
    Record("ApplyToDocument", {forced ? 1.0 : 0.0});
  }

  QComboBox* ComboBoxStyle;
  QComboBox* ComboBoxHalftoneLine;
};

extern TFormDither* FormDither;

}  // namespace gesk
