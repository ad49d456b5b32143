#pragma once

// Around a document save: the dated backup of the file about to be
// overwritten, and the text of the page's text objects written beside the
// document afterwards (the thumbnail picture beside it is
// docfile/ThumbnailFile.h). The main window's settings switch each on; the
// document window's save calls them through app/SideFiles.h.

#include <cstdint>
#include <ctime>
#include <string>

namespace gesk {

class CMangaEngine;

// The "MainWindow" settings these files follow; all three are off by
// default.
struct TSideFileSettings {
  bool autoBackup = false;
  std::string autoBackupFolderName = "_backup_";
  bool thumbSave = false;
  bool thumbFolder = true;
  std::string thumbFolderName = "_thumb_";
  int32_t thumbWidth = 256;
  bool textSave = false;
};

// YYYYMMDD-HHMM-SS of the local time (the year as it is, every other field
// two digits).
std::string GetBackupTimeStamp();
std::string FormatBackupTimeStamp(const std::tm& time);

// The file name without folder and extension ("a/page.kvx" gives "page").
std::string DocumentTitle(const std::string& path);
// The folder name inside the document's folder, made there when missing;
// one that cannot be made shows up as the failure of the write into it.
std::string MakeSideFolder(const std::string& path, const std::string& name);

// Copies a file through a replacement of the target, so a copy that fails
// leaves an earlier file of that name as it was. False when the source
// cannot be read or the target cannot be written.
bool CopyFileReplacing(const std::string& from, const std::string& to);

// Copies the file at path (".kvx": also its ".kvxbin") into the backup
// folder inside the document's folder as title_stamp plus the extension.
// False, with nothing done, when backups are off or there is no file yet;
// a failed copy shows the backup message (owner: the document window),
// skips the rest and answers false. Other extensions copy nothing: true.
bool BackupDocument(void* owner, const TSideFileSettings& settings, const std::string& path,
                    const std::string& extension, const std::string& stamp);

// The lines of the text objects of the vector layers, in layer and object
// order: each line that is not empty followed by a line feed, and one more
// line feed after each object. False when no line had any text.
bool CollectDocumentText(const CMangaEngine& document, std::string& text);

// The collected text as it is (Shift_JIS, line feeds only) in
// "<folder>/<title>_t.txt". False when textSave is off, there is no text, or
// the file cannot be written.
bool WriteTextFile(const CMangaEngine& document, const TSideFileSettings& settings,
                   const std::string& path);

}  // namespace gesk
