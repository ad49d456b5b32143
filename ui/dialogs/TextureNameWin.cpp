/*
 * Asks for a file name and checks it at every change of the text. Validate() joins folder, edit
 * and extension label, and sets the OK button and the status text from the outcome. Assigning
 * folder or the label does not run the check by itself.
 */
#include "ui/dialogs/TextureNameWin.h"

#include <filesystem>
#include <system_error>

#include "base/PathHelpers.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

TFormTextureName* FormTextureName = nullptr;

TFormTextureName::TFormTextureName() : TDialogForm("TFormTextureName", "パターン名の変更") {
  // The controls sit at fixed coordinates, which the base form's layout would not leave alone.
  delete layout();
  setFixedSize(188, 97);
  EditName = Place(new QLineEdit(this), "EditName", 8, 8, 128, 22);
  LabelExt = Place(new QLabel(this), "LabelExt", 140, 12, 44, 16);
  BitBtnOk = Place(new QPushButton("OK", this), "BitBtnOk", 8, 40, 80, 26);
  BitBtnCancel = Place(new QPushButton(QString::fromUtf8("キャンセル"), this), "BitBtnCancel", 100,
                       40, 80, 26);
  BitBtnOk->setDefault(true);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  StatusBar->setGeometry(0, 75, 188, 22);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(EditName, &QLineEdit::textChanged, this, [this] { Validate(); });
}

std::string TFormTextureName::NewFileName() const {
  return EditName->text().toStdString() + LabelExt->text().toStdString();
}

// A taken name overrides the message for an invalid one. The pattern's present name also counts as
// taken while its file is there.
void TFormTextureName::Validate() {
  QString message;
  bool valid = IsValidFileName(EditName->text().toStdString());
  if (!valid) message = QString::fromUtf8("不正なファイル名です");
  if (!folder.empty()) {
    std::error_code error;
    // With the error code this overload does not throw; a failed lookup returns false and counts
    // as a free name.
    if (std::filesystem::exists(folder + NewFileName(), error)) {
      message = QString::fromUtf8("ファイル名が重複しています");
      valid = false;
    }
  } else {
    // Without a folder there is nothing to rename, so OK stays off even for a valid name.
    valid = false;
  }
  BitBtnOk->setEnabled(valid);
  if (StatusBar->currentMessage() != message) StatusBar->showMessage(message);
}

void TFormTextureName::FormActivate() {
  EditName->setFocus();
  EditName->selectAll();
}

}  // namespace gesk
