#pragma once

// The size dialogs convert as the user types and picks units. What a caller
// (or a test) puts into the edits and unit boxes directly is taken over when
// the dialog closes with OK: a unit box showing another unit switches the
// side to it, and an edit whose text is not what the dialog last showed is
// read in that unit.

#include <QString>

class QComboBox;
class QLineEdit;

namespace gesk {

class CUnitSizeEdit;

struct TSizeShown {
  QString width, height;
};

void RememberShown(TSizeShown& shown, const QLineEdit* width, const QLineEdit* height);
void SyncUnitSize(CUnitSizeEdit& size, TSizeShown& shown, QLineEdit* width, QComboBox* widthUnit,
                  QLineEdit* height, QComboBox* heightUnit, int dpi);

}  // namespace gesk
