#include "ui/ColorDialog.h"

#include <QColorDialog>

namespace gesk {

int PickColorDialog(QWidget* owner, uint32_t /*flags*/, uint32_t& colour) {
  // QColorDialog keeps its custom colours for the whole program.
  QColorDialog dialog(QColor(colour & 255, colour >> 8 & 255, colour >> 16 & 255), owner);
  if (dialog.exec() != QDialog::Accepted) return 0;
  const QColor chosen = dialog.selectedColor();
  colour = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
  return 1;
}

}  // namespace gesk
