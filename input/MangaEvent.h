#pragma once

// The input controller of one document window: it turns the window's key,
// mouse and pen input into view commands, temporary tools, strokes and tool
// actions, and returns what the main window must refresh. It keeps no
// document data of its own; the document is reached through the view.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/KeySequence.h"
#include "brush/MangaBrush.h"
#include "brush/Stroke.h"
#include "document/MangaVector.h"
#include "document/RefreshFlags.h"
#include "image/Vector2.h"
#include "input/BrushSizeDrag.h"
#include "input/GuideEditDrag.h"
#include "input/HandDrag.h"
#include "input/MangaKeyState.h"
#include "input/MoveToolDrag.h"
#include "input/ObjectMoveDrag.h"
#include "input/SelectionMoveDrag.h"
#include "input/StrokeDrag.h"
#include "input/StrokePoints.h"
#include "input/StrokeSnapDrag.h"
#include "input/ToolStates.h"
#include "input/TransformBoxDrag.h"
#include "input/ZoomDrag.h"
#include "ops/EditHost.h"
#include "ops/FloatingPixels.h"

namespace gesk {

class CMangaAlign;
class CMangaControl;
class CMangaEngine;
class CMangaLayer;
class CMangaSelect;
class CMangaUndo;
class CMangaView;
class CTablet;
class CWindowSurface;
struct TPenPacket;
struct TToolState;

// Temporary tools, chosen by held keys while they are held.
enum ETempTool : int32_t {
  kTempNone = 0,
  kTempHandScroll = 1,
  kTempHandRotate = 2,
  kTempBrushSize = 3,
  kTempZoomIn = 6,
  kTempZoomOut = 7,
  kTempEyedropper = 8,
  kTempStampSource = 9,
  kTempStraightLine = 10,
  kTempLayerPick = 11,
};

// What every zoom command asks to refresh: the view's scroll bars, the
// navigator and the brush-control panel.
inline constexpr TRefreshFlags kZoomRefresh = RF_VIEW_SCROLL | RF_NAVI | RF_BRUSH_CONTROL;

class CMangaEvent : public CEditHost {
 public:
  // What the editing operations reach through the controller
  // (input/MangaEventOps.cpp).
  CMangaEngine* EditDocument() override;
  CMangaUndo* EditUndo() override { return undo_; }
  CMangaControl* EditControl() override { return control_; }
  double EditViewAngle() override;
  bool EditMouseDown() override { return mouseDown_; }
  void UpdateVectorLayers(int32_t layerIndex) override;
  CMangaBrush* EditBrush() override { return &brush_; }
  TToolState* EditToolState() override { return toolState_; }
  bool SetupBrushForTool(double x, double y) override;
  void RedrawEditView(IWindow* window) override;
  CFloatingPixels* EditFloating() override;
  void EditCanvasToScreen(double x, double y, double& sx, double& sy) override;

  CMangaEvent();
  ~CMangaEvent();
  CMangaEvent(const CMangaEvent&) = delete;
  CMangaEvent& operator=(const CMangaEvent&) = delete;

  // Wiring, once, before any event. None of the pointers is owned; the
  // tablet may be null.
  void Attach(CMangaView* view, TToolState* toolState, CMangaUndo* undo, CMangaControl* control,
              CTablet* tablet);
  // The settings folder, where the script-brush debug file is written.
  void SetAppFolder(const std::string& folder) { strokeDrag_.SetDebugFolder(folder); }

  // Back to idle from any press, drag or stroke; clearKeys also forgets the
  // held keys and the temporary tool.
  void Reset(bool clearKeys);
  void ResetDrag(bool clearKeys);

  // Queries.
  CMangaView* GetView() const { return view_; }
  CMangaUndo* GetUndo() const { return undo_; }
  CMangaControl* GetControl() const { return control_; }
  TToolState* GetToolState() const { return toolState_; }
  CTablet* GetTablet() const { return tablet_; }
  CMangaBrush& GetBrush() { return brush_; }
  bool IsMouseDown() const { return mouseDown_; }
  bool IsStrokeActive() const { return strokeDrag_.IsActive(); }
  int32_t GetTempTool() const { return tempTool_; }
  CMangaKeyState* GetKeyState() const { return keyState_.get(); }
  const CKeySequence& GetKeys() const { return keys_; }
  bool IsDragging() const { return selectionDrag_.IsActive(); }
  bool NoKeyHeld() const { return keys_.NoKeyHeld(); }
  bool IsOnlyCtrlHeld() const;
  // No key, only Shift, only Ctrl, or exactly Shift and Ctrl.
  bool IsPlainKeyState() const { return keyState_->IsPlainOrModifier(); }
  std::string GetPositionText() const { return positionText_; }
  std::string GetKeyWarningText() const { return keyWarningText_; }
  std::string GetHintText() const { return hintText_; }
  // While the selection is dragged: the pointer's canvas offset from the
  // press; else 0.
  double GetDragDeltaX() const;
  double GetDragDeltaY() const;
  double GetCanvasX() const { return pointer_.canvasX; }
  double GetCanvasY() const { return pointer_.canvasY; }
  bool IsFastViewShown() const { return fastViewShown_; }
  void SetFastViewShown(bool shown) { fastViewShown_ = shown; }
  const std::vector<CVector2<double>>& GetPoints() const { return polyline_.Points(); }

