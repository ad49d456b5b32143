#pragma once

// The document window: one child of the main window's frame per open page.
// It owns the document, its history, the canvas input controller and the
// canvas view bound to this window, turns the window's input into calls on
// the controller and hands what comes back to the main window's refresh.

#include <QMdiSubWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "document/MangaUndo.h"
#include "document/RefreshFlags.h"
#include "document/UndoView.h"
#include "image/ImageTile.h"
#include "input/MangaEvent.h"
#include "ui/HookMessage.h"
#include "view/MangaViewBCB.h"
#include "view/qt/QtScrollBar.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QToolButton;

namespace gesk {

class CCanvasWidget;
class CMangaEngine;
class IDocumentFrame;

// The window-bound canvas view: the scroll-bar view, and what undo and redo
// ask of the window around them.
class CChildView : public CMangaViewBCB, public CUndoView {
 public:
  void SetWindow(CWindowSurface* wnd) { wnd_ = wnd; }
  CWindowSurface* Window() const { return wnd_; }

  using CMangaView::Redraw;
  using CMangaView::Render;
  using CMangaView::UpdateVectorLayers;
  void Redraw() override;
  void Render(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void CenterCanvas() override { CMangaView::CenterCanvas(); }
  void UpdateVectorLayers(int32_t layerIndex) override;

 private:
  CWindowSurface* wnd_ = nullptr;
};

// The record the filter dialogs preview into.
struct TPreviewArea {
  CImageTile8* mask = nullptr;
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t layerX = 0, layerY = 0;
};

class TMDIChild : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit TMDIChild(IDocumentFrame* frame);
  ~TMDIChild() override;

  CMangaEngine* GetEngine() const { return engine_.get(); }
  IDocumentFrame* GetFrame() const { return frame_; }
  CMangaView* GetView() { return &view_; }
  CChildView* GetChildView() { return &view_; }
  CMangaUndo* GetUndo() { return &undo_; }
  // Unique within the process (never reused after a window closes), never 0.
  uint32_t GetWindowId() const { return windowId_; }
  CMangaEvent* GetEvent() { return &event_; }
  // The surface the view presents to (the handle every controller call takes).
  CWindowSurface* Handle() const;
  CCanvasWidget* Canvas() const { return Canvas_; }

  void FormCreate();
  // Takes over a document a reader or the new-page command built.
  void SetEngine(CMangaEngine* engine);
  void RedrawView();
  void PresentView();
  // The view takes the window's size, without drawing.
  void SizeViewToWindow();
  void FormResize();
  void UpdateStatus();
  void UpdateCursor();
  void ZoomStepIn(bool aboutCentre);
  void ZoomStepOut(bool aboutCentre);
  void SetZoomValue(double zoom);
  void ZoomToFit();
  bool CanUndoNow() const;
  bool CanRedoNow() const;
  void RefreshScrollCacheIfUndoChanged(bool force);
  void TrackMouseInside();

  // Input, in client pixels of the canvas.
  void FormMouseDown(int button, int x, int y);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int button, int x, int y);
  void FormDblClick();
  void FormKeyDown(int key);
  void FormKeyUp(int key);
  void FormMouseWheelDown();
  void FormMouseWheelUp();
  // Wheel angle deltas (120 a notch, positive away from the user), added up
  // into whole notches.
  void WheelDelta(int delta);
  void ScrollBarXScroll();
  void ScrollBarYScroll();
  void FormPaint();

  // Ends what the pointer had under way (a drag, a move of lifted pixels, a
  // free transform) without writing it: the lifted pixels go back. After a
  // command refused for memory.
  void AbandonGesture();

  // Closing: the query (true: the window may close), the close itself and
  // the end of the document.
  bool FormCloseQuery();
  // The query already answered yes for the next close (the main window asks
  // every document before it closes any); false forgets the answer.
  void SetCloseAgreed(bool agreed) { closeAgreed_ = agreed; }
  void FormClose();
  void FormDestroy();
  // Saving; each answers whether the document was saved. SaveToPath writes
  // in place when the extension may be overwritten (text 4 otherwise);
  // SaveAs asks for the file in the Save As dialog, in the folder given or
  // the last saved file's. SaveFile is the dispatcher: extension lower-case
  // with its dot; cancelled is set when the user stopped the save in a
  // dialog (a message was shown already where there is one).
  bool SaveAs();
  bool ShowSaveAsDialog(const std::string& folder);
  bool SaveToPath(const std::string& path);
  bool SaveFile(const std::string& path, const std::string& extension, bool& cancelled);

