/*
 * Collects dropped document paths in a queue and writes them out as PSD files in one run. Drops
 * pass through AddDroppedFiles() into queue_, and ShowQueue() brings the list and both buttons
 * into line with it after a change. An export asks for the folder, then the options, and hands the
 * queue to ExportPsdBatch() with the hooks from exportHooks. Both chooseFolder and exportHooks are
 * replaceable members that the constructor fills with the program's own.
 */
#include "ui/dialogs/SleepPSDWin.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QUrl>

#include "base/ProgressWindow.h"
#include "document/MangaEngine.h"
#include "fileio/JpegWrite.h"
#include "platform/Platform.h"
#include "ui/FolderChooser.h"
#include "ui/dialogs/DialogSettings.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/PSDOptionWin.h"
#include "view/MangaNaviView.h"

namespace gesk {

TFormSleepPSD* FormSleepPSD = nullptr;

TFormSleepPSD::TFormSleepPSD() : TDialogForm("TFormSleepPSD", "PSD連続出力") {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(244, 317);
  ListBox = new QListWidget(this);
  ListBox->setObjectName("ListBox");
  layout()->addWidget(ListBox);
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel");
  auto* row = new QHBoxLayout(panel);
  ButtonClear = new QPushButton(QString::fromUtf8("クリア"), panel);
  ButtonClear->setObjectName("ButtonClear");
  BitBtnExport = new QPushButton(QString::fromUtf8("出力"), panel);
  BitBtnExport->setObjectName("BitBtnExport");
  row->addWidget(ButtonClear);
  row->addWidget(BitBtnExport);
  layout()->addWidget(panel);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  StatusBar->showMessage(QString::fromUtf8("*.kvp/*.kvxファイルをドロップしてください"));
  layout()->addWidget(StatusBar);
  ButtonClear->setEnabled(false);
  BitBtnExport->setEnabled(false);
  setAcceptDrops(true);
  chooseFolder = [this] { return ChooseFolder(this); };
  // The hooks are built anew for each export, so what BitBtnExportClick() adds to them does not
  // stay for the next run.
  exportHooks = [] {
    TBatchPsdHooks hooks;
    hooks.newDocument = [] { return std::make_unique<CMangaEngine>(nullptr, DialogSystem()); };
    hooks.renderThumbnail = [](CMangaEngine& document, CImage32& image) {
      RenderDocumentImage(document, image);
    };
    // A missing binary part is told by the layered reader itself; a box
    // here as well would say it twice.
    hooks.encoder = EncodeJpegQuality90;
    return hooks;
  };
  QObject::connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
  QObject::connect(BitBtnExport, &QPushButton::clicked, this, [this] { BitBtnExportClick(); });
}

// Rebuilds the list from queue_, which alone holds the truth; code that changes the queue calls
// this afterwards. With an empty queue both buttons are off, so an export cannot be started from
// the window.
void TFormSleepPSD::ShowQueue() {
  ListBox->clear();
  for (const std::string& path : queue_) ListBox->addItem(QString::fromStdString(path));
  ButtonClear->setEnabled(!queue_.empty());
  BitBtnExport->setEnabled(!queue_.empty());
}

void TFormSleepPSD::AddDroppedFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) AddBatchPath(queue_, path);
  ShowQueue();
}

void TFormSleepPSD::ButtonClearClick() {
  queue_.clear();
  ShowQueue();
}

void TFormSleepPSD::BitBtnExportClick() {
  const std::string folder = chooseFolder ? chooseFolder() : std::string();
  // An empty folder means cancelled, and the options are then not asked for.
  if (folder.empty()) return;
  TFormPSDOption* options = FormPSDOption;
  if (!options) return;
  // Set for the active document before the dialog shows, since the options form is shared and may
  // still be enabled for another one.
  options->UpdateEnabling(ActiveDialogDocument());
  if (options->ShowModal() != mrOk) return;
  // Off while the batch runs; each way out from here goes through ShowQueue(), which sets it again
  // from the queue.
  BitBtnExport->setEnabled(false);
  TBatchPsdOptions chosen;
  chosen.compress = options->CheckBoxCompress->isChecked();
  chosen.combine = options->CheckBoxCombine->isChecked();
  // Only the second entry gives depth 1; the first one, or no selection (-1), gives 0.
  chosen.depth = options->ComboBoxBpp->currentIndex() == 1 ? 1 : 0;
  chosen.monochrome = options->CheckBoxColor->isChecked();
  chosen.ignoreHalftone = options->CheckBoxHalftone->isChecked();
  TBatchPsdHooks hooks = exportHooks ? exportHooks() : TBatchPsdHooks();
  if (!hooks.newDocument) return ShowQueue();
  TBatchPsdResult result;
  {
    // The braces end the progress scope before the message box below can open.
    CProgressScope progress(false);
    // A progress hook that exportHooks has already set is kept.
    if (CProgressWindow* window = GetProgressWindow())
      if (!hooks.progress) hooks.progress = window->GetProgressCallback();
    result = ExportPsdBatch(queue_, folder, chosen, hooks);
  }
  ShowQueue();
  if (!result.skipped.empty()) {
    std::string text = "次のファイルは出力できませんでした:\n";
    for (const std::string& path : result.skipped) text += "\n" + path;
    GetPlatform().messageBox->ShowMessageBox(nullptr, "PSD連続出力", text, kMessageIconWarning,
                                             kMessageButtonsOk);
  }
}

void TFormSleepPSD::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFormSleepPSD::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  // Links that are not local files have no path to queue and are passed over.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  AddDroppedFiles(paths);
  event->acceptProposedAction();
}

}  // namespace gesk
