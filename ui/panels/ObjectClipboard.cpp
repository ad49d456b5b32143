#include "ui/panels/ObjectClipboard.h"

#include <vector>

#include "base/SysHelpers.h"
#include "input/WaitCursor.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PanelHost.h"

namespace gesk {

namespace {

std::vector<TObjectClipWindow> Windows() {
  return PanelHost() ? PanelHost()->DocumentWindows() : std::vector<TObjectClipWindow>{};
}

// The active window among them; a window without a document when none is.
TObjectClipWindow Active(const std::vector<TObjectClipWindow>& windows) {
  const uint32_t id = PanelHost() ? PanelHost()->ActiveWindowId() : 0;
  for (const TObjectClipWindow& window : windows)
    if (window.id == id && id != 0) return window;
  return {};
}

void RedrawPanel() {
  if (FormObject) FormObject->Redraw();
}

template <class TWrite>
void WriteBlock(TWrite write) {
  // The wait cursor shows for a moment before the block goes out; the
  // windows keep painting meanwhile and no other command can start.
  CWaitCursorScope wait;
  WaitMs(100);
  const std::vector<TObjectClipWindow> windows = Windows();
  write(Active(windows), windows);
  RedrawPanel();
}

}  // namespace

void CopyObjects() {
  WriteBlock([](const TObjectClipWindow& active, const std::vector<TObjectClipWindow>& windows) {
    CopyObjects(active, windows);
  });
}

void CutObjects() {
  WriteBlock([](const TObjectClipWindow& active, const std::vector<TObjectClipWindow>& windows) {
    CutObjects(active, windows);
  });
}

void PasteObjects() {
  CWaitCursorScope wait;
  const std::vector<TObjectClipWindow> windows = Windows();
  const TObjectPasteResult result = PasteObjects(Active(windows), windows);
  if (result.cutSource != nullptr && PanelHost())
    PanelHost()->RerenderVectorCaches(result.cutSource->id);
  RedrawPanel();
  if (result.flags != 0 && PanelHost()) {
    PanelHost()->ResizeActiveWindow();
    PanelHost()->RefreshPanels(result.flags);
  }
}

void MarkCutObjects() {
  MarkCutObjects(Windows());
  RedrawPanel();
}

}  // namespace gesk