  // The context menus, snap guides and panel division.
  void RunContextMenuRule(int button, int x, int y);
  void SetSnapWay(int x, int y);
  void SetSnapWayAtPress();
  void ClearSnapWay();
  void DivideFrameAtPointer(bool rows);
  void DivideFrameWithDialog();
  // The brush menu's snap choice (0 none .. 6 curve) and the shape menu's
  // grid choice (0 none .. 3 ruler in mm).
  void SetSnapMode(int mode, bool iconsOnly);
  void SetGridMode(int mode);
  // The free transform of a selection.
  void ApplySelectionTransform();
  void CancelSelectionTransform();
  void RotateTransformStep(bool right);
  void GetPreviewArea(TPreviewArea& area);

  // The cursor slot of a cursor kind: positive the program's own slots,
  // negative system cursors (-18 forbidden, -11 wait, -4 I-beam), 0 the
  // default cursor.
  static int CursorSlotOfKind(int kind);
  // The screen cursor the window shows, as a slot (see CursorSlotOfKind).
  int ShownCursorSlot() const { return cursorSlot_; }
  // The menu that opened last from the context-menu rule, or null.
  QMenu* LastPopup() const { return lastPopup_; }
  // Opens menus with exec-free popups; tests switch it off to only record.
  bool showPopups = true;

  // Status panel texts as shown (Shift_JIS).
  const std::string& StatusText(int panel) const { return statusTexts_[panel]; }

  bool ready = false;
  uint32_t activationTick = 0;
  int32_t undoCountSeen = 0;
  int32_t pressButton = 0;
  uint32_t middlePressTick = 0;
  uint32_t lastKeyTick = 0;
  int32_t pressX = 0, pressY = 0;
  bool mouseInside = false;

  QScrollBar* ScrollBarX = nullptr;
  QScrollBar* ScrollBarY = nullptr;
  QStatusBar* StatusBar = nullptr;
  QWidget* PanelTransform = nullptr;
  QLabel* LabelTransform = nullptr;
  QToolButton* SpeedButtonLeft = nullptr;
  QToolButton* SpeedButtonRight = nullptr;
  QCheckBox* CheckBoxFilter = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QMenu* PopupMenu = nullptr;
  QMenu* PopupMenuBrush = nullptr;
  QMenu* PopupMenuShape = nullptr;
  QMenu* PopupMenuDiv = nullptr;
  QAction* PopUndoItem = nullptr;
  QAction* PopRedoItem = nullptr;
  QAction* PopScriptItem = nullptr;
  // Snap items 0..6 (none .. curve), then centre, way, curve centre, curve
  // centre end, curve fixed.
  std::array<QAction*, 7> ItemSnap{};
  QAction* ItemSnapCenter = nullptr;
  QAction* ItemSnapWay = nullptr;
  QAction* ItemCurveSnapCenter = nullptr;
  QAction* ItemCurveSnapCenterEnd = nullptr;
  QAction* ItemCurveSnapFixed = nullptr;
  std::array<QAction*, 4> ItemShape{};
  // Row, column and dialog division items of the brush, shape and division
  // menus.
  std::array<QAction*, 3> RowDivItem{}, ColumnDivItem{}, KomaDivItem{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool SaveLayerPixels(const std::string& path, const std::string& extension, bool& tried);
  bool SaveAsPsd(const std::string& path, bool& cancelled);
  bool SaveComposite(const std::string& path, const std::string& extension, bool& cancelled);
  bool InputBlocked() const;
  // Input handled as one command of the document (see RunDocumentCommand).
  void RunInput(const std::function<void()>& input);
  // A menu or button handler run by RunInput.
  template <class F>
  auto Guarded(F handler) {
    return [this, handler] { RunInput(handler); };
  }
  bool KeysBlocked() const;
  void Refresh(TRefreshFlags flags);
  // The status, the panels and the navigator's buttons after a zoom.
  void AfterZoom(TRefreshFlags flags);
  // This window's layout, then the object, layer and navigator panels'.
  void RefreshLayout();
  void SetStatusPanel(int panel, const std::string& sjis);
  void CreateMenus();
  void Popup(QMenu* menu, int x, int y);
  int ClientX(double x) const;

  IDocumentFrame* frame_;
  uint32_t windowId_ = 0;
  std::unique_ptr<CMangaEngine> engine_;
  CCanvasWidget* Canvas_ = nullptr;
  std::unique_ptr<CQtScrollBar> barX_, barY_;
  // Destroyed in the order hook, view, controller, history.
  CMangaUndo undo_;
  CMangaEvent event_;
  CChildView view_;
  CHookMessage hook_;
  std::array<QLabel*, 5> statusPanels_{};
  std::array<std::string, 5> statusTexts_;
  std::string caption_;
  int cursorSlot_ = 0;
  int wheelSum_ = 0;
  QMenu* lastPopup_ = nullptr;
  bool destroyed_ = false;
  bool closeAgreed_ = false;
};

}  // namespace gesk
