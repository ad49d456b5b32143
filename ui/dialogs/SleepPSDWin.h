#pragma once

// The batch PSD export window: documents dropped on it are written as PSD
// files into a chosen folder. It stays on top and is shown without
// blocking.

#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

#include <functional>
#include <string>
#include <vector>

#include "docfile/BatchPsd.h"
#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormSleepPSD : public TDialogForm {
 public:
  TFormSleepPSD();

  // Queues the ".kvp" and ".kvx" paths not queued yet.
  void AddDroppedFiles(const std::vector<std::string>& paths);
  void ButtonClearClick();
  // Folder, options, then every queued document; the skipped ones are
  // listed when it ends.
  void BitBtnExportClick();
  const std::vector<std::string>& Queue() const { return queue_; }

  QListWidget* ListBox;
  QPushButton* ButtonClear;
  QPushButton* BitBtnExport;
  QStatusBar* StatusBar;
  // The program's parts of the export: the folder chooser (empty: cancelled)
  // and the loop's hooks. The program installs them; tests their own.
  std::function<std::string()> chooseFolder;
  std::function<TBatchPsdHooks()> exportHooks;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ShowQueue();
  std::vector<std::string> queue_;
};

extern TFormSleepPSD* FormSleepPSD;

}  // namespace gesk
