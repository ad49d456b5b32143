#pragma once

// The backup and side files of a document window's save, with the main
// window's settings (fileio/SideFiles.h does the work).

#include <string>

#include "fileio/SideFiles.h"

namespace gesk {

class TMDIChild;
struct TMainSettings;

TSideFileSettings SideFileSettingsOf(const TMainSettings& main);

// The dated backup before a ".kvx" or ".kvp" save (extension lower-case,
// dot included), stamped with the time of the call.
bool MakeBackupCopy(TMDIChild* window, const std::string& path, const std::string& extension);
// After a successful write: the thumbnail picture and the text file.
bool WriteThumbnailSideFile(TMDIChild* window, const std::string& path);
bool WriteTextSideFile(TMDIChild* window, const std::string& path);

}  // namespace gesk
