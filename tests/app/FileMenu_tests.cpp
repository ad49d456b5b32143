// The File menu as it drops down, the recent files and folders, and the
// open dialog.

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <set>
#include <string>

#include "app/FileMenu.h"
#include "app/HeadlessMainWindow.h"
#include "app/OpenReaders.h"
#include "app/childwin.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "docfile/PackedDocument.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "image/Image32.h"
#include "platform/MessageBoxHost.h"
#include "support/TempDir.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

// Enabled() looks at these items alone, so File > New and File > Open, which stay on without a
// document, are checked separately.
const std::initializer_list<const char*> kDocumentItems = {
    "FileSaveItem",      "FileSaveAsItem",     "FileSaveAsFolderItem", "FileCloseItem",
    "FileRasterNewItem", "FileRasterCopyItem", "FilePrintItem"};

class FileMenu : public HeadlessMainWindow {
 protected:
  FileMenu() {
    // Any picture opens as a small page, except one named "bad".
    OpenReaders().loadImageFile = [](CImage32& image, const std::string& path, const std::string&,
                                     int&) {
      // The return value alone decides success. The search covers the whole path, so "bad" in a
      // folder name would refuse the file too.
      image.Resize(8, 8);
      return path.find("bad") == std::string::npos;
    };
  }
  // Both hooks are reached through free functions and outlast the fixture. The readers go back to
  // their defaults, and the runner is dropped because it captures a finished test's locals by
  // reference.
  ~FileMenu() override {
    OpenReaders() = DefaultOpenReaders();
    SetOpenDialogRunner({});
  }

  // Runs the handler of the dropping menu first, since that is what brings the items up to date;
  // reading isEnabled() alone could show the state of an earlier document.
  std::set<std::string> Enabled() {
    form->FileItemClick();
    std::set<std::string> on;
    for (const char* name : kDocumentItems)
      if (form->Item(name)->isEnabled()) on.insert(name);
    return on;
  }
  // One byte of content is enough, because the replaced loader judges the path and never reads the
  // file.
  std::string Touch(const std::string& name) {
    TempDir::Write(dir / name, "x");
    return dir / name;
  }
  // Uses EXPECT because ASSERT needs a function returning void. After a failed open the test goes
  // on with whichever child is active.
  TMDIChild* Page(const std::string& name) {
    EXPECT_TRUE(form->OpenFile(Touch(name), true)) << name;
    return form->GetActiveChild();
  }

  TempDir dir;
};

TEST_F(FileMenu, DocumentItemsFollowTheActiveDocument) {
  EXPECT_EQ(Enabled(), std::set<std::string>{});
  form->FileItemClick();
  EXPECT_TRUE(form->Item("FileNewItem")->isEnabled());
  EXPECT_TRUE(form->Item("FileOpenItem")->isEnabled());

  // The folder Save As needs a recent folder; opening one gives it.
  const std::set<std::string> all(kDocumentItems.begin(), kDocumentItems.end());
  // The upper-case extension also checks that the file type is recognised regardless of case.
  TMDIChild* jpg = Page("photo.JPG");
  EXPECT_EQ(Enabled(), all);
  // Only the engine's name changes and no file is written, so the extension alone turns Save off
  // while Save As stays on.
  jpg->GetEngine()->SetName(dir / "shapes.rvl");
  std::set<std::string> noSave = all;
  noSave.erase("FileSaveItem");
  EXPECT_EQ(Enabled(), noSave);
  jpg->GetEngine()->SetName("Untitled");
  EXPECT_EQ(Enabled(), all);
  // A transform left open turns off all the document items, Close and Print included.
  jpg->GetView()->BeginTransform();
  EXPECT_EQ(Enabled(), std::set<std::string>{});
}

