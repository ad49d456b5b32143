#pragma once

// The scanner session's two dialogs: the device list and the device's own
// settings (mode and resolution).

#include <QListWidget>

#include "fileio/TwainSane.h"
#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormScanSource : public TDialogForm {
 public:
  TFormScanSource();
  QListWidget* ListBoxSource;
};

class TFormScanOption : public TDialogForm {
 public:
  TFormScanOption();
  // Fills the controls from the device and, after OK, sets it from them.
  void Fill(CScanOptions& options);
  void Apply(CScanOptions& options) const;

  QComboBox* ComboBoxMode;
  QComboBox* ComboBoxResolution;  // a list device's values, else typed in
};

extern TFormScanSource* FormScanSource;
extern TFormScanOption* FormScanOption;

// The dialogs above as the session asks them.
class CDialogScanChooser : public CScanChooser {
 public:
  bool ChooseDevice(const std::vector<TScanDevice>& devices, size_t& index) override;
  bool EditOptions(CScanOptions& options) override;
};

}  // namespace gesk
