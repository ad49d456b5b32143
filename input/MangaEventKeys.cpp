// Keys of the input controller: the key history, the temporary tools held
// keys choose, the view commands of the shortcut table, zoom and rotation,
// and each key handed on to the states.

#include <cmath>
#include <numbers>

#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "document/UndoView.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/WaitCursor.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

constexpr uint32_t kNonconvertTapMs = 200;

// One zoom step about the middle of the view.
TRefreshFlags ZoomStep(CMangaEvent& ev, CWindowSurface* wnd, bool in) {
  CWaitCursorScope wait;
  return in ? ev.ZoomIn(wnd) : ev.ZoomOut(wnd);
}

// The shortcut table's zoom commands, then Ctrl with plus or minus.
TRefreshFlags RunZoomCommands(CMangaEvent& ev, CWindowSurface* wnd) {
  TRefreshFlags flags = 0;
  if (IsShortcutPressed(kShortcutViewZoomIn)) flags |= ZoomStep(ev, wnd, true);
  if (IsShortcutPressed(kShortcutViewZoomOut)) flags |= ZoomStep(ev, wnd, false);
  if (ev.GetKeyState()->CtrlPlus()) flags |= ZoomStep(ev, wnd, true);
  if (ev.GetKeyState()->CtrlMinus()) flags |= ZoomStep(ev, wnd, false);
  return flags;
}

// The view turned upright, or mirrored, its scroll bars following; a quick
// render showing is over.
TRefreshFlags ResetOrMirrorView(CMangaEvent& ev, CWindowSurface* wnd, bool mirror) {
  CWaitCursorScope wait;
  CMangaView& view = *ev.GetView();
  ev.SetFastViewShown(false);
  if (mirror) {
    view.ForgetScrollImage();
    view.ToggleMirror(wnd);
  } else {
    view.ResetRotation(wnd);
  }
  view.UpdateScrollRange();
  view.UpdateScrollPosition();
  return RF_NAVI;
}

// The view turned by the settings' rotation step or a third of it, turned
// upright, or mirrored.
TRefreshFlags RunRotationCommands(CMangaEvent& ev, CWindowSurface* wnd) {
  const CMangaEngine* engine = ev.GetView()->GetEngine();
  const int step = engine && engine->GetSystem() ? engine->GetSystem()->GetRotateStep() : 0;
  struct TRotation {
    int id;
    int direction;
    int step;
  };
  const TRotation rotations[] = {{kShortcutViewRotRight90, 1, step},
                                 {kShortcutViewRotLeft90, 0, step},
                                 {kShortcutViewRotRight15, 1, step / 3},
                                 {kShortcutViewRotLeft15, 0, step / 3}};
  TRefreshFlags flags = 0;
  for (const TRotation& r : rotations) {
    if (IsShortcutPressed(r.id)) flags |= ev.RotateViewByStep(wnd, r.direction, r.step);
  }
  if (IsShortcutPressed(kShortcutViewRotReset)) flags |= ResetOrMirrorView(ev, wnd, false);
  if (IsShortcutPressed(kShortcutViewRotMirror)) flags |= ResetOrMirrorView(ev, wnd, true);
  return flags;
}

// Undo, then redo.
TRefreshFlags RunUndoCommands(CMangaEvent& ev) {
  CMangaEngine* engine = ev.GetView()->GetEngine();
  TRefreshFlags flags = 0;
  for (int direction = 0; direction < 2; ++direction) {
    if (!IsShortcutPressed(direction == 0 ? kShortcutUndo : kShortcutRedo)) continue;
    if (ev.GetUndo() == nullptr || engine == nullptr) continue;
    CWaitCursorScope wait;
    flags |= ev.GetUndo()->UndoRedo(direction, *engine, dynamic_cast<CUndoView*>(ev.GetView()));
  }
  return flags;
}

