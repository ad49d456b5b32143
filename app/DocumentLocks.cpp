// The main window's document locks (DocumentLocks.h).

#include "app/DocumentLocks.h"

#include "app/main.h"

namespace gesk {

TLockSettings LockSettingsOf(const TMainForm* main) {
  TLockSettings settings;
  settings.settingsFolder = main->SettingsFolder();
  settings.fileLock = main->fileLock;
  settings.user = main->fileLockUser;
  return settings;
}

void ReadLockList(const TMainForm* main, std::vector<std::string>& list) {
  ReadLockList(main->SettingsFolder(), list);
}

bool WriteLockList(const TMainForm* main, const std::vector<std::string>& list) {
  return WriteLockList(main->SettingsFolder(), list);
}

void CreateDocumentLock(const TMainForm* main, const std::string& documentPath) {
  CreateDocumentLock(LockSettingsOf(main), documentPath);
}

void ReleaseDocumentLock(const TMainForm* main, const std::string& documentPath) {
  ReleaseDocumentLock(LockSettingsOf(main), documentPath);
}

void DeleteAllDocumentLocks(const TMainForm* main) {
  DeleteAllDocumentLocks(main->SettingsFolder());
}

}  // namespace gesk
