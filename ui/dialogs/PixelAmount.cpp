/*
 * Turns pixel counts into millimetre texts for labels, using the active document's resolution.
 */
#include "ui/dialogs/PixelAmount.h"

#include "document/MangaEngine.h"
#include "image/Units.h"
#include "ui/dialogs/DialogSettings.h"

namespace gesk {

QString MillimetreText(int32_t pixels, int32_t dpi) {
  // PixelToCm gives centimetres, hence the 10: 300 pixels at 600 dpi are 1.27 cm, "( 12.70 mm )".
  return "( " + QString::number(PixelToCm(pixels, dpi) * 10, 'f', 2) + " mm )";
}

void UpdateMmLabel(const QSpinBox* upDown, QLabel* label) {
  const CMangaEngine* document = ActiveDialogDocument();
  if (!document) return;
  label->setText(MillimetreText(upDown->value(), document->GetDpi()));
}

}  // namespace gesk
