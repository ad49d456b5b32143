/*
 * Drives the modal folder dialog from a zero-delay timer and checks the path returned on
 * acceptance, with its trailing slash, and the empty string returned on closing.
 */
#include "ui/FolderChooser.h"

#include <gtest/gtest.h>
#include <QFileDialog>
#include <QTimer>

#include "support/QtTestApp.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

TEST(ChooseFolder, GivesTheFolderWithItsSeparatorOrNothingOnCancel) {
  CQtTestApp app;
  TempDir dir;
  const std::string folder = dir / "\xE7\xB4\xA0\xE6\x9D\x90";  // a Japanese folder name
  std::filesystem::create_directory(folder);
  QString title;
  // Queued first because ChooseFolder blocks; the timer fires inside the dialog's own event loop.
  // Capturing by reference works since the call returns before these locals end.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    dialog->setDirectory(QString::fromStdString(folder));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept through QDialog
  });
  EXPECT_EQ(ChooseFolder(nullptr), folder + "/");
  EXPECT_EQ(title.toStdString(), "フォルダを選択してください");

  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_EQ(ChooseFolder(nullptr), "");
}

}  // namespace
}  // namespace gesk
