/*
 * Connects a scanner session to two modal dialogs, one to pick a device and one to set its mode
 * and resolution. CDialogScanChooser fills the dialog, shows it and reads it back only after OK.
 * It uses the global forms, and a form that was not created counts as a cancel.
 */
#include "ui/dialogs/ScanSourceWin.h"

#include <QFormLayout>

#include "ui/dialogs/ModalSeam.h"

namespace gesk {

TFormScanSource* FormScanSource = nullptr;
TFormScanOption* FormScanOption = nullptr;

TFormScanSource::TFormScanSource() : TDialogForm("TFormScanSource", "ソースの選択") {
  ListBoxSource = new QListWidget(this);
  ListBoxSource->setObjectName("ListBoxSource");
  layout()->addWidget(ListBoxSource);
  AddButtons();
  QObject::connect(ListBoxSource, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// Both boxes start empty because their choices depend on the device; Fill must run before each
// show.
TFormScanOption::TFormScanOption() : TDialogForm("TFormScanOption", "スキャナの設定") {
  AddLabel("LabelMode", "モード");
  ComboBoxMode = AddComboBox("ComboBoxMode", {}, -1);
  AddLabel("LabelResolution", "解像度 (dpi)");
  ComboBoxResolution = AddComboBox("ComboBoxResolution", {}, -1, true);
  AddButtons();
}

void TFormScanOption::Fill(CScanOptions& options) {
  Quietly([&] {
    ComboBoxMode->clear();
    for (const std::string& mode : options.Choices("mode"))
      ComboBoxMode->addItem(QString::fromStdString(mode));
    // The items have to be in the list before this line, because a box that is not editable can
    // only select a text it already holds. A device without modes leaves the box empty and
    // disabled, and Apply then skips the mode.
    ComboBoxMode->setCurrentText(QString::fromStdString(options.Text("mode")));
    ComboBoxMode->setEnabled(ComboBoxMode->count() > 0);
    ComboBoxResolution->clear();
    bool range = false;
    const std::vector<double> allowed = options.Allowed("resolution", range);
    // A device with a list, say 75, 150 and 300, gets these as items. For a range the list stays
    // empty and the user types the value.
    if (!range)
      for (double value : allowed) ComboBoxResolution->addItem(QString::number(value));
    ComboBoxResolution->setEditText(QString::number(options.Number("resolution")));
  });
}

void TFormScanOption::Apply(CScanOptions& options) const {
  if (ComboBoxMode->count() > 0) options.SetText("mode", ComboBoxMode->currentText().toStdString());
  bool ok = false;
  const double resolution = ComboBoxResolution->currentText().toDouble(&ok);
  // A text that is no number is not passed on, so the device keeps its resolution.
  if (ok) options.SetNumber("resolution", resolution);
}

bool CDialogScanChooser::ChooseDevice(const std::vector<TScanDevice>& devices, size_t& index) {
  if (FormScanSource == nullptr) return false;
  FormScanSource->ListBoxSource->clear();
  for (const TScanDevice& device : devices)
    FormScanSource->ListBoxSource->addItem(
        QString::fromStdString(device.name + "  (" + device.label + ")"));
  // The first device is preselected, so OK without a click picks it. With no devices the current
  // row stays -1 and the check after the dialog returns false.
  FormScanSource->ListBoxSource->setCurrentRow(0);
  if (FormScanSource->ShowModal() != mrOk) return false;
  const int row = FormScanSource->ListBoxSource->currentRow();
  if (row < 0) return false;
  // The list was cleared and filled in the order of devices, so the row is the index into that
  // vector. On every false return index is left untouched.
  index = size_t(row);
  return true;
}

bool CDialogScanChooser::EditOptions(CScanOptions& options) {
  if (FormScanOption == nullptr) return false;
  FormScanOption->Fill(options);
  if (FormScanOption->ShowModal() != mrOk) return false;
  FormScanOption->Apply(options);
  return true;
}

}  // namespace gesk
