// File > Environment settings.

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

// Works on a copy: s is filled from the form and the system, the dialog edits s, and the values go
// back only when it is accepted. A setting added here needs a line on both sides of the dialog
// call.
void TMainForm::FileEnvItemClick() {
  CMangaSystem& system = system_;
  TEnvSettings s;
  s.thumbSave = thumbSave;
  s.thumbFolder = thumbFolder;
  s.thumbFolderName = thumbFolderName;
  s.thumbWidth = thumbWidth;
  s.textSave = textSave;
  s.autoBackup = autoBackup;
  s.autoBackupFolderName = autoBackupFolderName;
  s.tailMode = tailMode;
  s.frameMarginX = system.GetFrameMarginX();
  s.frameMarginY = system.GetFrameMarginY();
  s.frameMarginUnit = system.GetFrameMarginUnit();
  s.skipGrid = system.IsSkipGrid();
  s.fileLock = fileLock;
  s.fileLockUser = fileLockUser;
  s.naviHQ = naviHQ;
  s.brushGroupNames = brushGroupNames;
  s.paletteNames = paletteNames;
  s.layerNames = layerNames;
  s.viewRotDeg = system.GetRotateStep();
  // A missing MDI area counts as no document open.
  const bool documentOpen = MdiArea != nullptr && !MdiArea->subWindowList().isEmpty();
  // Cancelling returns before anything has been written, so there is nothing to undo.
  if (!ShowEnvDialog(s, documentOpen)) return;
  thumbSave = s.thumbSave;
  thumbFolder = s.thumbFolder;
  thumbFolderName = s.thumbFolderName;
  thumbWidth = s.thumbWidth;
  textSave = s.textSave;
  autoBackup = s.autoBackup;
  autoBackupFolderName = s.autoBackupFolderName;
  tailMode = s.tailMode;
  system.SetFrameMarginX(s.frameMarginX);
  system.SetFrameMarginY(s.frameMarginY);
  system.SetFrameMarginUnit(s.frameMarginUnit);
  system.SetSkipGrid(s.skipGrid);
  fileLock = s.fileLock;
  fileLockUser = s.fileLockUser;
  naviHQ = s.naviHQ;
  system.SetRotateStep(s.viewRotDeg);
  // The view is redrawn only after naviHQ, the frame margins, the grid setting and the rotation
  // step have been stored, so that it is painted with the new values.
  if (TMDIChild* child = GetActiveChild()) {
    child->RedrawView();
    if (FormNavi != nullptr) FormNavi->FormResize();
  }
  UpdateViewMenuCaptions();
  // The current tool is selected again and the panels show the new names.
  if (FormToolbar != nullptr) FormToolbar->SelectCurrentTool();
  // The names must be stored before the two panels are asked to refresh.
  brushGroupNames = s.brushGroupNames;
  paletteNames = s.paletteNames;
  if (FormBrush != nullptr) FormBrush->RefreshGroupNames();
  if (FormPalette != nullptr) FormPalette->RefreshGroupNames();
  layerNames = s.layerNames;
}

}  // namespace gesk
