/*
 * Brings a CUnitSizeEdit into step with what its edits and unit boxes hold, the width side first
 * and then the height side, using the texts in TSizeShown to tell which edits were changed.
 */
#include "ui/dialogs/SizeEditSync.h"

#include <QComboBox>
#include <QLineEdit>

#include "ui/UnitSizeEdit.h"

namespace gesk {

void RememberShown(TSizeShown& shown, const QLineEdit* width, const QLineEdit* height) {
  if (width) shown.width = width->text();
  if (height) shown.height = height->text();
}

void SyncUnitSize(CUnitSizeEdit& size, TSizeShown& shown, QLineEdit* width, QComboBox* widthUnit,
                  QLineEdit* height, QComboBox* heightUnit, int dpi) {
  for (int side = 0; side < 2; ++side) {
    QLineEdit* edit = side == 0 ? width : height;
    QComboBox* unitBox = side == 0 ? widthUnit : heightUnit;
    if (!edit) continue;
    // Read before the unit switch, so that the typed number can be put back below and then be read
    // in the new unit.
    const QString typed = edit->text();
    const bool edited = typed != (side == 0 ? shown.width : shown.height);
    const int unit = side == 0 ? size.WidthUnit() : size.HeightUnit();
    // An index of -1 means that no unit is picked, and the side keeps its unit.
    if (unitBox && unitBox->currentIndex() != unit && unitBox->currentIndex() >= 0) {
      if (side == 0)
        size.SetWidthUnit(unitBox->currentIndex(), dpi);
      else
        size.SetHeightUnit(unitBox->currentIndex(), dpi);
      if (edited) edit->setText(typed);
    }
    if (edited) {
      if (side == 0)
        size.OnWidthTextChange(dpi);
      else
        size.OnHeightTextChange(dpi);
    }
  }
  // The texts now count as shown, so a second call finds nothing edited.
  RememberShown(shown, width, height);
}

}  // namespace gesk