// The temporary tool the held keys choose.
int32_t ChooseTemporaryTool(const CMangaEvent& ev) {
  const CMangaKeyState& k = *ev.GetKeyState();
  int32_t tool = kTempNone;
  if (k.SpaceCtrlAlt()) {
    tool = kTempZoomOut;
  } else if (k.SpaceCtrl()) {
    tool = kTempZoomIn;
  } else if (k.OnlyA()) {
    tool = kTempLayerPick;
  } else if (k.AltCtrl()) {
    tool = kTempBrushSize;
  } else if (k.HandRotateKeys()) {
    tool = kTempHandRotate;
  } else if (k.OnlySpace()) {
    tool = kTempHandScroll;
  }
  if (k.OnlyAlt()) {
    const TToolState* tools = ev.GetToolState();
    tool = tools && tools->IsStampTool() ? kTempStampSource : kTempEyedropper;
  }
  if (k.OnlyShift() && ev.GetView() && ev.GetView()->IsBrushOutlineShown())
    tool = kTempStraightLine;
  return tool;
}

}  // namespace

void CMangaEvent::UpdateTemporaryTool(CWindowSurface* wnd) {
  const int32_t tool = ChooseTemporaryTool(*this);
  if (tool == tempTool_) return;
  handDrag_.ChangeTemporaryTool(*this, wnd, tempTool_, tool);
  tempTool_ = tool;
}

void CMangaEvent::ResetKeys(CWindowSurface* wnd) {
  keys_.Clear();
  UpdateTemporaryTool(wnd);
}

void CMangaEvent::RepaintView(CWindowSurface* wnd) {
  if (view_ != nullptr) view_->Redraw(wnd);
}

// The commands of the held keys, in the order of the groups above, with
// Escape after the zoom: it drops what the states collected (the polygon
// tools' points, a guide being placed) and draws the view again.
TRefreshFlags CMangaEvent::RunShortcutCommands(CWindowSurface* wnd) {
  if (view_ == nullptr) return 0;
  TRefreshFlags flags = RunZoomCommands(*this, wnd);
  if (keyState_->EscapeDown()) {
    CWaitCursorScope wait;
    TKeyEvent e{wnd};
    for (CInputState* state : keyOrder_) state->OnEscape(*this, e);
    RepaintView(wnd);
    flags |= e.flags;
  }
  flags |= RunRotationCommands(*this, wnd);
  return flags | RunUndoCommands(*this);
}

// The controller keeps what every key does: the held keys, the temporary
// tool, the status texts, the commands and the view's quick render; what a
// key means to a drag or tool is that state's (keyOrder_). The script brush's
// base point sees the key before the commands run, as its crosshair is
// drawn over the view they may change.
TRefreshFlags CMangaEvent::KeyDown(CWindowSurface* wnd, int key) {
  // A held key coming again (auto-repeat, or the same press delivered by the
  // canvas and by the main window's key routing) runs nothing.
  if (!keys_.KeyDown(key)) return 0;
  UpdateTemporaryTool(wnd);
  scriptBase_.KeyDown(*this, wnd);
  UpdateStatusTexts();
  UpdateLayerPickStatus();
  const TRefreshFlags flags = RunShortcutCommands(wnd);
  if (view_ != nullptr && keys_.HeldKeysBack(0)[VK_SPACE] != 0 && !fastViewShown_) {
    CWaitCursorScope wait;
    view_->FastPaint(wnd);
    fastViewShown_ = true;
  }
  TKeyEvent e{wnd};
  for (CInputState* state : keyOrder_) state->OnKeyDown(*this, e);
  if (e.repaint) RepaintView(wnd);
  return flags | e.flags;
}

