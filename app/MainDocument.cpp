// The main window's side of the document windows: new pages and pages from
// images, undo and redo, the application's input hook and timers, and the
// routing of keys and shortcut commands.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "app/ProgressWin.h"
#include "app/QtPlatform.h"
#include "app/childwin.h"
#include "app/main.h"
#include "base/ClipboardExchange.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/ToolState.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "input/WaitCursor.h"
#include "ops/ObjectClipboard.h"
#include "platform/VirtualKeys.h"
#include "ui/dialogs/DitherWin.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/Object3DWin.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/BrushControlWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/ColorWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/PanelForm.h"
#include "ui/panels/ToolbarWin.h"
#include "view/MangaViewInfo.h"
#include "view/qt/CanvasWidget.h"

namespace gesk {

// Stricter than GetActiveChild: a window counts once FitNewDocumentView has set its view up and
// marked it ready. Before that the caller gets null.
TMDIChild* GetActiveReadyChild() {
  TMDIChild* child = MainForm ? MainForm->GetActiveChild() : nullptr;
  return child != nullptr && child->ready ? child : nullptr;
}

CMangaView* GetActiveView() {
  TMDIChild* child = MainForm ? MainForm->GetActiveChild() : nullptr;
  return child ? child->GetView() : nullptr;
}

CMangaUndo* GetActiveUndo() {
  TMDIChild* child = MainForm ? MainForm->GetActiveChild() : nullptr;
  return child ? child->GetUndo() : nullptr;
}

// Null has three sources here: no active window, a window without an engine, or an engine without
// a current layer.
CMangaLayer* GetActiveLayer() {
  TMDIChild* child = MainForm ? MainForm->GetActiveChild() : nullptr;
  return child && child->GetEngine() ? child->GetEngine()->GetCurrentLayer() : nullptr;
}

// Last step in opening a document, to be called after SetEngine: without an engine it returns and
// the window never becomes ready. TimerWatchTimer skips a window until the ready flag is set here.
void TMainForm::FitNewDocumentView(TMDIChild* child) {
  if (child == nullptr || child->GetEngine() == nullptr) return;
  CMangaView* view = child->GetView();
  // Sized first for the fit; drawn once, at the scale it ends with.
  child->SizeViewToWindow();
  const CMangaEngine* engine = child->GetEngine();
  // The size test keeps the divisions below from dividing by zero.
  if (system_.IsFitZoom() && engine->GetWidth() > 0 && engine->GetHeight() > 0) {
    // The smaller ratio lets the whole page fit. A view of 800 by 600 and a page of 1600 by 2400
    // give 0.5 and 0.25, so 0.25 is used. A page that already fits gives 1 or more and is not
    // enlarged.
    const double scale = std::min(double(view->GetViewWidth()) / engine->GetWidth(),
                                  double(view->GetViewHeight()) / engine->GetHeight());
    if (scale < 1.0) {
      view->GetViewInfo().SetZoom(scale);
      view->GetViewInfo().ZoomOut();
    }
  }
  view->CenterCanvas();
  // Set after zoom and centring, so the timers do not work on a view that is still being arranged,
  // and before FormResize, which does the drawing.
  child->ready = true;
  child->FormResize();
}

namespace {

// Shared body of the two functions that make a document from an image; they differ just in the
// build step, which fills the engine and reports success.
template <typename Build>
TMDIChild* NewFromImage(TMainForm& form, CMangaSystem* system, int32_t dpi, Build build) {
  CWaitCursorScope wait;
  auto engine =
      std::make_unique<CMangaEngine>(FormAlign ? &FormAlign->GetAlign() : nullptr, system);
  // The window is made after the engine has been filled, so a refused image leaves no empty window
  // behind, and the unique_ptr frees the engine.
  if (!build(*engine)) return nullptr;
  engine->SetDpi(dpi);
  TMDIChild* child = form.CreateDocumentWindow("");
  // Ownership passes to the window here. Until this line the unique_ptr holds the engine, so an
  // exception while the window is created does not leak it.
  child->SetEngine(engine.release());
  form.FitNewDocumentView(child);
  return child;
}

}  // namespace

TMDIChild* TMainForm::NewDocumentFromTiles(const CImageTile32* tiles32, const CImageTile8* tiles8,
                                           const CImageTile1* tiles1, int32_t dpi) {
  // The first non-null image is used, in the order 32, 8, 1. With three nulls the build fails and
  // the result is null.
  return NewFromImage(*this, &system_, dpi, [&](CMangaEngine& engine) {
    if (tiles32) return engine.CreateFromImage32(*tiles32);
    if (tiles8) return engine.CreateFromImage8(*tiles8);
    if (tiles1) return engine.CreateFromImage1(*tiles1);
    return false;
  });
}

TMDIChild* TMainForm::NewDocumentFromImage(const CImage32* image32, const CImage8* image8,
                                           const CImage1* image1, int32_t dpi) {
  return NewFromImage(*this, &system_, dpi, [&](CMangaEngine& engine) {
    if (image32) return engine.CreateFromBitmap32(*image32);
    if (image8) return engine.CreateFromBitmap8(*image8);
    if (image1) return engine.CreateFromBitmap1(*image1);
    return false;
  });
}

namespace {

// Direction 0 undoes and 1 redoes. Nothing happens while Space is down or the canvas is being
// scrolled or rotated by hand, since the step would change the page in the middle of that gesture.
void UndoOrRedo(TMainForm& form, int direction) {
  TMDIChild* child = form.GetActiveChild();
  if (child == nullptr || child->GetEngine() == nullptr) return;
  if (IsKeyDown(VK_SPACE)) return;
  CMangaEvent* ev = child->GetEvent();
  if (ev->IsHandScrolling() || ev->IsHandRotating()) return;
  form.RefreshPanels(
      child->GetUndo()->UndoRedo(direction, *child->GetEngine(), child->GetChildView()));
  if (FormNavi) FormNavi->UpdateButtons();
  // Keys held while the menu had the focus are forgotten.
  ev->ResetKeys(child->Handle());
  child->RedrawView();
  if (FormNavi) FormNavi->UpdateButtons();
}

}  // namespace

void TMainForm::EditUndoItemClick() { UndoOrRedo(*this, 0); }
void TMainForm::EditRedoItemClick() { UndoOrRedo(*this, 1); }

// Sets the Edit menu's items for the given window, which must have an engine: it is used without a
// test. A missing layer counts as locked, and a missing selection as empty.
void TMainForm::EditItemEnable(TMDIChild& child) {
  CMangaEngine* engine = child.GetEngine();
  CMangaLayer* layer = engine->GetCurrentLayer();
  const CMangaSelect* selection = engine->GetCurrentSelection();
  const bool unlocked = layer != nullptr && !layer->IsLocked();
  // A selection object may exist with nothing in it, so its mask must hold at least one tile.
  const bool hasSelection = selection != nullptr && selection->GetMask().HasAnyTile();
  Item("EditUndoItem")->setEnabled(child.CanUndoNow());
  Item("EditRedoItem")->setEnabled(child.CanRedoNow());
  bool copy = true;
  // On pixel layers cutting needs a selection and an unlocked layer, while copying is offered
  // either way.
  bool cut = hasSelection && unlocked;
  const bool clipboard = ClipboardHasDib();
  bool paste = clipboard;
  bool pattern = FormBrush != nullptr && FormBrush->selectedPattern >= 0 && unlocked;
  const bool vector = layer != nullptr && layer->GetType() == kLayerVector;
  if (vector) {
    // On a vector layer the objects count, not the selection. The lock is left out on purpose of
    // this test's effect on Cut: EditCutItemClick answers a locked layer with a warning.
    copy = cut = layer->GetVectorList().GetCount() > 0;
    paste = (clipboard || CanPasteObjects()) && unlocked;
    pattern = false;
  }
  int drafts = 0, others = 0;
  for (int32_t i = 0; i < engine->GetLayerCount(); ++i) {
    const CMangaLayer* l = engine->GetLayer(i);
    if (l == nullptr) continue;
    (l->IsDraft() ? drafts : others)++;
  }
  Item("EditCopyItem")->setEnabled(copy);
  Item("EditCopyCombinedItem")->setEnabled(copy && hasSelection);
  Item("EditCutItem")->setEnabled(cut);
  Item("EditPasteItem")->setEnabled(paste);
  Item("EditFillPatternItem")->setEnabled(pattern);
  Item("EditLayerCombineItem")->setEnabled(engine->GetLayerCount() > 1);
  // Deleting drafts needs at least one draft and at least one other layer, so that the document is
  // not left without layers.
  Item("EditDraftDeleteItem")->setEnabled(drafts > 0 && others > 0);
  Item("EditSelectCutItem")->setEnabled(hasSelection);
  if (!vector) {
    Item("EditFillItem")->setEnabled(unlocked);
    Item("EditClearItem")->setEnabled(unlocked);
  }
  Item("EditResizeItem")->setEnabled(true);
  Item("EditResampleItem")->setEnabled(true);
  Item("EditRotateItem")->setEnabled(true);
}

// The pen messages of the tablet service and the Alt and Space system keys.
bool TMainForm::ApplicationMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                   const TPenPacket* packet) {
  // Pen and system key messages come in here. The result tells whether an Alt or Space message was
  // consumed; a message that the tablet took is tracked apart in tabletHandled and does not make
  // the result true.
  if (!tablet_) return false;
  CTablet* tablet = tablet_.get();
  TMDIChild* doc = GetActiveChild();
  bool handled = false, tabletHandled = false;
  if (doc != nullptr) {
    CMangaEvent* ev = doc->GetEvent();
    // Alt and Space held together go to the canvas as a key press, whichever of the two arrived
    // last.
    if (message == kSysKeyDown && IsKeyDown(VK_MENU) && IsKeyDown(VK_SPACE) &&
        (wParam == VK_MENU || wParam == VK_SPACE)) {
      ev->KeyDown(doc->Handle(), int(wParam));
      doc->UpdateCursor();
      handled = true;
    } else if (message == kSysKeyUp && wParam == VK_MENU &&
               uint32_t(GetTickMs() - doc->lastKeyTick) > 400) {
      ev->KeyUp(doc->Handle(), VK_MENU);
      doc->UpdateCursor();
      handled = true;
    }
    // The pen's position on the canvas, from its place on the screen.
    double x = 0, y = 0;
    if (doc->Canvas() != nullptr) {
      const QPointF local =
          doc->Canvas()->mapFromGlobal(QPointF(tablet->GetScreenX(), tablet->GetScreenY()));
      // Qt maps positions in logical pixels, while the canvas event takes device pixels, so the
      // position is scaled by the device pixel ratio: 100 at a ratio of 1.5 is 150.
      const double dpr = doc->Canvas()->devicePixelRatioF();
      x = ToDevicePixel(local.x(), dpr);
      y = ToDevicePixel(local.y(), dpr);
    }
    if (doc->GetEngine() != nullptr) {
      const TRefreshFlags flags =
          ev->TabletMessage(doc->Handle(), message, wParam, lParam, x, y, tabletHandled, packet);
      if (flags != 0) RefreshPanels(flags);
    }
  } else {
    tabletHandled = tablet->HandleMessage(message, wParam, lParam, packet);
  }
  if (!tabletHandled || !tablet->IsAvailable()) return handled;
  // With no document window the second status field shows the raw pen readings.
  if (doc == nullptr) {
    std::string text;
    if (tablet->IsPenRecognised()) {
      char tail[160];
      std::snprintf(tail, sizeof tail, " :  p %d/%d x %d y %d alt %.3f", tablet->GetPressure(),
                    tablet->GetPressureMax(), int(tablet->GetScreenX()), int(tablet->GetScreenY()),
                    tablet->GetAltitude());
      text = GetMessageText(29) + tail;
    } else {
      text = GetMessageText(30);
    }
    // Pen packets arrive in quick succession, so the field is written just when its text has
    // changed.
    if (text != statusTexts_[1]) SetStatusText(1, text);
  }
  // A negative altitude is taken as the pen's tail end. The two blocks below test opposite signs,
  // so one packet can switch to the tail's tool or back, not both.
  const double altitude = tablet->GetAltitude();
  if (tailSwitchActive && altitude >= 0) {
    if (FormToolbar) {
      // Puts back the tool kept in the toolbar's userTool, which is why the switch below selects
      // its tool with the temporary call.
      GetToolState().CopyFrom(FormToolbar->userTool);
      FormToolbar->SelectCurrentTool();
    }
    if (FormBrush) FormBrush->PaintViews();
    tailSwitchActive = false;
  }
  // The switch to the tail's tool waits until no button is down, so a running stroke does not
  // change its tool halfway.
  const bool idle = doc == nullptr || !doc->GetEvent()->IsMouseDown();
  if (tailMode == 1 && !tailSwitchActive && idle && altitude < 0) {
    TToolState& tool = GetToolState();
    if (system_.IsQuickMask()) {
      tool.kind = TToolState::kSelectKind;
      tool.SetSubTool(7);
    } else {
      tool.kind = TToolState::kBrushKind;
      tool.SetSubTool(3);
    }
    if (FormToolbar) FormToolbar->SelectCurrentToolTemporarily();
    if (FormBrush) FormBrush->PaintViews();
    tailSwitchActive = true;
  }
  return handled;
}

