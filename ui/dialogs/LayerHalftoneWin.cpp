/*
 * Edits the halftone type and line count of one layer while the dialog is open. Bind has to come
 * first: it stores the document and index, clears what was kept for an earlier layer and fills the
 * controls. The handlers then pass the settings to the layer with ApplyToLayer and call
 * DrawSample, which reads them back from the layer, so that order matters. Closing with either
 * button only returns a result; nothing here takes the live changes back.
 */
#include "ui/dialogs/LayerHalftoneWin.h"

#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include "base/SysHelpers.h"
#include "document/LayerPropertyCommands.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "input/WaitCursor.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {

TFormLayerHalftone::TFormLayerHalftone(QWidget* parent) : QDialog(parent) {
  setObjectName("FormLayerHalftone");
  setWindowTitle(QString::fromUtf8("ハーフトーン設定"));
  setFixedSize(230, 194);
  PaintBox = new QLabel(this);
  PaintBox->setObjectName("PaintBox");
  PaintBox->setGeometry(4, 4, 220, 69);
  LabelHalftone = new QLabel(QString::fromUtf8("ハーフトーン処理"), this);
  LabelHalftone->setGeometry(8, 82, 100, 16);
  CheckBoxHalftone = new QCheckBox(QString::fromUtf8("適用する"), this);
  CheckBoxHalftone->setObjectName("CheckBoxHalftone");
  CheckBoxHalftone->setGeometry(112, 80, 110, 20);
  LabelLine = new QLabel(QString::fromUtf8("線"), this);
  LabelLine->setGeometry(90, 108, 20, 16);
  ComboBoxHalftoneLine = new QComboBox(this);
  ComboBoxHalftoneLine->setObjectName("ComboBoxHalftoneLine");
  ComboBoxHalftoneLine->setEditable(true);
  // Qt's inline completion would otherwise extend a typed 8 to the listed 80.
  ComboBoxHalftoneLine->setCompleter(nullptr);
  // Pressing Enter on a typed count must not add it to the list.
  ComboBoxHalftoneLine->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : {"80", "70", "60", "50", "40", "30", "20", "10"})
    ComboBoxHalftoneLine->addItem(item);
  ComboBoxHalftoneLine->setEditText("59");
  ComboBoxHalftoneLine->setGeometry(112, 104, 80, 22);
  ComboBoxHalftoneLine->lineEdit()->installEventFilter(this);
  ComboBoxHalftoneType = new QComboBox(this);
  ComboBoxHalftoneType->setObjectName("ComboBoxHalftoneType");
  for (const char* item : {"網点", "横ライン", "縦ライン"})
    ComboBoxHalftoneType->addItem(QString::fromUtf8(item));
  ComboBoxHalftoneType->setGeometry(112, 131, 110, 22);
  BitBtnOk = new QPushButton("OK", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnOk->setGeometry(34, 162, 75, 26);
  BitBtnCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  BitBtnCancel->setGeometry(120, 162, 75, 26);
  connect(BitBtnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // The signals clicked and activated come from user action and not from setChecked or
  // setCurrentIndex, so Bind can fill the controls without writing to the layer.
  connect(CheckBoxHalftone, &QCheckBox::clicked, this, [this] { CheckBoxHalftoneClick(); });
  connect(ComboBoxHalftoneLine, qOverload<int>(&QComboBox::activated), this,
          [this] { ComboBoxHalftoneLineSelect(); });
  connect(ComboBoxHalftoneType, qOverload<int>(&QComboBox::activated), this,
          [this] { ComboBoxHalftoneTypeSelect(); });
  // FormCreate.
  ComboBoxHalftoneType->setCurrentIndex(0);
}

int TFormLayerHalftone::ShowModal() { return ExecModal(*this); }

void TFormLayerHalftone::Bind(CMangaEngine* doc, int32_t index) {
  doc_ = doc;
  index_ = index;
  // What was kept belongs to the layer bound before, so it is dropped even when the new index has
  // no layer.
  kept_.screen.FreeCells();
  kept_.held = false;
  const CMangaLayer* layer = doc ? doc->GetLayer(index) : nullptr;
  if (layer == nullptr) return;
  // Type 0 means no halftone; any other value means it is on and also carries the shape, which
  // HalftoneShapeOf turns into a combo box index.
  const bool on = layer->GetHalftoneType() != 0;
  CheckBoxHalftone->setChecked(on);
  ComboBoxHalftoneLine->setEditText(QString::number(layer->GetHalftoneLine()));
  ComboBoxHalftoneLine->setEnabled(on);
  ComboBoxHalftoneType->setCurrentIndex(HalftoneShapeOf(layer->GetHalftoneType()));
  ComboBoxHalftoneType->setEnabled(on);
  DrawSample();
}

int32_t TFormLayerHalftone::Type() const {
  // The reverse of what Bind does: the check box and the shape index are joined into one type
  // value.
  return HalftoneTypeOf(CheckBoxHalftone->isChecked(), ComboBoxHalftoneType->currentIndex());
}

void TFormLayerHalftone::ApplyToLayer() {
  if (doc_ == nullptr) return;
  CWaitCursorScope wait;
  // The line count goes over as typed text, so reading it as a number is left to
  // ApplyHalftoneLive, which also receives kept_ to fill.
  ApplyHalftoneLive(*doc_, index_, Type(), ComboBoxHalftoneLine->currentText().toStdString(),
                    kept_);
}

void TFormLayerHalftone::DrawSample() {
  const CMangaLayer* layer = doc_ ? doc_->GetLayer(index_) : nullptr;
  if (layer == nullptr) return;
  DrawHalftoneSample(*layer, sample_);
  // This QImage only wraps the pixels of sample_, at 4 bytes each, so a row of 220 takes 880
  // bytes. The copy() below detaches the picture from that buffer before the next sample is drawn
  // into it.
  const QImage picture(reinterpret_cast<const uchar*>(sample_.Pixels()), sample_.Width(),
                       sample_.Height(), sample_.Width() * 4, QImage::Format_ARGB32);
  PaintBox->setPixmap(QPixmap::fromImage(picture.copy()));
}

void TFormLayerHalftone::CheckBoxHalftoneClick() {
  // While the dialog is hidden a call has no effect on the layer, the sample or the two boxes.
  if (!isVisible()) return;
  ApplyToLayer();
  DrawSample();
  // The count and the shape mean something only while the screen is on.
  ComboBoxHalftoneLine->setEnabled(CheckBoxHalftone->isChecked());
  ComboBoxHalftoneType->setEnabled(CheckBoxHalftone->isChecked());
}

void TFormLayerHalftone::ComboBoxHalftoneLineSelect() {
  if (!isVisible()) return;
  ApplyToLayer();
  DrawSample();
}

void TFormLayerHalftone::ComboBoxHalftoneTypeSelect() {
  ApplyToLayer();
  DrawSample();
}

void TFormLayerHalftone::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The focus starts on OK, so typing does not change the line count by accident.
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

bool TFormLayerHalftone::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ComboBoxHalftoneLine->lineEdit() && event->type() == QEvent::KeyRelease)
    ComboBoxHalftoneLineKeyUp();
  return QDialog::eventFilter(watched, event);
}

}  // namespace gesk
