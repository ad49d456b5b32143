#pragma once

// What every dialog form shares while its work is still to come: a hidden
// dialog named like its global instance, its named controls, a modal show
// that returns at once (ui/dialogs/ModalSeam.h) and calls recorded in the
// call log (base/CallLog.h).

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <initializer_list>
#include <string>

namespace gesk {

class TDialogForm : public QDialog {
 public:
  // formClass names the calls ("TFormRot") and, without its T, the object
  // ("FormRot"); section is the form's part of the settings, if it has one.
  TDialogForm(const char* formClass, const char* caption, const char* section = "");

  // mrOk or mrCancel.
  int ShowModal();
  void SaveSettings();

 protected:
  void Record(const char* member, std::initializer_list<double> args = {},
              const std::string& text = {}) const;
  QLineEdit* AddEdit(const char* name, const char* text);
  // An up-down control with its edit.
  QSpinBox* AddUpDown(const char* name, int minimum, int maximum, int position);
  QCheckBox* AddCheckBox(const char* name, const char* text, bool checked);
  QComboBox* AddComboBox(const char* name, std::initializer_list<const char*> items, int index,
                         bool editable = false);
  QSlider* AddTrackBar(const char* name, int minimum, int maximum, int position);
  QLabel* AddLabel(const char* name, const char* text);

 private:
  std::string formClass_;
  std::string section_;
};

}  // namespace gesk
