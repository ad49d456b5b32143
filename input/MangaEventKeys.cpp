// Keys of the input controller: the key history, the temporary tools held
// keys choose, the view commands of the shortcut table, zoom and rotation.

#include <cmath>
#include <numbers>

#include "base/SysHelpers.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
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

// The radial guide is being placed: the view is drawn again after each key.
bool RadialGuideEdited(const CMangaAlign* align) {
  return align != nullptr && align->GetSnapMode() == CMangaAlign::kSnapRadial &&
         align->editing != 0;
}

}  // namespace

int32_t CMangaEvent::ChooseTemporaryTool() const {
  const CMangaKeyState& k = *keyState_;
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
    tool = toolState_ && toolState_->IsStampTool() ? kTempStampSource : kTempEyedropper;
  }
  if (k.OnlyShift() && view_ && view_->IsBrushOutlineShown()) tool = kTempStraightLine;
  return tool;
}

void CMangaEvent::UpdateTemporaryTool(CWindowSurface* wnd) {
  const int32_t tool = ChooseTemporaryTool();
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

TRefreshFlags CMangaEvent::RunShortcutCommands(CWindowSurface* wnd) {
  TRefreshFlags flags = 0;
  if (view_ == nullptr) return flags;
  CMangaEngine* engine = view_->GetEngine();
  if (IsShortcutPressed(kShortcutViewZoomIn)) {
    CWaitCursorScope wait;
    flags |= ZoomIn(wnd);
  }
  if (IsShortcutPressed(kShortcutViewZoomOut)) {
    CWaitCursorScope wait;
    flags |= ZoomOut(wnd);
  }
  if (keyState_->CtrlPlus()) {
    CWaitCursorScope wait;
    flags |= ZoomIn(wnd);
  }
  if (keyState_->CtrlMinus()) {
    CWaitCursorScope wait;
    flags |= ZoomOut(wnd);
  }
  if (keyState_->EscapeDown()) {
    CWaitCursorScope wait;
    polyline_.Clear();
    CMangaAlign* align = engine ? engine->GetAlign() : nullptr;
    if (align != nullptr && align->editing != 0) {
      align->curvePoints = align->curveSaved;
      align->ellipseMade = uint8_t(align->ellipseShape);
      align->editing = 0;
      flags |= RF_SNAP;
    }
    RepaintView(wnd);
  }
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
  for (const TRotation& r : rotations) {
    if (IsShortcutPressed(r.id)) flags |= RotateViewByStep(wnd, r.direction, r.step);
  }
  if (IsShortcutPressed(kShortcutViewRotReset)) {
    CWaitCursorScope wait;
    fastViewShown_ = false;
    view_->ResetRotation(wnd);
    view_->UpdateScrollRange();
    view_->UpdateScrollPosition();
    flags |= RF_NAVI;
  }
  if (IsShortcutPressed(kShortcutViewRotMirror)) {
    CWaitCursorScope wait;
    fastViewShown_ = false;
    view_->ForgetScrollImage();
    view_->ToggleMirror(wnd);
    view_->UpdateScrollRange();
    view_->UpdateScrollPosition();
    flags |= RF_NAVI;
  }
  for (int direction = 0; direction < 2; ++direction) {
    if (!IsShortcutPressed(direction == 0 ? kShortcutUndo : kShortcutRedo)) continue;
    if (undo_ == nullptr || engine == nullptr) continue;
    CWaitCursorScope wait;
    flags |= undo_->UndoRedo(direction, *engine, dynamic_cast<CUndoView*>(view_));
  }
  return flags;
}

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
  if (strokeDrag_.IsActive()) strokeDrag_.SetKeyDuringStroke(true);
  if (toolState_ != nullptr) {
    const CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
    const CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
    if (toolState_->IsDrawTool() && tempTool_ == kTempStraightLine && layer != nullptr &&
        layer->IsRaster()) {
      PreviewStraightLine(wnd);
    }
    if (toolState_->IsLineDragTool() && mouseDown_) PreviewDragLine(wnd);
  }
  if (RadialGuideEdited(Align())) RepaintView(wnd);
  if ((mouseDown_ && toolState_ && toolState_->IsMove()) || (view_ && view_->IsTransforming()) ||
      objectDrag_.IsOverObject()) {
    RepaintView(wnd);
  }
  return flags;
}

TRefreshFlags CMangaEvent::KeyUp(CWindowSurface* wnd, int key) {
  // A release of a key the history never saw pressed does nothing at all.
  if (keys_.HeldKeysBack(0)[size_t(key & 0xFF)] == 0) return 0;
  TRefreshFlags flags = 0;
  scriptBase_.KeyUp(*this, wnd);
  keys_.KeyUp(key);
  keyWarningText_.clear();
  const CKeySequence::THeldKeys& held = keys_.HeldKeysBack(0);
  CMangaEngine* engine = view_ ? view_->GetEngine() : nullptr;
  if (strokeDrag_.KeepsMask() && !strokeDrag_.IsActive() && held[VK_CONTROL] == 0) {
    if (engine != nullptr) {
      engine->GetStrokeMask().FreeAllTiles();
      engine->GetStrokeMask2().FreeAllTiles();
    }
    strokeDrag_.SetKeepsMask(false);
  }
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
  CMangaAlign* align = engine ? engine->GetAlign() : nullptr;
  if (RadialGuideEdited(align)) RepaintView(wnd);
  if (align != nullptr && align->GetSnapMode() == CMangaAlign::kSnapCurve && align->ctrlEdit != 0) {
    align->curvePoints.clear();
    align->ctrlEdit = 0;
    RepaintView(wnd);
  }
  if ((mouseDown_ && toolState_ && toolState_->IsMove()) || (view_ && view_->IsTransforming()) ||
      objectDrag_.IsOverObject()) {
    RepaintView(wnd);
  }
  UpdateTemporaryTool(wnd);
  UpdateStatusTexts();
  UpdateLayerPickStatus();
  if (AllKeysReleased()) ResetKeys(wnd);
  if (view_ != nullptr) view_->Present(wnd);
  if (toolState_ != nullptr && toolState_->IsLineDragTool() && mouseDown_) PreviewDragLine(wnd);
  return flags;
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
