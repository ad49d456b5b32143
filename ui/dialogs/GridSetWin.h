#pragma once

// The grid settings dialog: grid spacing in pixels or centimetres and the
// zoom at which the grid is emphasised.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormGridSet : public TDialogForm {
 public:
  TFormGridSet();
};

extern TFormGridSet* FormGridSet;

}  // namespace gesk
