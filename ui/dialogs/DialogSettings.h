#pragma once

// Where the dialogs keep what outlives a run: the program's settings store,
// its settings folder and the folder of the new-page templates. The main
// window hands them over at start-up; tests hand over their own. Without
// them, the dialogs read and write nothing.

#include <string>

namespace gesk {

class CConfigFile;
class CMangaEngine;

void SetDialogSettings(CConfigFile* config, const std::string& settingsFolder,
                       const std::string& templateFolder);
CConfigFile* DialogConfig();
// The program's settings object (dithering, panel margins); null in tests
// that set none.
class CMangaSystem;
void SetDialogSystem(CMangaSystem* system);
CMangaSystem* DialogSystem();
// Both end in '/' (empty when not set).
const std::string& DialogSettingsFolder();
const std::string& DialogTemplateFolder();

// The document of the active document window (through the filter host);
// null without one.
CMangaEngine* ActiveDialogDocument();

}  // namespace gesk
