#pragma once

// The lock files this installation puts beside the documents it has open
// while file locking is on ("page.kvx.lock", holding the user's name), and
// their list, "lock.xml" in the settings folder, from which it removes them
// again. Every failure is silent: a file that cannot be written or removed
// leaves things as they are, and an unreadable list counts as empty.

#include <string>
#include <vector>

namespace gesk {

// What the lock functions need of the main window's settings.
struct TLockSettings {
  std::string settingsFolder;
  bool fileLock = false;  // "FileLock"
  std::string user;       // "FileLockUser", written into lock files as is
};

// The lock file of a document: its path with ".lock" appended.
std::string DocumentLockPath(const std::string& documentPath);
// The list file in a settings folder.
std::string LockListPath(const std::string& settingsFolder);

// Appends the "name" of every "File" under the root "Files" of "lock.xml",
// in file order; appends nothing when the file is missing or does not parse.
void ReadLockList(const std::string& settingsFolder, std::vector<std::string>& list);
// Writes "lock.xml" anew, one "File" per entry (through a temporary, so a
// failed write keeps the old list). False when it could not be written.
bool WriteLockList(const std::string& settingsFolder, const std::vector<std::string>& list);

// Takes the lock of a document: with locking on and a named document
// ("Untitled" is never locked), creates its lock file when the list does not
// hold it yet, and writes the list back.
void CreateDocumentLock(const TLockSettings& settings, const std::string& documentPath);
// Gives it back: removes the last list entry of its lock file and that file,
// and writes the list back.
void ReleaseDocumentLock(const TLockSettings& settings, const std::string& documentPath);
// Deletes every listed lock file, then the list, whether locking is on or
// off: at start-up this removes what a run that ended without closing its
// documents left behind. Only entries that end in ".lock" are deleted, so a
// list that names a document itself never costs the document.
void DeleteAllDocumentLocks(const std::string& settingsFolder);

}  // namespace gesk