// After the window returns from being minimised, the tablet is reopened and the canvas's input
// state is reset, since releases may have been missed meanwhile.
void TMainForm::ApplicationRestore() {
  ReopenTablet();
  if (TMDIChild* doc = GetActiveChild()) doc->GetEvent()->Reset(true);
}

bool TMainForm::ReopenTablet() {
  if (!tablet_) return false;
  // Reopening during a stroke would cut off the packets it is fed by, so the call is refused. True
  // means that Reopen was run.
  if (TMDIChild* doc = GetActiveChild(); doc && doc->GetEvent()->IsStrokeActive()) return false;
  {
    CWaitCursorScope wait;
    tablet_->Reopen(this, tabletMode);
  }
  return true;
}

// Regular housekeeping: shortcuts without a document, the canvas's own timer, the Tab key, a
// change of active document, then work put off until the layer rests.
void TMainForm::TimerWatchTimer() {
  PollShortcuts();
  TMDIChild* doc = GetActiveChild();
  if (doc != nullptr) {
    // Returning here leaves lastSeenChild_ unchanged, so the switch to a window that is still
    // being set up is handled by a later tick, once it is ready.
    if (!doc->ready || doc->GetEngine() == nullptr) return;
    if (doc->GetEngine()->IsReshaping()) return;
    doc->RefreshScrollCacheIfUndoChanged(false);
    RefreshPanels(doc->GetEvent()->OnTimer(doc->Handle()));
  }
  // A Tab pressed and released between two ticks is caught by the flag, which is read and cleared
  // in one step so that it counts once.
  const bool tapped = std::exchange(tabPressed, false);
  if (IsApplicationActive() && (IsKeyDown(VK_TAB) || tapped) && !IsKeyDown(VK_CONTROL))
    ToggleHiddenPanels();
  // The valid flag makes the first pass run even with no document, when doc and a null
  // lastSeenChild_ would compare equal.
  if (!lastSeenValid_ || doc != lastSeenChild_) {
    CWaitCursorScope wait;
    if (doc != nullptr) {
      doc->activationTick = GetTickMs();
      doc->GetEvent()->Reset(true);
      doc->FormResize();
      if (FormDither) FormDither->ApplyToDocument(doc->GetEngine(), false);
    }
    if (FormNavi) {
      if (doc != nullptr) FormNavi->ShowToolbarForDocument();
      FormNavi->UpdateButtons();
      FormNavi->FormResize();
    }
    if (FormLayer) {
      FormLayer->FormResize();
      FormLayer->RefreshControls();
      FormLayer->UpdateMemoryLine();
    }
    if (FormObject) {
      FormObject->FormResize();
      FormObject->StatusBar->clearMessage();
    }
    if (FormToolbar) FormToolbar->Repaint();
    if (FormControl) {
      FormControl->DrawStampPreview();
      FormControl->UpdateFillWidth();
    }
    if (FormAlign) FormAlign->RefreshPanel();
    if (FormBrush) FormBrush->PaintViews();
    if (FormBrushControl) FormBrushControl->Redraw();
    SetStatusText(0, "");
    SetStatusText(1, "");
    // Recorded after the panels have been updated, so this costly block runs once per change of
    // window and not on every tick.
    lastSeenChild_ = doc;
    lastSeenValid_ = true;
  }
  if (doc == nullptr) return;
  CMangaLayer* layer = doc->GetEngine()->GetCurrentLayer();
  if (layer == nullptr) return;
  // One reading of the clock serves all the age tests below. The subtraction is unsigned, so an
  // age stays right when the counter wraps.
  const uint32_t now = GetTickMs();
  const uint32_t age = now - layer->GetChangeTick();
  const bool held = doc->GetEvent()->IsMouseDown();
  const bool idle = GetBusyFlag() == 0 && !held;
  // Histograms are costly, so they wait until the layer has been unchanged for five seconds, the
  // button is up and nothing else is busy.
  if (age > 5000 && layer->IsChanged() && idle) {
    CWaitCursorScope wait;
    const uint32_t t0 = GetTickMs();
    layer->UpdateHistograms();
    const uint32_t spent = GetTickMs() - t0;
    if (FormLayer) {
      FormLayer->UpdateMemoryLine();
      FormLayer->RedrawList();
    }
    if (FormObject) {
      FormObject->Redraw();
      if (layer->GetType() == kLayer32 || layer->GetType() == kLayer8)
        FormObject->StatusBar->showMessage(
            QString("Histogram updated (%1 [ms])").arg(qulonglong(spent)));
    }
  }
  // Redo copies that undo kept unpacked are packed once the layer rests.
  if (age > 1000 && idle) doc->GetUndo()->PackKeptRedo();
  // The histogram message goes ten seconds after the change.
  if (age > 10000 && !layer->IsChanged() && !held && FormObject &&
      !FormObject->StatusBar->currentMessage().isEmpty())
    FormObject->StatusBar->clearMessage();
  // Vector layers wait three seconds before the navigator's thumbnail is refreshed, the other
  // types one.
  const uint32_t quiet = layer->GetType() == kLayerVector ? 3000 : 1000;
  if (age > quiet && !held && FormNavi) FormNavi->RefreshThumbnail();
  // A selection left alone for five seconds is no longer "just changed".
  if (CMangaSelect* selection = doc->GetEngine()->GetCurrentSelection()) {
    const uint32_t selectionAge = now - selection->GetChangeTick();
    if (selectionAge > 5000 && selection->IsChanged() && idle) {
      CWaitCursorScope wait;
      selection->SetChanged(false);
      if (FormLayer) FormLayer->UpdateMemoryLine();
    }
  }
}

