#pragma once

// What a document window needs of the frame that holds it: the settings,
// the shared tool state and tablet, the refresh of the panels and the
// frame's own commands. The main window implements it.

#include "document/RefreshFlags.h"

namespace gesk {

class CMangaControl;
class CMangaSystem;
class CTablet;
struct TMainSettings;

class IDocumentFrame {
 public:
  virtual ~IDocumentFrame() = default;

  virtual TMainSettings& Settings() = 0;
  virtual CMangaSystem* GetSystem() = 0;
  virtual CMangaControl* GetControl() = 0;
  virtual CTablet* GetTablet() = 0;
  // The number of document windows open.
  virtual int DocumentWindowCount() const = 0;
  // Refreshes what the flags ask for, in a fixed order.
  virtual void RefreshPanels(TRefreshFlags flags) = 0;
  // The panels and the active document window redrawn after a command that
  // was taken back.
  virtual void RefreshAfterRefusal() = 0;
  virtual void DispatchShortcuts() = 0;
  virtual void EditUndoItemClick() = 0;
  virtual void EditRedoItemClick() = 0;
  // Brings the frame to the front after a save.
  virtual void ActivateFrame() = 0;
};

}  // namespace gesk
