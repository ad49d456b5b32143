#pragma once

// The main window's settings: what section "MainWindow" of the config store
// keeps, and the settings folder they live in. The main window owns them; the
// document windows, the save code and the lock files read them from here.

#include <array>
#include <cstdint>
#include <string>

#include "base/MRU.h"

namespace gesk {

struct TMainSettings {
  // The settings folder, ending in '/'.
  std::string settingsFolder;
  CMRU recentFiles;
  CMRU recentFolders;
  int32_t childLeft = 0, childTop = 0, childWidth = 550, childHeight = 550;
  int32_t lastOpenIndex = 0;
  std::string lastOpenFile, lastSaveFile;
  int32_t jpegQuality = 80;
  bool thumbSave = false, thumbFolder = true;
  std::string thumbFolderName = "_thumb_";
  int32_t thumbWidth = 256;
  bool textSave = false;
  bool autoBackup = false;
  std::string autoBackupFolderName = "_backup_";
  bool naviHQ = true;
  bool fileLock = false;
  std::string fileLockUser = "UserName";
  int32_t tabletMode = 0;
  int32_t tailMode = 0;
  std::array<bool, 10> tabHide{};
  std::array<std::string, 6> brushGroupNames;
  std::array<std::string, 6> paletteNames;
  std::array<std::string, 14> layerNames;
  std::array<std::string, 10> recentFonts;
};

}  // namespace gesk
