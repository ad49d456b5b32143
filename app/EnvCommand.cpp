#include "app/EnvCommand.h"

#include <QMdiArea>

#include "app/childwin.h"
#include "app/main.h"
#include "document/MangaSystem.h"
#include "ui/dialogs/EnvWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/ToolbarWin.h"

namespace gesk {

void EnvironmentCommand(TMainForm& form) {
  CMangaSystem& system = *form.GetSystem();
  TEnvSettings s;
  s.thumbSave = form.thumbSave;
  s.thumbFolder = form.thumbFolder;
  s.thumbFolderName = form.thumbFolderName;
  s.thumbWidth = form.thumbWidth;
  s.textSave = form.textSave;
  s.autoBackup = form.autoBackup;
  s.autoBackupFolderName = form.autoBackupFolderName;
  s.tailMode = form.tailMode;
  s.frameMarginX = system.GetFrameMarginX();
  s.frameMarginY = system.GetFrameMarginY();
  s.frameMarginUnit = system.GetFrameMarginUnit();
  s.skipGrid = system.IsSkipGrid();
  s.fileLock = form.fileLock;
  s.fileLockUser = form.fileLockUser;
  s.naviHQ = form.naviHQ;
  s.brushGroupNames = form.brushGroupNames;
  s.paletteNames = form.paletteNames;
  s.layerNames = form.layerNames;
  s.viewRotDeg = system.GetRotateStep();
  const bool documentOpen = form.MdiArea != nullptr && !form.MdiArea->subWindowList().isEmpty();
  if (!ShowEnvDialog(s, documentOpen)) return;
  form.thumbSave = s.thumbSave;
  form.thumbFolder = s.thumbFolder;
  form.thumbFolderName = s.thumbFolderName;
  form.thumbWidth = s.thumbWidth;
  form.textSave = s.textSave;
  form.autoBackup = s.autoBackup;
  form.autoBackupFolderName = s.autoBackupFolderName;
  form.tailMode = s.tailMode;
  system.SetFrameMarginX(s.frameMarginX);
  system.SetFrameMarginY(s.frameMarginY);
  system.SetFrameMarginUnit(s.frameMarginUnit);
  system.SetSkipGrid(s.skipGrid);
  form.fileLock = s.fileLock;
  form.fileLockUser = s.fileLockUser;
  form.naviHQ = s.naviHQ;
  system.SetRotateStep(s.viewRotDeg);
  if (TMDIChild* child = form.GetActiveChild()) {
    child->RedrawView();
    if (FormNavi != nullptr) FormNavi->FormResize();
  }
  form.UpdateViewMenuCaptions();
  // The current tool is selected again and the panels show the new names.
  if (FormToolbar != nullptr) FormToolbar->SelectCurrentTool();
  form.brushGroupNames = s.brushGroupNames;
  form.paletteNames = s.paletteNames;
  if (FormBrush != nullptr) FormBrush->RefreshGroupNames();
  if (FormPalette != nullptr) FormPalette->RefreshGroupNames();
  form.layerNames = s.layerNames;
}

}  // namespace gesk
