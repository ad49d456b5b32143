// The document window's backup and side files with the main window's
// settings (SideFiles.h).

#include "app/SideFiles.h"

#include "app/DocumentFrame.h"
#include "app/MainSettings.h"
#include "app/childwin.h"
#include "docfile/ThumbnailFile.h"

namespace gesk {

// Copies the settings field by field into the form the side file functions take. Each call builds
// a new copy, so a changed setting applies from the next save on. A new side file setting must be
// added here as well.
TSideFileSettings SideFileSettingsOf(const TMainSettings& main) {
  TSideFileSettings s;
  s.autoBackup = main.autoBackup;
  s.autoBackupFolderName = main.autoBackupFolderName;
  s.thumbSave = main.thumbSave;
  s.thumbFolder = main.thumbFolder;
  s.thumbFolderName = main.thumbFolderName;
  s.thumbWidth = main.thumbWidth;
  s.textSave = main.textSave;
  return s;
}

// Returns false without a window or frame, since the settings come from the frame. The time stamp
// is read anew for each backup.
bool MakeBackupCopy(TMDIChild* window, const std::string& path, const std::string& extension) {
  if (window == nullptr || window->GetFrame() == nullptr) return false;
  return BackupDocument(window, SideFileSettingsOf(window->GetFrame()->Settings()), path, extension,
                        GetBackupTimeStamp());
}

// Needs the engine as well, because the picture is made from the document.
bool WriteThumbnailSideFile(TMDIChild* window, const std::string& path) {
  if (window == nullptr || window->GetFrame() == nullptr || window->GetEngine() == nullptr)
    return false;
  return WriteThumbnailFile(*window->GetEngine(),
                            SideFileSettingsOf(window->GetFrame()->Settings()), path);
}

// Has the same preconditions as the thumbnail.
bool WriteTextSideFile(TMDIChild* window, const std::string& path) {
  if (window == nullptr || window->GetFrame() == nullptr || window->GetEngine() == nullptr)
    return false;
  return WriteTextFile(*window->GetEngine(), SideFileSettingsOf(window->GetFrame()->Settings()),
                       path);
}

}  // namespace gesk
