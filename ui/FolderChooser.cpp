/*
 * Runs a modal folder picker and returns the first selected path with a separator at its end.
 */
#include "ui/FolderChooser.h"

#include <QFileDialog>

#include "base/PathHelpers.h"

namespace gesk {

std::string ChooseFolder(QWidget* owner) {
  QFileDialog dialog(owner, QStringLiteral("フォルダを選択してください"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Accepting with nothing selected counts as cancelling, which keeps first() off an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return AddTrailingBackslash(dialog.selectedFiles().first().toStdString());
}

}  // namespace gesk
