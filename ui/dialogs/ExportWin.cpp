#include "ui/dialogs/ExportWin.h"

namespace gesk {

TFormExport* FormExport = nullptr;

TFormExport::TFormExport() : TDialogForm("TFormExport", "エクスポート設定") {
  CheckBoxAlpha = AddCheckBox("CheckBoxAlpha", "透過情報の保存 (PNG/TGA形式)", false);
  TrackBarJpeg = AddTrackBar("TrackBarJpeg", 5, 95, 80);
  LabelJpegValue = AddLabel("LabelJpegValue", "80%");
}

}  // namespace gesk
