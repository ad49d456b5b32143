/*
 * Lets the user set one density through a text field and a slider that follow each other, with a
 * percentage beside them. The text field is the authority: GetValue parses it, and both the
 * percentage and the slider are derived from that. Prepare sets the starting value and should run
 * before ShowModal, whose result tells OK from cancel.
 */
#include "ui/dialogs/HomoWin.h"

#include <QEvent>

#include "document/LayerPropertyCommands.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {

TFormHomo::TFormHomo(QWidget* parent) : QDialog(parent) {
  setObjectName("FormHomo");
  setWindowTitle(QString::fromUtf8("領域の均一化"));
  setFixedSize(204, 102);
  LabelOpaque = new QLabel(QString::fromUtf8("不透明度"), this);
  LabelOpaque->setObjectName("LabelOpaque");
  LabelOpaque->setGeometry(8, 12, 64, 16);
  EditValue = new QLineEdit("255", this);
  EditValue->setObjectName("EditValue");
  EditValue->setGeometry(76, 8, 45, 21);
  EditValue->installEventFilter(this);
  TrackBar = new QSlider(Qt::Horizontal, this);
  TrackBar->setObjectName("TrackBar");
  TrackBar->setGeometry(8, 35, 150, 29);
  TrackBar->setRange(1, 255);
  TrackBar->setValue(255);
  TrackBar->setTickInterval(64);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  LabelValue = new QLabel("100%", this);
  LabelValue->setObjectName("LabelValue");
  LabelValue->setGeometry(164, 40, 36, 16);
  BitBtnOk = new QPushButton("OK", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnOk->setGeometry(24, 70, 72, 26);
  BitBtnOk->setDefault(true);
  BitBtnCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  BitBtnCancel->setGeometry(108, 70, 72, 26);
  connect(BitBtnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(TrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
}

int TFormHomo::ShowModal() { return ExecModal(*this); }

int32_t TFormHomo::GetValue() const { return HomogenizeValueOf(EditValue->text().toStdString()); }

// Integer division rounds down: 128 gives 12800 / 255 = 50%, and 254 gives 99%, so 100% appears
// only at 255.
void TFormHomo::ShowPercent() { LabelValue->setText(QString("%1%").arg(GetValue() * 100 / 255)); }

void TFormHomo::TrackBarChange() {
  // The text is rewritten only when its value differs, so a text that already means the bar's
  // value stays as typed.
  if (GetValue() != TrackBar->value()) EditValue->setText(QString::number(TrackBar->value()));
  ShowPercent();
}

void TFormHomo::EditValueKeyUp() {
  // The bar holds the value within its own range.
  const QSignalBlocker quiet(TrackBar);
  // The bar starts at 1, so a typed 0 puts it at 1; without the blocker, TrackBarChange would then
  // replace the typed 0 with 1.
  TrackBar->setValue(GetValue());
  ShowPercent();
}

void TFormHomo::Prepare(uint32_t foreColor) {
  // The grey is the plain average of red, green and blue, rounded down, and the density is its
  // complement: 0xFF0000 gives 255 / 3 = 85 and so 170.
  const int32_t g = (int32_t((foreColor >> 16) & 0xFF) + int32_t((foreColor >> 8) & 0xFF) +
                     int32_t(foreColor & 0xFF)) /
                    3;
  EditValue->setText(QString::number(255 - g));
  TrackBar->setValue(255 - g);
  // Needed because setValue sends no signal when the bar already stands at that value.
  ShowPercent();
}

void TFormHomo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  EditValue->setFocus();
  EditValue->selectAll();
}

bool TFormHomo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EditValue && event->type() == QEvent::KeyRelease) EditValueKeyUp();
  return QDialog::eventFilter(watched, event);
}

}  // namespace gesk
