/*
 * Offers a list of groups and enables OK by comparing its index with currentGroup; changing
 * currentGroup alone does not refresh the button.
 */
#include "ui/dialogs/MoveItemWin.h"

namespace gesk {

TFormMoveItem* FormMoveItem = nullptr;

TFormMoveItem::TFormMoveItem() : TDialogForm("TFormMoveItem", "アイテムの移動") {
  AddLabel("Label1", "移動先");
  ComboBox = AddComboBox("ComboBox", {}, -1);
  AddButtons();
  setFixedSize(sizeHint());
  QObject::connect(ComboBox, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
}

void TFormMoveItem::UpdateOk() { BitBtnOk->setEnabled(ComboBox->currentIndex() != currentGroup); }

}  // namespace gesk
