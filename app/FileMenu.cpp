// The File menu as it drops down, the recent files and folders, and the
// open dialog.

#include "app/FileMenu.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QMdiArea>

#include <algorithm>

#include "app/DocumentLocks.h"
#include "app/OpenReaders.h"
#include "app/PreviewFormats.h"
#include "app/ProgressWin.h"
#include "app/childwin.h"
#include "app/main.h"
#include "base/ClipboardExchange.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "fileio/FileFilters.h"
#include "platform/MessageBoxHost.h"
#include "ui/dialogs/SleepPSDWin.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

constexpr int kUnsupportedExtensionText = 6;

// Empty until SetOpenDialogRunner fills it; while it is empty OpenFileDialog uses RunModal.
TOpenDialogRunner& Runner() {
  static TOpenDialogRunner runner;
  return runner;
}

TOpenDialogAnswer RunModal(QFileDialog& dialog) {
  TOpenDialogAnswer answer;
  answer.ok = dialog.exec() == QDialog::Accepted;
  answer.files = dialog.selectedFiles();
  // Counted from 1, so the third filter gives 3. A selected filter that is not in the list makes
  // indexOf return -1 and the result 0, which OpenFileDialog later treats like 1.
  answer.filterIndex = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
  return answer;
}

// The folder of a path: the text before its last '/'.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // With no slash the result is empty, and OpenFileDialog then leaves the dialog's directory
  // alone.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The caption prefix of recent file i: "&1  " .. "&9  ", "&0  ", then the
// letters of the keyboard's top row.
std::string RecentFilePrefix(int i) {
  static const char kLetters[] = "qwerty";
  if (i < 9) return std::string("&").append(std::to_string(i + 1)).append("  ");
  if (i == 9) return "&0  ";
  // Entry 10 gets "&q" and entry 15 "&y"; the min keeps a higher number on the last letter instead
  // of running past the array.
  return std::string("&") + kLetters[std::min(i - 10, 5)] + "  ";
}

}  // namespace

QStringList OpenDialogNameFilters(const std::string& filter) {
  QStringList filters;
  // The order must be kept, because lastOpenIndex remembers a filter by its position.
  for (const std::string& entry : ToDialogFilters(filter)) filters << QString::fromStdString(entry);
  return filters;
}

void SetOpenDialogRunner(TOpenDialogRunner runner) { Runner() = std::move(runner); }

// Works out the menu's state from nothing each time it drops down: the document commands are first
// switched off, then allowed again as the active document permits.
void TMainForm::FileItemClick() {
  for (const char* name :
       {"FileSaveItem", "FileSaveAsItem", "FileSaveAsFolderItem", "FileCloseItem",
        "FileRasterNewItem", "FileRasterCopyItem", "FilePrintItem"})
    Item(name)->setEnabled(false);
  Item("FileNewClipItem")->setEnabled(ClipboardHasDib());
  Item("FilePSDItem")->setEnabled(FormSleepPSD == nullptr || !FormSleepPSD->isVisible());
  Item("FileTabletMode0Item")->setChecked(tabletMode == 0);
  Item("FileTabletMode1Item")->setChecked(tabletMode == 1);

  TMDIChild* child = GetActiveChild();
  // While the progress window is visible the document commands stay off, even with a document
  // open.
  const bool progress = FormProgress != nullptr && FormProgress->isVisible();
  if (!progress && child != nullptr && child->GetEngine() != nullptr) {
    const std::string& name = child->GetEngine()->GetName();
    // "Untitled" has no extension to test but may be saved, since FileSaveItemClick turns that
    // case into Save As. A document with an extension that cannot be saved still keeps Save As and
    // the others.
    bool save = name == "Untitled" || IsSavableExtension(LowerFileExtension(name));
    bool others = true;
    // An unfinished transformation blocks all seven commands, closing included.
    if (child->GetView()->IsTransforming()) save = others = false;
    Item("FileSaveItem")->setEnabled(save);
    for (const char* name : {"FileSaveAsItem", "FileSaveAsFolderItem", "FileRasterNewItem",
                             "FileRasterCopyItem", "FilePrintItem", "FileCloseItem"})
      Item(name)->setEnabled(others);
  }

  Item("FileRecentFileItem")->setEnabled(recentFiles.Count() > 0);
  // All sixteen entries are hidden first, so that none is left over from a longer list.
  for (int i = 0; i < 16; ++i) Item("ReOpenItem" + std::to_string(i))->setVisible(false);
  for (int i = 0; i < std::min(recentFiles.Count(), 16); ++i) {
    QAction* item = Item("ReOpenItem" + std::to_string(i));
    item->setText(QString::fromStdString(RecentFilePrefix(i) + recentFiles.Entry(i)));
    item->setVisible(true);
  }

  Item("FileRecentFolderItem")->setEnabled(recentFolders.Count() > 0);
  QAction* saveFolders = Item("FileSaveAsFolderItem");
  // Comes after the document checks above and can only switch the item off: saving to a recent
  // folder needs both a usable document and a folder in the list.
  if (saveFolders->isEnabled()) saveFolders->setEnabled(recentFolders.Count() > 0);
  for (int i = 0; i < 8; ++i) {
    Item("ReOpenFolder" + std::to_string(i))->setVisible(false);
    Item("ReSaveFolder" + std::to_string(i))->setVisible(false);
  }
  for (int i = 0; i < std::min(recentFolders.Count(), 8); ++i) {
    // With at most eight folders a single digit is enough as the shortcut, "&1" to "&8".
    const QString caption = QString::fromStdString(
        std::string("&").append(std::to_string(i + 1)).append("  ").append(recentFolders.Entry(i)));
    for (const char* prefix : {"ReOpenFolder", "ReSaveFolder"}) {
      QAction* item = Item(prefix + std::to_string(i));
      item->setText(caption);
      item->setVisible(true);
    }
  }
}