  // The stamp tool's source point and the first press after it was picked.
  const CStampSourceState& GetStamp() const { return stamp_; }

  // The pointer as the mouse and pen paths keep it.
  void SetPointer(double viewX, double viewY, double canvasX, double canvasY);

  // Keys. KeyDown of a held key (auto-repeat, or a press delivered twice)
  // and KeyUp of a key not held do nothing and return 0.
  TRefreshFlags KeyDown(CWindowSurface* wnd, int key);
  TRefreshFlags KeyUp(CWindowSurface* wnd, int key);
  void UpdateTemporaryTool(CWindowSurface* wnd);
  // Forgets every held key (after a menu command or when the program loses
  // the focus).
  void ResetKeys(CWindowSurface* wnd);

  // Zoom; each returns kZoomRefresh, even at the ends of the zoom table.
  TRefreshFlags ZoomInAtMouse(CWindowSurface* wnd);
  TRefreshFlags ZoomOutAtMouse(CWindowSurface* wnd);
  TRefreshFlags ZoomIn(CWindowSurface* wnd);
  TRefreshFlags ZoomOut(CWindowSurface* wnd);
  TRefreshFlags SetZoom(CWindowSurface* wnd, double zoom);
  // Turns the view to the previous (direction 1) or next (0) multiple of
  // step degrees; a mirrored view swaps the directions. A step below 1
  // changes nothing and returns 0; otherwise RF_NAVI.
  TRefreshFlags RotateViewByStep(CWindowSurface* wnd, int direction, int step);
  // Called by the main window's watch timer; nothing to do.
  TRefreshFlags OnTimer(CWindowSurface* /*wnd*/) { return 0; }

  // For the navigator.
  void CenterViewOn(CWindowSurface* wnd, double x, double y, bool fast);
  void RestoreFullView(CWindowSurface* wnd) { DoRestoreFullView(wnd); }
  void ZoomByPercentAt(CWindowSurface* wnd, double x, double y, double percent);
  // Ends a quick render: the scroll snapped to whole pixels below zoom 1, a
  // full redraw, and the scroll image forgotten.
  void DoRestoreFullView(CWindowSurface* wnd);

  // State predicates the mouse dispatch, timers and menus ask.
  bool IsHandScrolling() const;
  bool IsHandRotating() const;
  bool NoDragActive() const;
  bool IsPointerInCanvas() const;
  // 255 when the selection mask holds no tile; else its value under the
  // pointer (0 outside the mask).
  uint8_t GetSelectionUnderPointer() const;
  bool IsSelectedUnderPointer() const;
  // 2 with only Ctrl held, 1 with only Shift, else 0.
  int GetSelectionCombineMode() const;

  // Every live controller forgets its held keys (the program lost the focus).
  static void ResetKeysOfAll();

  // Freehand strokes of the brush tools and the quick-mask pen. Exactly one
  // source feeds a stroke: mouse positions when UsesMouseSampling, else pen
  // packets.
  bool UsesMouseSampling() const;
  bool IsPenActive() const;
  // A mouse position (view pixels) of the left (0) or right (1) button; the
  // right button erases.
  void AddMousePoint(CWindowSurface* wnd, int button, double x, double y, bool force);
  // A window message for the tablet reader (with the packet, when the
  // message brings it along), with the pen's view position. handled is left
  // alone without an open reader.
  TRefreshFlags TabletMessage(CWindowSurface* wnd, uint32_t message, uintptr_t wParam,
                              intptr_t lParam, double x, double y, bool& handled,
                              const TPenPacket* packet = nullptr);
  TRefreshFlags TabletPacket(CWindowSurface* wnd, double x, double y);
  // Adds a sample (canvas pixels) to the stroke and renders the new piece.
  void RenderStrokeLive(CWindowSurface* wnd, TStrokePoint sample, bool force);
  // A sample of a stroke on a vector layer; false when refused.
  bool AddStrokePoint(double x, double y, double pressure, bool force);
  // The renderer kind for the stroke's first sample; false when no rule
  // applied.
  bool ChooseRendererKind(const TStrokePoint& sample);
  bool CanPaintCurrentLayer() const;
  int GetStrokePointCount() const;
  // Ends the stroke; sample holds the release position in view pixels.
  // 0x8080 for a stroke on a vector layer, else 0.
  TRefreshFlags CommitStroke(CWindowSurface* wnd, const TStrokePoint& sample);
  // Under the parallel, axis or perspective guide: chooses the guide line
  // for the stroke so far (its direction becomes the motion), moves every
  // sample onto it and renders the stroke again. The stroke's guide drag
  // does the work. Throws std::bad_alloc when memory runs out drawing it.
  void ResnapStroke(CWindowSurface* wnd);
  // Every sample of the stroke replaced by its position on the guide of
  // mode 1 (parallel), 2 (axis) or 3 (perspective), taken in canvas pixels
  // (the current layer's offset added and removed again, but in quick
  // mask).
  void ReprojectStroke(CStroke& stroke, int mode);

