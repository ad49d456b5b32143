/*
 * Lays out a fixed 300 by 120 dialog at absolute positions, with no layout object. The labels and
 * buttons are children of the form, so Qt deletes them along with it; the constructor connects no
 * signals.
 */
#include "ui/dialogs/FilterContrastWin.h"

namespace gesk {

TFormFilterContrast* FormFilterContrast = nullptr;

TFormFilterContrast::TFormFilterContrast() {
  setObjectName("FormFilterContrast");
  setWindowTitle(QString::fromUtf8("明るさ・コントラスト"));
  setFixedSize(300, 120);
  Label1 = new QLabel(QString::fromUtf8("明るさ"), this);
  Label1->setObjectName("Label1");
  Label1->move(8, 14);
  Label2 = new QLabel(QString::fromUtf8("コントラスト"), this);
  Label2->setObjectName("Label2");
  Label2->move(8, 50);
  BitBtnOk = new QPushButton("OK", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnOk->setGeometry(136, 88, 75, 25);
  BitBtnCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  BitBtnCancel->setGeometry(217, 88, 75, 25);
}

}  // namespace gesk
