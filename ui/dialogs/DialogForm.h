#pragma once

// What every dialog form shares: a hidden dialog named like its global
// instance, its named controls, OK and Cancel, and a modal show (scripted in
// tests, ui/dialogs/ModalSeam.h).

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <functional>
#include <initializer_list>
#include <string>

namespace gesk {

class TDialogForm : public QDialog {
 public:
  // formClass without its T names the object ("TFormRot": "FormRot").
  TDialogForm(const char* formClass, const char* caption);

  // mrOk or mrCancel. FormActivate runs first.
  int ShowModal();

  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 protected:
  virtual void FormActivate() {}
  // Runs fill with the form's change handlers quiet: the form filling its
  // own controls is no edit of the user's.
  void Quietly(const std::function<void()>& fill);
  bool Filling() const { return filling_; }
  // The handler runs when the text or the selection changes other than by
  // the form itself (typing, or a caller or test filling the control).
  void OnEdited(QLineEdit* edit, std::function<void()> handler);
  void OnSelected(QComboBox* box, std::function<void()> handler);
  // OK and Cancel in the desktop's order; Escape cancels.
  QDialogButtonBox* AddButtons();
  // Moves the controls into a grid, one list per row (null leaves a cell
  // empty), placed at the top of the form.
  void ArrangeRows(std::initializer_list<std::initializer_list<QWidget*>> rows);
  // An edit whose input method is off.
  QLineEdit* AddNumberEdit(const char* name, const char* text);

  QLineEdit* AddEdit(const char* name, const char* text);
  // An up-down control with its edit.
  QSpinBox* AddUpDown(const char* name, int minimum, int maximum, int position);
  QCheckBox* AddCheckBox(const char* name, const char* text, bool checked);
  QComboBox* AddComboBox(const char* name, std::initializer_list<const char*> items, int index,
                         bool editable = false);
  QSlider* AddTrackBar(const char* name, int minimum, int maximum, int position);
  QLabel* AddLabel(const char* name, const char* text);

 private:
  bool filling_ = false;
};

}  // namespace gesk
