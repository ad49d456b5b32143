#pragma once

// What the tool panels need of the main window, which implements this (the
// panels never see the application's own classes). The program installs
// the main window's host before the panels are made; tests install their
// own. Without a host the panels stand alone: no settings, no tool state,
// no document.

#include <QCursor>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ops/ObjectClipboard.h"

class QKeyEvent;
class QWheelEvent;
class QWidget;

namespace gesk {

class CConfigFile;
class CEditHost;
class CImage1;
class CImage8;
class CImage32;
class CFontList;
class CMangaEngine;
class CMangaControl;
class CMangaSystem;
class CMangaView;
class CMangaUndo;
class CWindowSurface;
class INaviController;

class IPanelHost {
 public:
  virtual ~IPanelHost() = default;

  // The main window, which owns the panels; they stay above it.
  virtual QWidget* Window() = 0;
  // The settings folder, ending in '/', and the "config.xml" store.
  virtual std::string SettingsFolder() = 0;
  virtual CConfigFile* Config() = 0;
  virtual CMangaControl* Control() = 0;
  virtual CMangaSystem* System() = 0;
  // The user's name of brush group g (Shift_JIS); empty for none.
  virtual std::string BrushGroupName(int group) = 0;
  // The user's display name of palette slot i (Shift_JIS); empty for none.
  virtual std::string PaletteGroupName(int) { return {}; }
  // The user's layer-name candidate i (0..13, Shift_JIS).
  virtual std::string LayerNameCandidate(int i) { return "Undefined " + std::to_string(i + 1); }
  // Whether the active document's input controller is drawing a stroke.
  virtual bool StrokeActive() { return false; }

  // Keys go to the main window's key routing, wheel turns to the active
  // document window.
  virtual void ForwardKey(QKeyEvent* event, bool down) = 0;
  virtual void ForwardWheel(QWheelEvent* event) = 0;
  // Ends a pending free transform of the active document; false when the
  // user cancels it.
  virtual bool FinishTransform() = 0;

  // Runs a panel's command on the active document as one piece: when memory
  // runs out part way it is taken back and the user told (the main window's
  // RunCommand). False then.
  virtual bool RunCommand(const std::function<void()>& command) {
    command();
    return true;
  }

  // The active document window's view, canvas and history; null without one.
  virtual CMangaView* ActiveView() = 0;
  virtual CWindowSurface* ActiveCanvas() = 0;
  virtual CMangaUndo* ActiveUndo() = 0;
  virtual void RedrawActiveView() = 0;
  // The layer panel's calls: the refresh dispatcher; whether the active
  // document's input controller holds no key; a layer's pixels as the
  // selection (added with add), the document window then relaid out; the
  // document window's layout; the cursor of a screen cursor slot (-1 the
  // system's "no" cursor, 0 the arrow).
  virtual void RefreshPanels(uint32_t) {}
  virtual bool NoKeyHeld() { return true; }
  virtual void SelectLayerPixels(int, bool) {}
  virtual void ResizeActiveWindow() {}
  virtual QCursor ScreenCursor(int slot) {
    return QCursor(slot == -1 ? Qt::ForbiddenCursor : Qt::ArrowCursor);
  }

  // The layer panel's edit commands on the active document's current layer,
  // run by the main window; amount is the extend or shrink width in pixels
  // or the homogenize density.
  enum TLayerEdit {
    kLayerMirror,
    kLayerUpsideDown,
    kLayerRotateRight,
    kLayerRotateLeft,
    kLayerRotate180,
    kLayerRotateByAngle,
    kLayerExtend,
    kLayerShrink,
    kLayerHomogenize,
  };
  virtual void LayerEdit(TLayerEdit, int32_t) {}

  // The navigator's commands on the active document window.
  enum TViewCommand {
    kZoomIn,
    kZoomOut,
    kZoomDefault,
    kRotateLeft,
    kRotateRight,
    kMirror,
    kRotationEnd,
    kUndo,
    kRedo,
  };
  virtual void ViewCommand(TViewCommand command) = 0;
  // Whether Undo or Redo may run now (no button held on the canvas, no
  // polygon being collected).
  virtual bool CanUndoNow() = 0;
  virtual bool CanRedoNow() = 0;
  // The active document's input controller as the navigator's drags use it.
  virtual INaviController* ActiveNaviController() = 0;
  // Rebuilds the active document window's caption and status.
  virtual void UpdateDocumentStatus() = 0;
  // The stamp's source as the active document's input controller holds it:
  // whether one is picked, the picked point, whether the first stamp click
  // is still to come, that click's point and the pointer on the canvas.
  struct TStampState {
    bool sourceSet = false;
    int sourceX = 0, sourceY = 0;
    bool awaitingStart = true;
    int startX = 0, startY = 0;
    double canvasX = 0.0, canvasY = 0.0;
  };
  // False without an active document window.
  virtual bool ActiveStampState(TStampState&) { return false; }
  // The active document's input controller rebuilds its status texts and
  // the window shows them.
  virtual void RefreshCanvasStatus() { UpdateDocumentStatus(); }
  // The "NaviHQ" option; a panel top held to the screen.
  // The open document windows as the object clipboard sees them, and the
  // active one's id (0 without one); re-rendering a window's vector caches
  // after a cut took objects from it.
  virtual std::vector<TObjectClipWindow> DocumentWindows() { return {}; }
  virtual uint32_t ActiveWindowId() { return 0; }
  virtual void RerenderVectorCaches(uint32_t) {}
  // The program's font list, for the vector-file reader; null for none.
  virtual const CFontList* Fonts() { return nullptr; }
  // The dialogs the object panel opens, which sit above the panels: the
  // scale dialog (true on OK with the two percentages as typed) and the
  // text editor's add road at a canvas point of the document.
  virtual bool AskObjectScale(bool, std::string&, std::string&) { return false; }
  virtual void AddTextInEditor(CMangaEngine&, int32_t, int32_t) {}
  // The move dialog at the document's resolution with both moves 0: true on
  // OK with the moves in pixels.
  virtual bool AskObjectMove(int32_t, double&, double&) { return false; }
  // The active document window's controller, for the editing operations;
  // null without one.
  virtual CEditHost* ActiveEditHost() { return nullptr; }
  // One picture from the scanner into the image of its depth (1, 8 or 32),
  // with its resolution; false when there is none.
  virtual bool AcquireScannerImage(CImage32&, CImage8&, CImage1&, int&, int&) { return false; }
  virtual bool NaviHQ() = 0;
  virtual int ClampPanelTop(int top) = 0;
};

IPanelHost* PanelHost();
void SetPanelHost(IPanelHost* host);
// A panel's command through the host's RunCommand (run directly without a
// host).
bool RunPanelCommand(const std::function<void()>& command);

}  // namespace gesk
