#pragma once

// Asks for the pattern group an item moves to.

#include <cstdint>

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormMoveItem : public TDialogForm {
 public:
  TFormMoveItem();
  // OK only for another group than the current one.
  void UpdateOk();

  QComboBox* ComboBox;  // the groups' names
  int32_t currentGroup = 0;
};

extern TFormMoveItem* FormMoveItem;

}  // namespace gesk
