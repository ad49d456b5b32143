/*
 * Asks for two scale percentages in one reusable modal form. An edit in either box is mirrored
 * into the other while the link box is checked. AskScale resets the boxes, runs the form and
 * returns the raw strings, so parsing and range checks are the caller's job.
 */
#include "ui/dialogs/ZoomWin.h"

#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>

#include "base/MessageText.h"
#include "base/TextConvert.h"

namespace gesk {

TFormZoom* FormZoom = nullptr;

TFormZoom::TFormZoom() : TDialogForm("TFormZoom", "拡大縮小") {
  AddLabel("LabelX", "X");
  EditX = AddEdit("EditX", "100");
  AddLabel("Label1", "%");
  AddLabel("LabelY", "Y");
  EditY = AddEdit("EditY", "100");
  AddLabel("Label2", "%");
  CheckBox = AddCheckBox("CheckBox", "縦横比を合わせる", true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("BitBtnOk");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("BitBtnCancel");
  layout()->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // textEdited is not sent for setText, so mirroring one box into the other cannot echo back and
  // forth.
  connect(EditX, &QLineEdit::textEdited, this, [this] { EditXKeyUp(); });
  connect(EditY, &QLineEdit::textEdited, this, [this] { EditYKeyUp(); });
}

void TFormZoom::EditXKeyUp() {
  if (CheckBox->isChecked()) EditY->setText(EditX->text());
}

void TFormZoom::EditYKeyUp() {
  if (CheckBox->isChecked()) EditX->setText(EditY->text());
}

bool TFormZoom::AskScale(bool fixed, std::string& x, std::string& y) {
  EditX->setText("100");
  EditY->setText("100");
  setWindowTitle(QString::fromStdString(SjisToUtf8(GetMessageText(fixed ? 208 : 207))));
  // Any answer but 1 leaves x and y untouched.
  if (ShowModal() != 1) return false;
  x = EditX->text().toStdString();
  y = EditY->text().toStdString();
  return true;
}

void TFormZoom::showEvent(QShowEvent* event) {
  TDialogForm::showEvent(event);
  EditX->setFocus();
  // With the text selected, the first key typed replaces it.
  EditX->selectAll();
}

}  // namespace gesk