void TMainForm::FileOpenItemClick() {
  OpenFileDialog(FolderOf(lastOpenFile));
  RefreshAfterCommand();
}

void TMainForm::FormDblClick() { OpenFileDialog(FolderOf(lastOpenFile)); }

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // Only double-clicks on the MDI area's own background arrive for the viewport. Returning true
  // ends the event there; everything else goes on to the base class.
  if (MdiArea != nullptr && watched == MdiArea->viewport() &&
      event->type() == QEvent::MouseButtonDblClick) {
    FormDblClick();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::OpenFileDialog(const std::string& folder) {
  // Qt's own dialog, so that the previews can have their pane beside it.
  QFileDialog dialog(this);
  dialog.setObjectName("OpenDialog");
  // Must be set before the preview pane is attached, because a native dialog offers no Qt widgets
  // to put a pane beside.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  AttachPreviewPane(dialog);
  const QStringList filters = OpenDialogNameFilters(BuildOpenFilter());
  dialog.setNameFilters(filters);
  // Index 0 and 1 both name the first entry.
  const int index = std::clamp(lastOpenIndex, 1, int(filters.size()));
  // The index counts from 1 and the list from 0, so a lastOpenIndex of 3 selects filters[2].
  dialog.selectNameFilter(filters.value(index - 1));
  if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
  const TOpenDialogAnswer answer = Runner() ? Runner()(dialog) : RunModal(dialog);
  if (!answer.ok) return false;
  bool result = false;
  // Every chosen file is tried, and result holds the outcome of the last one. That outcome also
  // decides whether the filter is remembered.
  for (const QString& file : answer.files) result = OpenFile(file.toStdString(), true);
  if (result) lastOpenIndex = answer.filterIndex;
  return result;
}

int TMainForm::ReopenRecentFile(int index) {
  if (index < 0 || index >= recentFiles.Count()) return 0;
  // A copy of the entry, so the path stays valid should the list change while the file is being
  // opened.
  const std::string path = recentFiles.Entry(index);
  int result = 0;
  // The list may name a file whose extension cannot be opened; it is then reported instead of
  // being passed to OpenFile.
  if (IsOpenableExtension(LowerFileExtension(path)))
    result = OpenFile(path, true) ? 1 : 0;
  else
    ShowMessageBox(this, GetMessageText(kUnsupportedExtensionText), kMessageIconInformation,
                   kMessageButtonsOk);
  RefreshAfterCommand();
  return result;
}

int TMainForm::OpenRecentFolder(int index) {
  if (index < 0 || index >= recentFolders.Count()) return 0;
  const std::string folder = recentFolders.Entry(index);
  // Refreshes before the dialog is shown, unlike ReopenRecentFile, which does so after opening.
  RefreshAfterCommand();
  return OpenFileDialog(folder) ? 1 : 0;
}

int TMainForm::SaveToRecentFolder(int index) {
  TMDIChild* child = GetActiveChild();
  // Without an active document, or with an index outside the list, nothing happens and the result
  // is 0.
  if (child == nullptr || index < 0 || index >= recentFolders.Count()) return 0;
  const std::string folder = recentFolders.Entry(index);
  RefreshAfterCommand();
  return child->ShowSaveAsDialog(folder) ? 1 : 0;
}

void TMainForm::FileSaveItemClick() {
  TMDIChild* child = GetActiveChild();
  if (child == nullptr || child->GetEngine() == nullptr) return;
  if (child->GetEngine()->GetName() == "Untitled") {
    // Save As does its own refresh, hence the return straight after it.
    FileSaveAsItemClick();
    return;
  }
  child->SaveToPath(child->GetEngine()->GetName());
  RefreshAfterCommand();
}

void TMainForm::FileSaveAsItemClick() {
  TMDIChild* child = GetActiveChild();
  if (child == nullptr || child->GetEngine() == nullptr) return;
  child->SaveAs();
  RefreshAfterCommand();
}

}  // namespace gesk
