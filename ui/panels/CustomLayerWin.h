#pragma once

// The dialog that saves the current layer's settings into a custom layer
// preset: the slot to save into, the preset's name (OK only with a name)
// and a line describing the layer.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <functional>

namespace gesk {

class TFormCustomLayer : public QDialog {
 public:
  TFormCustomLayer();

  // 1 for OK, 2 for Cancel.
  int ShowModal();
  void EditNameChange();
  // Tests answer the shows in place of a person: the function fills the
  // controls and gives the result. Without one the dialog runs modally.
  static std::function<int(TFormCustomLayer&)>& ScriptedShow();

  QLabel *LabelUpdate, *LabelName;
  QComboBox* ComboBox;
  QLineEdit* EditName;
  QPushButton *BitBtnOk, *BitBtnCancel;
  QStatusBar* StatusBar;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TFormCustomLayer* FormCustomLayer;

}  // namespace gesk