  // Mouse dispatch of the document window's canvas: button 0 left, 1
  // right, 2 middle; (x, y) view pixels. Each returns what to refresh.
  TRefreshFlags MouseDown(CWindowSurface* wnd, int button, int32_t x, int32_t y);
  TRefreshFlags MouseMove(CWindowSurface* wnd, int button, int32_t x, int32_t y);
  TRefreshFlags MouseUp(CWindowSurface* wnd, int button, int32_t x, int32_t y);
  // Applies the collected points of the polygon, line, frame and polygon
  // selection tools; 0x8013 when there were any, else 0.
  TRefreshFlags FinishPolygon(CWindowSurface* wnd);
  // Sent after the press and release of a double click; the press that
  // follows it is swallowed.
  TRefreshFlags DoubleClick(CWindowSurface* wnd);
  // With the text tool: the first visible text object of the current layer
  // under the pointer.
  bool FindTextObjectAtPointer(int32_t& index) const;
  // The next move only ends the press (after the text dialog opened).
  void IgnoreNextMove() { objectDrag_.IgnoreNextMove(); }

  // What the canvas shows under the pointer: the cursor, the status texts
  // and the rubber-band guides of drags.
  //
  // The cursor kind 0..64 for the tool, the held keys, the pointer and the
  // document (the document window maps it to a screen cursor); 0 without a
  // current layer.
  int32_t GetCursorKind() const;
  // A current layer exists, and the filled rectangle, ellipse and rectangle
  // frame are not asked for on a vector layer of a rotated or mirrored view.
  bool IsShapeAllowed() const;
  // The text tool with no key held on an unlocked layer, and no visible
  // text object of the layer over the canvas point.
  bool CanPlaceText(double x, double y) const;
  // Status texts: the position and the tool hint on every press and move,
  // the layers under the pointer while A is held, the size of a box drag,
  // the length and angle of a measured drag, the colours under the pointer
  // and the offset of a move. The states build them; these hand them on.
  void UpdateStatusTexts();
  void UpdateLayerPickStatus();
  void UpdateShapeSizeStatus();
  void UpdateMeasureStatus();
  void UpdateColorStatus();
  void UpdateMoveStatus();
  // Drag previews: the clean picture presented again, then two-tone guides
  // over it on the window, drawn by the state whose drag they show.
  void PreviewStraightLine(CWindowSurface* wnd);
  void PreviewRect(CWindowSurface* wnd);
  void PreviewEllipse(CWindowSurface* wnd);
  void PreviewPolyline(CWindowSurface* wnd);
  void PreviewDragLine(CWindowSurface* wnd);
  // A red and white cross through the pointer over the whole view, drawn on
  // the back image and presented.
  void DrawCrosshair(CWindowSurface* wnd);
  // The pointer as the last move left it, and the press.
  const TPointerPos& Pointer() const { return pointer_; }
  const TPointerPos& PressPos() const { return press_; }
  int32_t GetButton() const { return button_; }
  // The tool current at the press that began the gesture.
  const TToolState& GetPressTool() const { return pressTool_; }
  // From a press reaching MouseDown (even one it refused) to its release.
  bool IsInPress() const { return inMouseDown_; }
  // The view's scale; 1 without a view.
  double Zoom() const;
  // The document's snap guides and grid; null without a document.
  CMangaAlign* Align() const;
  // The view drawn again and presented.
  void RepaintView(CWindowSurface* wnd);
  // The canvas delta of a pointer move of (dx, dy) view pixels.
  CVector2<double> CanvasDelta(double dx, double dy) const;
  // The object tool's drags, and objects being moved whole as the press
  // leaves them.
  const CObjectMoveDrag& GetObjectDrag() const { return objectDrag_; }
  CObjectMoveDrag& GetObjectDrag() { return objectDrag_; }
  // What the press's button and the current layer allow.
  using TGates = TInputGates;
  TGates ComputeGates() const;