// Polls the panels for a pointer that has left them or hovers over them, then scrolls the canvas
// while a drag is held at or beyond its edge.
void TMainForm::TimerTabletTimer() {
  if (FormBrush) FormBrush->CheckPointerLeft();
  if (FormBrushControl) FormBrushControl->CheckPointerLeft();
  if (FormPalette) FormPalette->HoverLeavePoll();
  if (FormLayer) FormLayer->PollPointer();
  if (FormObject) FormObject->PollHover();
  if (FormToolbar) FormToolbar->CheckPointerLeft();
  TMDIChild* doc = GetActiveChild();
  if (doc == nullptr || doc->GetEngine() == nullptr) return;
  doc->TrackMouseInside();
  CMangaEvent* ev = doc->GetEvent();
  const TToolState& tool = GetToolState();
  const bool held = ev->IsMouseDown();
  // A polyline is built from separate clicks, so it counts as a drag once it has points, with no
  // button held. The box, ruler and gradation tools need the button down.
  const bool drag = (tool.IsBoxTool() && held && ev->IsPlainKeyState()) ||
                    (tool.IsPolylineTool() && ev->NoKeyHeld() && !ev->GetPoints().empty()) ||
                    (tool.IsRuler() && held) || (tool.IsGradation() && held);
  CMangaView* view = doc->GetView();
  // Scrolling happens just when the pointer is outside the canvas and no transform is running.
  if (view->IsTransforming() || !drag || doc->mouseInside) return;
  const QPoint p = doc->Canvas()->mapFromGlobal(QCursor::pos());
  const double dpr = doc->Canvas()->devicePixelRatioF();
  const int x = int(p.x() * dpr), y = int(p.y() * dpr);
  const int w = view->GetViewWidth(), h = view->GetViewHeight();
  int dx = 0, dy = 0;
  // The edge zone is two device pixels wide and also takes in positions beyond it. In a view 800
  // wide, x = 799 gives dx = 40 and x = -15 gives -40.
  if (x <= 2) dx = -40;
  if (x >= w - 2) dx = 40;
  if (y <= 2) dy = -40;
  if (y >= h - 2) dy = 40;
  if (dx == 0 && dy == 0) return;
  // The signs are reversed because the content moves against the pointer: at the right edge it
  // shifts 40 pixels left, which brings in what lies further right.
  view->GetViewInfo().ScrollByScreenDelta(-dx, -dy);
  view->UpdateVectorLayers(true, false, -1);
  view->Redraw(doc->Handle());
  if (FormNavi) FormNavi->Redraw();
}