TRefreshFlags CMangaEvent::KeyUp(CWindowSurface* wnd, int key) {
  // A release of a key the history never saw pressed does nothing at all.
  if (keys_.HeldKeysBack(0)[size_t(key & 0xFF)] == 0) return 0;
  TRefreshFlags flags = 0;
  scriptBase_.KeyUp(*this, wnd);
  keys_.KeyUp(key);
  keyWarningText_.clear();
  const CKeySequence::THeldKeys& held = keys_.HeldKeysBack(0);
  uint32_t duration = 0;
  if (view_ != nullptr && keys_.WasTapped(VK_NONCONVERT, duration) && duration < kNonconvertTapMs) {
    view_->SetRotation(wnd, 0, true);
    view_->UpdateScrollRange();
    view_->UpdateScrollPosition();
    flags |= RF_NAVI;
  }
  if ((fastViewShown_ && held[VK_SPACE] == 0) || tempTool_ == kTempHandRotate) {
    DoRestoreFullView(wnd);
  }
  TKeyEvent e{wnd};
  for (CInputState* state : keyOrder_) state->OnKeyUp(*this, e);
  if (e.repaint) RepaintView(wnd);
  UpdateTemporaryTool(wnd);
  UpdateStatusTexts();
  UpdateLayerPickStatus();
  if (AllKeysReleased()) ResetKeys(wnd);
  if (view_ != nullptr) view_->Present(wnd);
  for (CInputState* state : keyOrder_) state->AfterKeyUp(*this, e);
  return flags | e.flags;
}

TRefreshFlags CMangaEvent::ZoomInAtMouse(CWindowSurface* wnd) {
  if (view_ != nullptr) view_->ZoomInAt(wnd, int(pointer_.viewX), int(pointer_.viewY));
  return kZoomRefresh;
}

TRefreshFlags CMangaEvent::ZoomOutAtMouse(CWindowSurface* wnd) {
  if (view_ != nullptr) view_->ZoomOutAt(wnd, int(pointer_.viewX), int(pointer_.viewY));
  return kZoomRefresh;
}

TRefreshFlags CMangaEvent::ZoomIn(CWindowSurface* wnd) {
  if (view_ != nullptr) view_->ZoomInCentred(wnd);
  return kZoomRefresh;
}

TRefreshFlags CMangaEvent::ZoomOut(CWindowSurface* wnd) {
  if (view_ != nullptr) view_->ZoomOutCentred(wnd);
  return kZoomRefresh;
}

TRefreshFlags CMangaEvent::SetZoom(CWindowSurface* wnd, double zoom) {
  if (view_ != nullptr) view_->SetZoomCentred(wnd, zoom);
  return kZoomRefresh;
}

TRefreshFlags CMangaEvent::RotateViewByStep(CWindowSurface* wnd, int direction, int step) {
  // A rotation step below 3 degrees makes the fine step 0: no multiple of it
  // to turn to, so the view stays as it is.
  if (view_ == nullptr || step < 1) return 0;
  CWaitCursorScope wait;
  const double degrees = view_->GetViewInfo().GetAngle() * 180.0 / std::numbers::pi;
  const int b = int(RoundToNearestInt(degrees));
  const int c = ((b % step) + step) % step;
  if (view_->GetViewInfo().IsMirrored()) direction = direction == 1 ? 0 : 1;
  const int angle = direction == 1 ? (c == 0 ? b - step : b - c) : b + step - c;
  view_->SetRotation(wnd, angle * std::numbers::pi / 180.0, true);
  view_->UpdateScrollRange();
  view_->UpdateScrollPosition();
  return RF_NAVI;
}

void CMangaEvent::CenterViewOn(CWindowSurface* wnd, double x, double y, bool fast) {
  if (view_ != nullptr) view_->CenterOnAndRedraw(wnd, x, y, !fast);
}

void CMangaEvent::ZoomByPercentAt(CWindowSurface* wnd, double x, double y, double percent) {
  if (view_ == nullptr) return;
  CMangaViewInfo& info = view_->GetViewInfo();
  info.SetZoom((1.0 - percent * 0.01) * info.GetScale());
  view_->CenterOnAndRedraw(wnd, x, y, true);
}

void CMangaEvent::DoRestoreFullView(CWindowSurface* wnd) {
  if (view_ != nullptr) {
    CWaitCursorScope wait;
    view_->GetViewInfo().SnapScrollToPixels();
    view_->Redraw(wnd);
    view_->ForgetScrollImage();
  }
  fastViewShown_ = false;
}

}  // namespace gesk
