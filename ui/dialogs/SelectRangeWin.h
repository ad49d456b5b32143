#pragma once

// The colour-range selection window: the user clicks colours into a small
// picture of the page and applies them as a selection.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormSelectRange : public TDialogForm {
 public:
  TFormSelectRange();

  // Prepares the picture of the active document.
  void BuildPreview() { Record("BuildPreview"); }
  void DrawPreview() { Record("DrawPreview"); }
};

extern TFormSelectRange* FormSelectRange;

}  // namespace gesk