void TMainForm::TimerAntTimer() {
  TMDIChild* doc = GetActiveChild();
  if (doc == nullptr || doc->GetEngine() == nullptr) return;
  CMangaEvent* ev = doc->GetEvent();
  // The ants are left alone while a stroke, a reshape, a hand gesture or the progress window is
  // active, so that they do not draw into work in progress.
  if (ev->IsStrokeActive() || doc->GetEngine()->IsReshaping() || ev->IsHandScrolling() ||
      ev->IsHandRotating() || (FormProgress != nullptr && FormProgress->isVisible()))
    return;
  const uint32_t t0 = GetTickMs();
  // Adding a half and taking the floor rounds to the nearest whole pixel in the same direction for
  // either sign: 2.5 gives 3 and -2.5 gives -2.
  const double dx = std::floor(ev->GetDragDeltaX() + 0.5);
  const double dy = std::floor(ev->GetDragDeltaY() + 0.5);
  doc->GetView()->DrawAnts(doc->Handle(), int(antPhase++), dx, dy, ev->IsDragging(),
                           FormLayer != nullptr && FormLayer->IsPreviewing());
  const int interval = AntTimerInterval(GetTickMs() - t0);
  // Setting the interval restarts a running QTimer, so it is done just when the value differs.
  if (TimerAnt->interval() != interval) TimerAnt->setInterval(interval);
}