  // What the states reach of one another and of the press.
  bool IsQuickMask() const;
  bool IsDotTool() const;
  bool IsBrushTool() const;
  // The brush, dot, eraser and stamp tools and the quick-mask pen.
  bool IsPaintingTool() const;
  // The merged colour under the pointer; 0 off the canvas.
  uint32_t ReadMergedUnderPointer() const;
  const CStrokeDrag& GetStrokeDrag() const { return strokeDrag_; }
  CStrokeDrag& GetStrokeDrag() { return strokeDrag_; }
  CStrokeSnapDrag& GetSnapDrag() { return snapDrag_; }
  const CStrokeSnapDrag& GetSnapDrag() const { return snapDrag_; }
  const CBrushSizeDrag& GetSizeDrag() const { return sizeDrag_; }
  const CGuideEditDrag& GetGuideDrag() const { return guideDrag_; }
  const CTransformBoxDrag& GetBoxDrag() const { return boxDrag_; }
  void SetKeyWarningText(const std::string& text) { keyWarningText_ = text; }
  // The button counts as up before the release has finished.
  void LiftButton() { mouseDown_ = false; }
  // The drag a press started becomes the current one, unless the gesture
  // has one already: it is handed the move and the release before the
  // other states (input/MangaEvent.cpp).
  void BeginDrag(CInputDrag& drag) {
    if (current_ == nullptr && drag.IsActive()) current_ = &drag;
  }

 private:
  // Tests and benchmarks reach the states, and set up a press or the
  // pointer without the mouse dispatch (tests/support/ControllerAccess.h).
  friend struct TControllerTestAccess;

  TRefreshFlags RunShortcutCommands(CWindowSurface* wnd);

  // The mouse dispatch's pieces.
  // A view point in canvas pixels, grid-snapped, and the snapped point back
  // in view pixels.
  void PointerPositions(int32_t x, int32_t y, double& cx, double& cy, double& sx, double& sy,
                        double& smx, double& smy) const;
  // Hands the event to each state of the order in turn, until one stops it;
  // the current drag takes its slot (null) in the moves' and releases'
  // orders, and is passed by at its own place.
  void HandOn(std::span<CInputState* const> order,
              void (CInputState::*step)(CMangaEvent&, TInputEvent&), TInputEvent& e, bool current);
  // Forgets the current drag once it has ended.
  void EndDrag() {
    if (current_ != nullptr && !current_->IsActive()) current_ = nullptr;
  }

  CMangaView* view_ = nullptr;
  // The view's floating pixels as the move and transform commits see them.
  std::unique_ptr<CFloatingPixels> floating_;
  TToolState* toolState_ = nullptr;
  CMangaUndo* undo_ = nullptr;
  CMangaControl* control_ = nullptr;
  CTablet* tablet_ = nullptr;
  CMangaBrush brush_;
  std::string positionText_;
  std::string keyWarningText_;
  std::string hintText_;
  CKeySequence keys_;
  std::unique_ptr<CMangaKeyState> keyState_;
  int32_t tempTool_ = 0;
  CBrushSizeDrag sizeDrag_;
  CSelectionMoveDrag selectionDrag_;
  bool inMouseDown_ = false;
  bool mouseDown_ = false;
  int32_t button_ = 0;
  TToolState pressTool_;
  CHandDrag handDrag_;
  CGuideEditDrag guideDrag_;
  bool fastViewShown_ = false;
  CZoomDrag zoomDrag_;
  CMoveToolDrag moveDrag_;
  CObjectMoveDrag objectDrag_;
  CTransformBoxDrag boxDrag_;
  CStrokeDrag strokeDrag_;
  CStrokeSnapDrag snapDrag_;
  // The drag the gesture belongs to: one of the above, or null.
  CInputDrag* current_ = nullptr;
  CBrushOutlineState brushOutline_;
  CScriptBaseState scriptBase_;
  CStampSourceState stamp_;
  CLayerPickState layerPick_;
  CStraightLineState straightLine_;
  CLineToolState lineTool_;
  CEyedropperState eyedropper_;
  CPolylineState polyline_;
  CClickToolState clickTools_;
  CShapeToolState shapes_;
  CMeasureToolState measure_;
  CLayerToolState layerTools_;
  // The order in which the press, the move and the release reach the
  // states (input/MangaEvent.cpp says why).
  std::array<CInputState*, 14> pressOrder_;
  std::array<CInputState*, 18> moveOrder_;
  std::array<CInputState*, 13> releaseOrder_;
  std::array<const CInputState*, 14> cursorOrder_;
  std::array<CInputState*, 3> doubleClickOrder_;
  // The states a key reaches, in this order (input/MangaEventKeys.cpp).
  std::array<CInputState*, 9> keyOrder_;
  // The pointer as the last move left it, and the press.
  TPointerPos pointer_;
  TPointerPos press_;
  bool doubleClicked_ = false;
};

}  // namespace gesk
