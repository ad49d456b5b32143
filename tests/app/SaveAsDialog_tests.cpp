// The Qt side of Save As: the file dialog as the program shows it, and the
// filter entries as Qt reads them.

#include "app/SaveAsDialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <set>
#include <string>

#include "fileio/FileFilters.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

class QtDialogs : public ::testing::Test {
 protected:
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  TempDir dir;
};

// The names a dialog with this filter entry lists in the folder.
std::set<std::string> Listed(const std::string& folder, const std::string& entry) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(QString::fromStdString(entry));
  auto* model = dialog.findChild<QFileSystemModel*>();
  EXPECT_NE(model, nullptr);
  if (model == nullptr) return {};
  dialog.setDirectory(QString::fromStdString(folder));
  // Every entry asked about here lists something: wait for the folder's
  // files to arrive from the model's thread.
  const QModelIndex root = model->index(QString::fromStdString(folder));
  EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) > 0; }, 5000)) << entry;
  QTest::qWait(50);
  std::set<std::string> names;
  for (int row = 0; row < model->rowCount(root); ++row)
    names.insert(model->fileName(model->index(row, 0, root)).toStdString());
  return names;
}

TEST_F(QtDialogs, FilterEntriesMatchTheirPatterns) {
  for (const char* file : {"a.kvx", "a.kvxbin", "a.kvp", "a.png", "a.JPEG"})
    TempDir::Write(dir / file, "");
  const std::string folder = dir.Path().string();
  const auto open = ToDialogFilters(BuildOpenFilter());
  EXPECT_EQ(Listed(folder, open[2]), (std::set<std::string>{"a.kvx", "a.kvxbin"}));
  EXPECT_EQ(Listed(folder, open[1]), (std::set<std::string>{"a.kvp"}));
  EXPECT_EQ(Listed(folder, open[0]).size(), 5u);
  EXPECT_EQ(Listed(folder, ToDialogFilters(SaveAsFilter())[1]), (std::set<std::string>{"a.kvx"}));
}

// The program's dialog: filters, the one selected, the name, the folder and
// the default extension; Save with a bare name gives the packed extension.
TEST_F(QtDialogs, SaveAsDialogAsShown) {
  TSaveAsRequest request;
  request.filters = ToDialogFilters(SaveAsFilter());
  request.filterIndex = 3;
  request.defaultSuffix = "kvp";
  request.fileName = "Cover";
  request.initialDir = dir.Path().string();
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters().size(), 8);
    EXPECT_EQ(dialog->selectedNameFilter().toStdString(), "PSD (*.psd) (*.psd)");
    EXPECT_EQ(dialog->defaultSuffix(), "kvp");
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.Path().string());
    if (const char* sheets = std::getenv("KV_SHEET_DIR")) {
      dialog->resize(760, 460);
      dialog->grab().save(QString::fromUtf8(sheets) + "/save_as_dialog.png");
    }
    // Typed without an extension.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (edit) edit->setText("page");
    static_cast<QDialog*>(dialog)->accept();  // the dialog's own accept, as Save does
  });
  ASSERT_TRUE(RunQtSaveAsDialog(request));
  EXPECT_TRUE(seen);
  EXPECT_EQ(request.chosen, dir / "page.kvp");
}

}  // namespace
}  // namespace gesk
