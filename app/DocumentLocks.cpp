// The main window's document locks (DocumentLocks.h).

#include "app/DocumentLocks.h"

#include "app/MainSettings.h"

namespace gesk {

// Gathered anew for each lock taken or released, so a change of fileLock or fileLockUser reaches
// the next call. main must not be null.
TLockSettings LockSettingsOf(const TMainSettings* main) {
  TLockSettings settings;
  settings.settingsFolder = main->settingsFolder;
  settings.fileLock = main->fileLock;
  settings.user = main->fileLockUser;
  return settings;
}

void ReadLockList(const TMainSettings* main, std::vector<std::string>& list) {
  // Passing the folder instead of main selects the overload from fileio/DocumentLocks.h; passing
  // main would make this function call itself without end.
  ReadLockList(main->settingsFolder, list);
}

bool WriteLockList(const TMainSettings* main, const std::vector<std::string>& list) {
  return WriteLockList(main->settingsFolder, list);
}

void CreateDocumentLock(const TMainSettings* main, const std::string& documentPath) {
  CreateDocumentLock(LockSettingsOf(main), documentPath);
}

void ReleaseDocumentLock(const TMainSettings* main, const std::string& documentPath) {
  ReleaseDocumentLock(LockSettingsOf(main), documentPath);
}

void DeleteAllDocumentLocks(const TMainSettings* main) {
  DeleteAllDocumentLocks(main->settingsFolder);
}

}  // namespace gesk
