#pragma once

// The document lock files as the main window takes and gives them back: its
// settings folder, "FileLock" and "FileLockUser" (fileio/DocumentLocks.h).

#include <string>
#include <vector>

#include "fileio/DocumentLocks.h"

namespace gesk {

class TMainForm;

TLockSettings LockSettingsOf(const TMainForm* main);

void ReadLockList(const TMainForm* main, std::vector<std::string>& list);
bool WriteLockList(const TMainForm* main, const std::vector<std::string>& list);
void CreateDocumentLock(const TMainForm* main, const std::string& documentPath);
void ReleaseDocumentLock(const TMainForm* main, const std::string& documentPath);
void DeleteAllDocumentLocks(const TMainForm* main);

}  // namespace gesk
