/*
 * Builds a small fixed-layout dialog in which a save slot is picked and a name typed, and runs it
 * modally. The controls are public, so a caller can fill them before ShowModal and read them after
 * it returns.
 */
#include "ui/panels/CustomLayerWin.h"

#include <QGuiApplication>
#include <QScreen>

namespace gesk {

TFormCustomLayer* FormCustomLayer = nullptr;

TFormCustomLayer::TFormCustomLayer() {
  setObjectName("FormCustomLayer");
  setWindowTitle(QString::fromUtf8("カスタム設定"));
  setAttribute(Qt::WA_InputMethodEnabled, false);
  resize(260, 111);
  LabelUpdate = new QLabel(QString::fromUtf8("保存先の指定"), this);
  LabelUpdate->setGeometry(8, 10, 80, 16);
  ComboBox = new QComboBox(this);
  ComboBox->setObjectName("ComboBox");
  ComboBox->setGeometry(92, 8, 157, 22);
  LabelName = new QLabel(QString::fromUtf8("名前"), this);
  LabelName->setGeometry(8, 37, 80, 16);
  EditName = new QLineEdit(this);
  EditName->setObjectName("EditName");
  EditName->setGeometry(92, 35, 157, 22);
  BitBtnOk = new QPushButton("OK", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnOk->setGeometry(92, 62, 75, 24);
  BitBtnOk->setDefault(true);
  BitBtnCancel = new QPushButton("Cancel", this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  BitBtnCancel->setGeometry(174, 62, 75, 24);
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  // With no layout, the bar is placed by hand: its top is at 91, below the buttons, which end at
  // 86.
  StatusBar->setGeometry(0, 111 - 20, 260, 20);
  connect(EditName, &QLineEdit::textChanged, this, [this] { EditNameChange(); });
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The static lives inside the function, so it is constructed on first call; assigning through the
// returned reference installs a script, and an empty one restores the modal run.
std::function<int(TFormCustomLayer&)>& TFormCustomLayer::ScriptedShow() {
  static std::function<int(TFormCustomLayer&)> script;
  return script;
}

void TFormCustomLayer::EditNameChange() { BitBtnOk->setEnabled(!EditName->text().isEmpty()); }

void TFormCustomLayer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // On a 1920x1080 screen at the origin, (959, 539) minus (129, 55) puts the corner at (830, 484).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  EditName->setFocus();
  EditName->selectAll();
}

int TFormCustomLayer::ShowModal() {
  if (ScriptedShow()) return ScriptedShow()(*this);
  // Escape or closing the window also rejects, giving 2.
  return exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace gesk
