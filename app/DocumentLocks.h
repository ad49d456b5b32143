#pragma once

// The lock files this installation put beside the documents it opened while
// file locking was on, listed in "lock.xml" in the settings folder.

#include <string>

namespace gesk {

// Deletes every file the list names whose path contains ".lock", then the
// list itself, whether locking is on or off: at start-up this removes what
// a run that ended without closing its documents left behind. Failures are
// silent; files the list does not name are never touched.
void DeleteAllDocumentLocks(const std::string& settingsFolder);

}  // namespace gesk
