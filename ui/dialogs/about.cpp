/*
 * Builds a dialog of fixed size with logo, OK button and status bar in its constructor, which
 * ShowModal can then run as often as needed through ExecModal.
 */
#include "ui/dialogs/about.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "ui/ResourceWin.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {

TAboutBox* AboutBox = nullptr;

QString TAboutBox::VersionText() {
  // The compiler fills in the date when this file is compiled, so relinking alone does not renew
  // it.
  return QStringLiteral("kelvor+ version 1.0  (built " __DATE__ ")");
}

TAboutBox::TAboutBox() {
  setObjectName("AboutBox");
  setWindowTitle(QString::fromUtf8("バージョン情報"));
  auto* layout = new QVBoxLayout(this);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  const QPixmap logo = ResourcePixmap("Logo");
  Image1->setPixmap(logo);
  // In logical units: a logo 200 pixels wide with a device pixel ratio of 2 takes up 100.
  Image1->setFixedSize(logo.deviceIndependentSize().toSize());
  layout->addWidget(Image1, 0, Qt::AlignHCenter);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  BitBtn1 = buttons->button(QDialogButtonBox::Ok);
  BitBtn1->setObjectName("BitBtn1");
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  StatusBar->showMessage(VersionText());
  layout->addWidget(StatusBar);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TAboutBox::ShowModal() {
  // Focus is set anew at each showing, so the keyboard starts on OK.
  BitBtn1->setFocus();
  return ExecModal(*this);
}

}  // namespace gesk