// The slower the ants are to draw, the less often they move, which keeps time free for input: 80
// ms of drawing gives an interval of 200, 150 gives 500, 300 gives 1000 and anything above that
// 1500.
int TMainForm::AntTimerInterval(uint32_t elapsed) {
  return elapsed <= 100 ? 200 : elapsed <= 200 ? 500 : elapsed <= 300 ? 1000 : 1500;
}

void TMainForm::FormActivate() {
  if (!firstActivation) return;
  // Cleared before the file is opened, because opening can show windows and activate this one
  // again, which would open the file twice.
  firstActivation = false;
  std::error_code error;
  // The error_code overload keeps an unreadable path from throwing; it just counts as no file.
  if (!startupFile.empty() && std::filesystem::is_regular_file(startupFile, error))
    OpenFile(startupFile, true);
}

// The canvas sees the key before the shortcuts do, so DispatchShortcuts works with the key state
// already updated. While the layer panel previews, keys reach neither.
void TMainForm::ForwardKeyDown(int key) {
  TMDIChild* doc = GetActiveChild();
  if (doc == nullptr || doc->GetEngine() == nullptr) return;
  if (FormLayer != nullptr && FormLayer->IsPreviewing()) return;
  RefreshPanels(doc->GetEvent()->KeyDown(doc->Handle(), key));
  doc->UpdateCursor();
  doc->UpdateStatus();
  DispatchShortcuts();
}

