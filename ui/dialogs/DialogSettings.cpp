/*
 * Holds the settings store, folders and system object for the dialogs in function-local statics,
 * which come into being on first use. The two setters are independent, so replacing the settings
 * leaves the system pointer alone. The pointers are only stored here, never deleted.
 */
#include "ui/dialogs/DialogSettings.h"

#include "ops/EditHost.h"
#include "ui/dialogs/FilterHost.h"

namespace gesk {

namespace {

struct TDialogSettings {
  CConfigFile* config = nullptr;
  std::string settingsFolder;
  std::string templateFolder;
};

TDialogSettings& Settings() {
  static TDialogSettings settings;
  return settings;
}

}  // namespace

void SetDialogSettings(CConfigFile* config, const std::string& settingsFolder,
                       const std::string& templateFolder) {
  // An empty folder stays empty, so "not set" cannot turn into the root "/"; "a/b" becomes "a/b/".
  const auto slashed = [](std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
  };
  Settings() = {config, slashed(settingsFolder), slashed(templateFolder)};
}

namespace {
CMangaSystem*& System() {
  static CMangaSystem* system = nullptr;
  return system;
}
}  // namespace

void SetDialogSystem(CMangaSystem* system) { System() = system; }
CMangaSystem* DialogSystem() { return System(); }

CConfigFile* DialogConfig() { return Settings().config; }
const std::string& DialogSettingsFolder() { return Settings().settingsFolder; }
const std::string& DialogTemplateFolder() { return Settings().templateFolder; }

// Either the host or its controller may be missing; both cases give null.
CMangaEngine* ActiveDialogDocument() {
  IFilterHost* host = FilterHost();
  CEditHost* controller = host ? host->FilterController() : nullptr;
  return controller ? controller->EditDocument() : nullptr;
}

}  // namespace gesk
