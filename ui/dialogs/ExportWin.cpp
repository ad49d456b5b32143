/*
 * Lets the user choose transparency and JPEG quality for an export, and shows the size of the
 * active document. The slider's signal keeps the percentage label in step, while the status line
 * is refreshed whenever FormActivate runs.
 */
#include "ui/dialogs/ExportWin.h"

#include "document/MangaEngine.h"
#include "ui/dialogs/DialogSettings.h"

namespace gesk {

TFormExport* FormExport = nullptr;

TFormExport::TFormExport() : TDialogForm("TFormExport", "エクスポート設定") {
  CheckBoxAlpha = AddCheckBox("CheckBoxAlpha", "透過情報の保存 (PNG/TGA形式)", false);
  LabelJpeg = AddLabel("LabelJpeg", "JPEG品質");
  TrackBarJpeg = AddTrackBar("TrackBarJpeg", 5, 95, 80);
  TrackBarJpeg->setTickInterval(10);
  TrackBarJpeg->setTickPosition(QSlider::TicksBelow);
  LabelJpegValue = AddLabel("LabelJpegValue", "80%");
  AddButtons();
  StatusBar = AddLabel("StatusBar", "");
  setFixedSize(sizeHint());
  QObject::connect(TrackBarJpeg, &QSlider::valueChanged, this, [this] { UpdateJpegLabel(); });
}

void TFormExport::UpdateJpegLabel() {
  LabelJpegValue->setText(QString::number(TrackBarJpeg->value()) + "%");
  QPalette palette = LabelJpegValue->palette();
  // At 79 the text turns red; at 80 it takes the form's own text colour, because the label's
  // palette may still hold the red from an earlier call.
  palette.setColor(QPalette::WindowText, TrackBarJpeg->value() < 80
                                             ? QColor(255, 0, 0)
                                             : this->palette().color(QPalette::WindowText));
  LabelJpegValue->setPalette(palette);
}

void TFormExport::UpdateStatus() {
  const CMangaEngine* document = ActiveDialogDocument();
  // Without an active document the previous text stays.
  if (!document) return;
  StatusBar->setText(QString::number(document->GetWidth()) + " * " +
                     QString::number(document->GetHeight()) + " (32bpp)");
}

void TFormExport::FormActivate() {
  UpdateStatus();
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

}  // namespace gesk