void TMainForm::ForwardKeyUp(int key) {
  TMDIChild* doc = GetActiveChild();
  if (doc == nullptr || doc->GetEngine() == nullptr) return;
  if (FormLayer != nullptr && FormLayer->IsPreviewing()) return;
  RefreshPanels(doc->GetEvent()->KeyUp(doc->Handle(), key));
  doc->UpdateCursor();
  doc->UpdateStatus();
  if (FormNavi) FormNavi->UpdateButtons();
}

// Runs the action of each shortcut now pressed. It is reached from ForwardKeyDown when a document
// is active and from PollShortcuts when there is none, so most branches handle a null doc. A held
// button blocks it, so settings stay put during a stroke.
void TMainForm::DispatchShortcuts() {
  TMDIChild* doc = GetActiveChild();
  if (doc != nullptr && doc->GetEvent()->IsMouseDown()) return;
  if (FormObject3D == nullptr || FormObject3D->isVisible()) return;
  if (doc != nullptr && doc->GetEngine() == nullptr) doc = nullptr;
  TRefreshFlags bits = 0;
  const TToolState& tool = GetToolState();
  CMangaAlign* align = FormAlign ? &FormAlign->GetAlign() : nullptr;
  // Shortcuts 44 to 47 have two uses. With a select or fill tool they pick grid modes 0 to 3; with
  // a drawing tool, or whenever the quick mask is on, they act on the snap guide below.
  if ((tool.IsSelectTool() || tool.IsFillTool()) && !system_.IsQuickMask() && align) {
    for (int i = 0; i < 4; ++i) {
      if (!IsShortcutPressed(44 + i)) continue;
      align->SetGridMode(i);
      bits |= RF_SNAP;
    }
  }
  if ((tool.IsDrawTool() || system_.IsQuickMask()) && align) {
    if (IsShortcutPressed(44)) {
      if (doc)
        doc->ClearSnapWay();
      else
        align->SetSnapMode(CMangaAlign::kSnapNone);
      FormAlign->RefreshPanel();
    }
    if (IsShortcutPressed(45)) {
      if (doc) {
        // During guide editing the key just ends the editing; otherwise it sets the guide from the
        // pointer's place on the canvas, with the fractions cut off.
        if (align->editing) {
          align->editing = 0;
        } else {
          doc->SetSnapWay(int(std::trunc(doc->GetEvent()->GetCanvasX())),
                          int(std::trunc(doc->GetEvent()->GetCanvasY())));
        }
      } else {
        align->SetSnapMode(CMangaAlign::kSnapParallel);
      }
      FormAlign->RefreshPanel();
    }
    for (int i = 46; i <= 49; ++i) {
      if (!IsShortcutPressed(i)) continue;
      if (doc) align->editing = 0;
      // The shortcut number maps straight to the mode: 46 gives 2 and 49 gives 5. Reordering the
      // snap modes or the shortcuts would break this.
      align->SetSnapMode(i - 44);
      FormAlign->RefreshPanel();
    }
    if (IsShortcutPressed(50)) {
      align->SetSnapMode(CMangaAlign::kSnapCurve);
      FormAlign->RefreshPanel();
    }
  }
  if (control_ && IsShortcutPressed(31)) {
    control_->ResetColors();
    bits |= RF_COLOR_FROM_TOOL;
  }
  if (control_ && IsShortcutPressed(30)) {
    control_->SwapColors();
    bits |= RF_COLOR_FROM_TOOL;
  }
  if (IsShortcutPressed(32) && FormAlign) FormAlign->BeginGuideEdit();
  if (IsShortcutPressed(33) && FormBrush) {
    FormBrush->SelectPreviousBrush();
    bits |= RF_BRUSH_CONTROL;
  }
  if (IsShortcutPressed(34) && FormBrush) {
    FormBrush->SelectNextBrush();
    bits |= RF_BRUSH_CONTROL;
  }
  if (IsKeyDown(VK_CONTROL) && IsKeyDown(VK_NUMPAD0)) {
    if (doc) doc->ZoomToFit();
    bits |= RF_CANVAS;
  }
  bool selected = false;
  for (int slot = 0; slot < 30; ++slot) {
    if (!IsShortcutPressed(slot) || FormToolbar == nullptr) continue;
    FormToolbar->SelectTool(slot, true);
    selected = true;
  }
  if (selected) activateWindow();
  // The branches gather their flags so that the panels are refreshed once. The stamp then holds
  // off PollShortcuts, and also Fill, Pattern fill and Clear, for 150 ms.
  if (bits != 0) {
    RefreshPanels(bits);
    lastCommandTime = GetTickMs();
  }
}

