#pragma once

// The document lock files as the main window takes and gives them back: its
// settings folder, "FileLock" and "FileLockUser" (fileio/DocumentLocks.h).

#include <string>
#include <vector>

#include "fileio/DocumentLocks.h"

namespace gesk {

struct TMainSettings;

TLockSettings LockSettingsOf(const TMainSettings* main);

void ReadLockList(const TMainSettings* main, std::vector<std::string>& list);
bool WriteLockList(const TMainSettings* main, const std::vector<std::string>& list);
void CreateDocumentLock(const TMainSettings* main, const std::string& documentPath);
void ReleaseDocumentLock(const TMainSettings* main, const std::string& documentPath);
void DeleteAllDocumentLocks(const TMainSettings* main);

}  // namespace gesk