TEST_F(FileMenu, RecentFilesAndFoldersAreNumberedItems) {
  // The newest entry goes to the front, so adding 15 down to 0 leaves /f/0.png at index 0 and
  // /f/15.png at index 15.
  for (int i = 15; i >= 0; --i) form->recentFiles.Add("/f/" + std::to_string(i) + ".png");
  form->recentFolders.Add("/b");
  form->recentFolders.Add("/a");
  form->FileItemClick();
  // Access keys are 1 to 9 for indexes 0 to 8, then 0 for index 9, then letters from q at index 10
  // to y at index 15.
  const struct {
    int index;
    const char* caption;
  } files[] = {{0, "&1  /f/0.png"},   {8, "&9  /f/8.png"},   {9, "&0  /f/9.png"},
               {10, "&q  /f/10.png"}, {11, "&w  /f/11.png"}, {15, "&y  /f/15.png"}};
  for (const auto& f : files) {
    QAction* item = form->Item("ReOpenItem" + std::to_string(f.index));
    EXPECT_EQ(item->text().toStdString(), f.caption);
    EXPECT_TRUE(item->isVisible());
  }
  // The open and save submenus show the same folder list. /a was added last, so /b is at index 1
  // with key 2, and index 2 has no entry and is hidden.
  for (const char* prefix : {"ReOpenFolder", "ReSaveFolder"}) {
    EXPECT_EQ(form->Item(prefix + std::string("1"))->text().toStdString(), "&2  /b");
    EXPECT_TRUE(form->Item(prefix + std::string("1"))->isVisible());
    EXPECT_FALSE(form->Item(prefix + std::string("2"))->isVisible());
  }
  EXPECT_TRUE(form->Item("FileRecentFolderItem")->isEnabled());
  // No document: the folder Save As stays off.
  EXPECT_FALSE(form->Item("FileSaveAsFolderItem")->isEnabled());

  // For review by eye: the menu and its recent files, open.
  if (const char* sheets = std::getenv("KV_SHEET_DIR")) {
    auto* menu = form->findChild<QMenu*>("FileItemMenu");
    auto* files = form->findChild<QMenu*>("FileRecentFileItemMenu");
    ASSERT_TRUE(menu && files);
    menu->popup(form->mapToGlobal(QPoint(0, 0)));
    QApplication::processEvents();
    files->popup(menu->geometry().topRight() + QPoint(0, 60));
    // popup() returns at once, so the events must run before the grab for both menus to be
    // painted.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString(sheets) + "/file-menu.png");
    files->hide();
    menu->hide();
  }
}

TEST_F(FileMenu, RecentEntriesWithoutAReaderAreRefused) {
  for (const char* name : {"page.kvxbin", "pen.bs"}) {
    form->recentFiles.Add(Touch(name));
    // Calls accumulate over the loop, so each refusal is measured as one more than the count
    // before it.
    const size_t boxes = headless.messageBox.Calls().size();
    EXPECT_EQ(form->ReopenRecentFile(0), 0) << name;
    ASSERT_EQ(headless.messageBox.Calls().size(), boxes + 1) << name;
    EXPECT_EQ(headless.messageBox.Calls().back().text, SjisToUtf8(GetMessageText(6)));
  }
  // Out of range: nothing.
  const size_t boxes = headless.messageBox.Calls().size();
  // Two files were added, so 2 is the first index past the end, and no folder was added at all.
  EXPECT_EQ(form->ReopenRecentFile(-1), 0);
  EXPECT_EQ(form->ReopenRecentFile(2), 0);
  EXPECT_EQ(form->OpenRecentFolder(0), 0);
  EXPECT_EQ(headless.messageBox.Calls().size(), boxes);
  // An openable one opens.
  form->recentFiles.Add(Touch("photo.jpg"));
  EXPECT_EQ(form->ReopenRecentFile(0), 1);
  EXPECT_EQ(form->DocumentWindowCount(), 1);
}

