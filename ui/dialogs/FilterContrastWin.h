#pragma once

// The brightness and contrast form ("明るさ・コントラスト"): made at
// start-up with its labels and buttons, and never opened.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace gesk {

class TFormFilterContrast : public QDialog {
 public:
  TFormFilterContrast();

  QLabel *Label1, *Label2;
  QPushButton *BitBtnOk, *BitBtnCancel;
};

extern TFormFilterContrast* FormFilterContrast;

}  // namespace gesk
