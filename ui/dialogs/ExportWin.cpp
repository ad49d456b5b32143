#include "ui/dialogs/ExportWin.h"

namespace gesk {

TFormExport* FormExport = nullptr;

TFormExport::TFormExport() : TDialogForm("TFormExport", "エクスポート設定") {
  CheckBoxAlpha = AddCheckBox("CheckBoxAlpha", "透過情報の保存 (PNG/TGA形式)", false);
  LabelJpeg = AddLabel("LabelJpeg", "JPEG品質");
  TrackBarJpeg = AddTrackBar("TrackBarJpeg", 5, 95, 80);
  LabelJpegValue = AddLabel("LabelJpegValue", "80%");
}

void TFormExport::UpdateJpegLabel() {
  LabelJpegValue->setText(QString::number(TrackBarJpeg->value()) + "%");
}

}  // namespace gesk
