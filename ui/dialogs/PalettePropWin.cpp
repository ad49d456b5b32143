/*
 * Lays out the palette entry dialog at fixed positions and ends it with mrOk or mrCancel. The
 * edits are neither checked nor reset here: whoever opens the dialog fills them before ShowModal
 * and reads them after mrOk.
 */
#include "ui/dialogs/PalettePropWin.h"

#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

TFormPaletteProp::TFormPaletteProp(QWidget* parent) : QDialog(parent) {
  setObjectName("FormPaletteProp");
  setWindowTitle(QString::fromUtf8("パレット情報"));
  // CustomizeWindowHint drops the default window decorations, so only the title bar asked for here
  // is requested.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(226, 101);
  LabelName = Place(new QLabel(QString::fromUtf8("名前"), this), "LabelName", 8, 12, 40, 16);
  EditName = Place(new QLineEdit(this), "EditName", 48, 8, 170, 22);
  Label1 = Place(new QLabel("R", this), "Label1", 8, 42, 12, 16);
  EditR = Place(new QLineEdit("255", this), "EditR", 22, 38, 44, 22);
  Label2 = Place(new QLabel("G", this), "Label2", 80, 42, 12, 16);
  EditG = Place(new QLineEdit("255", this), "EditG", 94, 38, 44, 22);
  Label3 = Place(new QLabel("B", this), "Label3", 152, 42, 12, 16);
  EditB = Place(new QLineEdit("255", this), "EditB", 166, 38, 44, 22);
  BitBtnOk = Place(new QPushButton("OK", this), "BitBtnOk", 40, 68, 72, 26);
  BitBtnCancel = Place(new QPushButton(QString::fromUtf8("キャンセル"), this), "BitBtnCancel", 118,
                       68, 72, 26);
  // Enter pressed in one of the edits then acts as OK.
  BitBtnOk->setDefault(true);
  connect(BitBtnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

int TFormPaletteProp::ShowModal() { return ExecModal(*this); }

void TFormPaletteProp::FormActivate() {
  EditName->setFocus();
  EditName->selectAll();
}

// Runs at each showing, so the name is selected again every time and typing replaces it.
void TFormPaletteProp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

}  // namespace gesk
