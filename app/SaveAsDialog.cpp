// The Save As file dialog and its seam (SaveAsDialog.h).

#include "app/SaveAsDialog.h"

#include <QFileDialog>
#include <QStringList>

namespace gesk {
namespace {

// Created on first use, so it can be set during static initialization; it starts empty.
TSaveAsRunner& Runner() {
  static TSaveAsRunner runner;
  return runner;
}

}  // namespace

void SetSaveAsRunner(TSaveAsRunner runner) { Runner() = std::move(runner); }

// Clearing first keeps an earlier path from passing as a new choice. False covers no runner, a
// refusal and an empty path alike, so true means chosen is filled.
bool RunSaveAsDialog(TSaveAsRequest& request) {
  request.chosen.clear();
  return Runner() && Runner()(request) && !request.chosen.empty();
}

bool RunQtSaveAsDialog(TSaveAsRequest& request) {
  QFileDialog dialog(request.owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!request.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList filters;
  for (const std::string& f : request.filters) filters << QString::fromStdString(f);
  dialog.setNameFilters(filters);
  // The index counts from 1; one out of range leaves Qt's own selection.
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  // Qt appends this only to a name typed without a suffix.
  dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
  if (!request.initialDir.empty()) dialog.setDirectory(QString::fromStdString(request.initialDir));
  dialog.selectFile(QString::fromStdString(request.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  request.chosen = dialog.selectedFiles().first().toStdString();
  return true;
}

// The order of the entries is what SaveAsFilterIndex counts, so change both together.
std::string SaveAsFilter() {
  return std::string("kelvor+") + " (*.kvp)|*.kvp|" + "kelvor+" +
         " (*.kvx+.kvxbin)|*.kvx|PSD (*.psd)|*.psd|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|TARGA "
         "(*.tga)|*.tga|JPEG (*.jpg)|*.jpg|TIFF (*.tif)|*.tif";
}

// Expects a lower-case extension with its dot: ".png" gives 4, the fourth entry, while ".PNG" or
// an unknown one gives 1, the *.kvp entry.
int SaveAsFilterIndex(const std::string& extension) {
  if (extension == ".kvx") return 2;
  if (extension == ".psd") return 3;
  if (extension == ".png") return 4;
  if (extension == ".bmp") return 5;
  if (extension == ".tga") return 6;
  if (extension == ".jpg" || extension == ".jpeg") return 7;
  if (extension == ".tif" || extension == ".tiff") return 8;
  return 1;
}

}  // namespace gesk
