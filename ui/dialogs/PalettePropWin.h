#pragma once

// The palette entry dialog: the name and the R, G and B of one colour. The
// palette panel fills and reads the edits itself.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gesk {

class TFormPaletteProp : public QDialog {
 public:
  explicit TFormPaletteProp(QWidget* parent = nullptr);

  // mrOk or mrCancel.
  int ShowModal();
  void FormActivate();

  QLabel* LabelName;
  QLineEdit* EditName;
  QLabel* Label1;
  QLineEdit* EditR;
  QLabel* Label2;
  QLineEdit* EditG;
  QLabel* Label3;
  QLineEdit* EditB;
  QPushButton* BitBtnOk;
  QPushButton* BitBtnCancel;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace gesk