TEST_F(FileMenu, TheOpenDialogOpensEveryFileAndKeepsTheFilterOnlyAfterASuccess) {
  QStringList filters;
  QString folder;
  TOpenDialogAnswer answer{true, {}, 5};
  for (int i = 0; i < 5; ++i)
    answer.files << QString::fromStdString(Touch(std::to_string(i) + ".jpg"));
  // The runner captures answer by reference, so later changes to it take effect without installing
  // the runner again.
  SetOpenDialogRunner([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    folder = dialog.directory().absolutePath();
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
    // The stored index counts from 1: 4 selects filters[3], while 0, meaning nothing stored yet,
    // falls back to the first filter as 1 does.
    EXPECT_EQ(dialog.selectedNameFilter(), filters.value(form->lastOpenIndex <= 1 ? 0 : 3));
    return answer;
  });
  form->lastOpenIndex = 0;
  EXPECT_TRUE(form->OpenFileDialog(dir.Path().string()));
  EXPECT_EQ(form->DocumentWindowCount(), 5);
  EXPECT_EQ(form->lastOpenIndex, 5);
  EXPECT_EQ(folder.toStdString(), dir.Path().string());
  ASSERT_EQ(filters.size(), 9);
  EXPECT_EQ(filters[0].toStdString(),
            "画像ファイル (*.bmp *.png *.jpeg *.jpg *.tga *.tif *.tiff *.kvp *.kvx *.kvxbin "
            "*.kvxmob *.rvl *.psd)");
  EXPECT_EQ(filters[2].toStdString(), "kelvor+ (*.kvx+.kvxbin) (*.kvx *.kvxbin)");

  // The last file fails: the filter index stays.
  form->lastOpenIndex = 4;
  answer.files = {QString::fromStdString(Touch("6.jpg")), QString::fromStdString(Touch("bad.jpg"))};
  answer.filterIndex = 7;
  // 6.jpg still opens and stays, taking the count from 5 to 6, although the call as a whole
  // reports failure and filter 7 is not kept.
  EXPECT_FALSE(form->OpenFileDialog(""));
  EXPECT_EQ(form->DocumentWindowCount(), 6);
  EXPECT_EQ(form->lastOpenIndex, 4);
  // Cancelled: nothing.
  answer.ok = false;
  // The answer still lists two files, so an unchanged count shows that a cancelled dialog's files
  // are ignored.
  EXPECT_FALSE(form->OpenFileDialog(""));
  EXPECT_EQ(form->DocumentWindowCount(), 6);
}

TEST_F(FileMenu, TheOpenDialogPreviewsThePackedDocumentsThumbnail) {
  CMangaEngine page(nullptr, form->GetSystem());
  page.NewCanvas(600, 400, kLayer32);
  CImageTile32& pixels = page.GetLayer(0)->GetTile32();
  pixels.FillAll(0xFFFFFFFFu);
  const auto fill = [&](int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) pixels.SetPixel(x, y, colour);
  };
  fill(60, 40, 300, 200, 0xFF3366CCu);
  fill(260, 180, 280, 180, 0xFFE04020u);
  page.GetLayer(0)->RefreshAll();
  const std::string path = dir / "page.kvp";
  ASSERT_TRUE(WritePackedDocument(page, path, nullptr));
  QPixmap shown;
  SetOpenDialogRunner([&](QFileDialog& dialog) {
    auto* pane = dialog.findChild<QLabel*>("PreviewPane");
    EXPECT_NE(pane, nullptr);
    // ASSERT cannot be used in a lambda that returns a value, so a missing pane is left by hand
    // with a default answer, which counts as cancelled.
    if (pane == nullptr) return TOpenDialogAnswer{};
    dialog.resize(900, 480);
    dialog.show();
    dialog.selectFile(QString::fromStdString(path));
    // Emitted by hand so that the preview does not depend on selectFile() raising the signal.
    emit dialog.currentChanged(QString::fromStdString(path));
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    // Copied because the pane belongs to the dialog, while the checks run after the dialog call
    // has returned.
    shown = pane->pixmap();
    // For review by eye: the dialog with the page's thumbnail beside the list.
    if (const char* sheets = std::getenv("KV_SHEET_DIR"))
      dialog.grab().save(QString(sheets) + "/open-dialog-preview.png");
    return TOpenDialogAnswer{};
  });
  EXPECT_FALSE(form->OpenFileDialog(dir.Path().string()));
  ASSERT_FALSE(shown.isNull());
  const QImage picture = shown.toImage();
  // The stored thumbnail, shrunk into the pane: blue at the top left.
  EXPECT_EQ(picture.width(), 200);
  // The page's 600 pixels shrink to 200, a third, so pane pixel (40, 40) shows page pixel (120,
  // 120). That is inside the blue area and clear of the second rectangle, which starts at (260,
  // 180). The mask drops alpha.
  EXPECT_EQ(picture.pixel(40, 40) & 0xFFFFFFu, 0x3366CCu);
}

}  // namespace
}  // namespace gesk