void TMainForm::PollShortcuts() {
  if (!IsApplicationActive()) return;
  // A polled key stays pressed over many ticks, so this limits how fast its shortcut repeats. With
  // a window active the keys come through ForwardKeyDown, and polling as well would run them
  // twice.
  if (uint32_t(GetTickMs() - lastCommandTime) < 150) return;
  if (GetActiveChild() != nullptr) return;
  DispatchShortcuts();
}

// Says whether the main window or one of the listed panels has the activation. An open dialog
// gives false, so Tab and shortcut keys typed there do not act on the main window.
bool TMainForm::IsApplicationActive() const {
  const QWidget* active = QApplication::activeWindow();
  if (active == nullptr) return false;
  if (active == this) return true;
  for (const QWidget* panel : std::initializer_list<const QWidget*>{
           FormNavi, FormLayer, FormObject, FormBrush, FormBrushControl, FormToolbar, FormAlign,
           FormColor, FormPalette})
    if (panel != nullptr && active == panel) return true;
  return false;
}

void TMainForm::ToggleHiddenPanels() {
  // The watch timer calls this on every tick while Tab is down; the 300 ms pause keeps one press
  // from flickering the panels.
  if (uint32_t(GetTickMs() - lastTabTime) < 300) return;
  {
    CWaitCursorScope wait;
    // The order must match the indices of tabHide. Each entry must also be a TPanelForm, since the
    // cast below is unchecked.
    QWidget* const panels[10] = {FormNavi,  FormLayer,   FormObject,  FormBrush,   FormBrushControl,
                                 FormColor, FormPalette, FormToolbar, FormControl, FormAlign};
    for (int i = 0; i < 10; ++i) {
      auto* panel = static_cast<TPanelForm*>(panels[i]);
      if (panel == nullptr) continue;
      if (panelsShown) {
        if (tabHide[i]) panel->hide();
      } else {
        // Coming back follows each panel's own shown flag, so a panel the user had closed stays
        // closed.
        panel->setVisible(panel->shown);
      }
    }
    raise();
    activateWindow();
  }
  panelsShown = !panelsShown;
  lastTabTime = GetTickMs();
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
  // Auto-repeat is dropped, so a held key reaches the canvas as one press and one release. A key
  // without a virtual key code gives 0 and is ignored.
  if (event->isAutoRepeat()) return;
  if (const int vk = QtKeyToVirtualKey(event->key(), event->modifiers())) ForwardKeyDown(vk);
}

void TMainForm::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  if (const int vk = QtKeyToVirtualKey(event->key(), event->modifiers())) ForwardKeyUp(vk);
}

void TMainForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
  // The old state is tested too, so just a return from minimised counts, and not a change between
  // normal and maximised.
  if (event->type() == QEvent::WindowStateChange && !isMinimized() &&
      (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized))
    ApplicationRestore();
  QMainWindow::changeEvent(event);
}

}  // namespace gesk
