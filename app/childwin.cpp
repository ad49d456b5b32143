/*
 * Ties one document to its window: canvas, scroll bars, transform strip, status bar and context
 * menus. Input caught on the canvas by eventFilter goes to a Form... handler, which runs its work
 * through RunInput, lets event_ act on the document, and passes the refresh flags that come back
 * to the frame for its panels. The view draws what the engine holds, and UpdateStatus then brings
 * title and status bar in line. The constructor builds the widgets alone; FormCreate must follow
 * to make the engine and connect view, undo and input to it. On closing, FormCloseQuery decides,
 * FormClose gives back the document lock, and FormDestroy drops the engine last.
 */
#include "app/childwin.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <optional>

#include "app/Cursors.h"
#include "app/DocumentFrame.h"
#include "app/DocumentLocks.h"
#include "app/MainSettings.h"
#include "app/ProgressWin.h"
#include "app/QtPlatform.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/CommandGuard.h"
#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaSelect.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/RectHelpers.h"
#include "image/Units.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "input/WaitCursor.h"
#include "ops/EditOps.h"
#include "platform/MessageBoxHost.h"
#include "ui/dialogs/KomaDivWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/ObjectWin.h"
#include "view/MangaViewInfo.h"
#include "view/qt/CanvasWidget.h"

namespace gesk {

namespace {

// Catalogue messages and status texts are Shift_JIS, so they pass through UTF-8 on their way to
// Qt; the literals in this file are UTF-8 already and take FromUtf8.
QString FromSjis(const std::string& sjis) { return QString::fromStdString(SjisToUtf8(sjis)); }
QString FromUtf8(const char* utf8) { return QString::fromUtf8(utf8); }

// Our own slot of each cursor kind 0..64; negative: system cursors.
constexpr int kCursorSlots[65] = {
    0,  5,  52, 57, 53, 0,  15, 16, 29, 0,  6,  0,  8,  9,  10,  12, 13, 14, 11, 17, 18, -18,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32, 33, -11, 34, 35, 36, 37, 38, 39, 40,
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 54, 55, -4, 56,  58, 0,  0,  0,  0,  66};

// Turns a value of kCursorSlots into a cursor. Kind 21, for example, has slot -18 and gets Qt's
// forbidden cursor, while kind 1 has slot 5 and is fetched by GetScreenCursor. A new negative
// value in the table needs its own case here, or it falls through to GetScreenCursor.
QCursor ScreenCursorOfSlot(int slot) {
  switch (slot) {
    case -18:
      return QCursor(Qt::ForbiddenCursor);
    case -11:
      return QCursor(Qt::WaitCursor);
    case -4:
      return QCursor(Qt::IBeamCursor);
    case 0:
      return QCursor(Qt::ArrowCursor);
    default:
      return GetScreenCursor(slot);
  }
}

// Plain menu items carry their captions as the Shift_JIS catalogue gives
// them; "&" marks the accelerator as in Qt.
QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
  QAction* action = menu->addAction(FromUtf8(caption));
  action->setObjectName(FromUtf8(name));
  return action;
}

// The member of the document window that holds a context-menu item.
template <auto member>
QAction*& ItemIn(TMDIChild& window) {
  // Returns a reference, so that CreateMenus can store the new action through it. Each member
  // gives its own plain function, whose address fits the one pointer type in TPopupRow.
  return window.*member;
}
// The same for a member that is an array of items. The division items use it with index 0, 1 and
// 2, one copy for each of the three menus that offer them.
template <auto member, size_t index>
QAction*& ItemAt(TMDIChild& window) {
  return (window.*member)[index];
}

// One row of the context menus: the menu, the item's name (null for a
// separator), caption, the member that holds it and its handler (none: the
// window connects it elsewhere).
struct TPopupRow {
  // A pointer to member rather than to a menu: the table is shared by all windows, and each window
  // has its own four menus.
  QMenu* TMDIChild::*menu;
  const char* name;
  const char* caption;
  // Called once per window while the menus are built; null in separator rows, which CreateMenus
  // skips before it would be called.
  QAction*& (*item)(TMDIChild&);
  // A bare function pointer, so the handlers in the table can capture nothing and get their window
  // as the argument.
  void (*run)(TMDIChild&);
  // The state the item starts with. The tick marks of the snap and grid items are set again from
  // the align object by RunContextMenuRule.
  bool checkable, checked;
};

// Null both without an engine and with an engine that has no align object, so one test in a
// handler covers the two.
CMangaAlign* AlignOf(TMDIChild& window) {
  return window.GetEngine() ? window.GetEngine()->GetAlign() : nullptr;
}

// The order of the rows is the order of the items in each menu. The index given to ItemAt for a
// snap or shape item must equal the mode its handler sets, because RunContextMenuRule ticks the
// item whose index is the current mode.
const TPopupRow kPopupRows[] = {
    {&TMDIChild::PopupMenu, "PopUndoItem", "取り消し(&Z)", &ItemIn<&TMDIChild::PopUndoItem>,
     [](TMDIChild& w) { w.GetFrame()->EditUndoItemClick(); }, false, false},
    {&TMDIChild::PopupMenu, "PopRedoItem", "やり直し(&Y)", &ItemIn<&TMDIChild::PopRedoItem>,
     [](TMDIChild& w) { w.GetFrame()->EditRedoItemClick(); }, false, false},
    {&TMDIChild::PopupMenu, nullptr, nullptr, nullptr, nullptr, false, false},
    {&TMDIChild::PopupMenu, "PopScriptItem", "この位置でスクリプトを実行(&S)...",
     &ItemIn<&TMDIChild::PopScriptItem>, nullptr, false, false},

    {&TMDIChild::PopupMenuBrush, "ItemSnapNone", "スナップしない(&1)",
     &ItemAt<&TMDIChild::ItemSnap, 0>, [](TMDIChild& w) { w.SetSnapMode(0, false); }, true, true},
    {&TMDIChild::PopupMenuBrush, "ItemSnapPara", "平行にスナップ(&2)",
     &ItemAt<&TMDIChild::ItemSnap, 1>, [](TMDIChild& w) { w.SetSnapMode(1, true); }, true, false},
    {&TMDIChild::PopupMenuBrush, "ItemSnapXY", "縦横方向にスナップ(&3)",
     &ItemAt<&TMDIChild::ItemSnap, 2>, [](TMDIChild& w) { w.SetSnapMode(2, false); }, true, false},
    {&TMDIChild::PopupMenuBrush, "ItemSnap3D", "3Dパースにスナップ(&4)",
     &ItemAt<&TMDIChild::ItemSnap, 3>, [](TMDIChild& w) { w.SetSnapMode(3, false); }, true, false},
    {&TMDIChild::PopupMenuBrush, "ItemSnapRad", "放射状にスナップ(&5)",
     &ItemAt<&TMDIChild::ItemSnap, 4>, [](TMDIChild& w) { w.SetSnapMode(4, false); }, true, false},
    {&TMDIChild::PopupMenuBrush, "ItemSnapCircle", "同心円にスナップ(&6)",
     &ItemAt<&TMDIChild::ItemSnap, 5>, [](TMDIChild& w) { w.SetSnapMode(5, false); }, true, false},
    {&TMDIChild::PopupMenuBrush, "ItemSnapCurve", "曲線にスナップ(&7)",
     &ItemAt<&TMDIChild::ItemSnap, 6>, [](TMDIChild& w) { w.SetSnapMode(6, false); }, true, false},
    {&TMDIChild::PopupMenuBrush, nullptr, nullptr, nullptr, nullptr, false, false},
    {&TMDIChild::PopupMenuBrush, "ItemSnapCenter", "スナップの中心をここに設定(&C)",
     &ItemIn<&TMDIChild::ItemSnapCenter>,
     [](TMDIChild& w) {
       // Takes the point where the button was pressed: by the time the item is chosen the pointer
       // has moved onto the menu.
       CMangaAlign* align = AlignOf(w);
       if (align == nullptr) return;
       align->centreX = int32_t(std::lround(w.GetEvent()->PressPos().canvasX));
       align->centreY = int32_t(std::lround(w.GetEvent()->PressPos().canvasY));
       w.RedrawView();
     },
     false, false},
    {&TMDIChild::PopupMenuBrush, "ItemSnapWay", "スナップの方向を指定(&W)",
     &ItemIn<&TMDIChild::ItemSnapWay>, [](TMDIChild& w) { w.SetSnapWayAtPress(); }, false, false},
    {&TMDIChild::PopupMenuBrush, nullptr, nullptr, nullptr, nullptr, false, false},
    {&TMDIChild::PopupMenuBrush, "ItemCurveSnapCenter", "曲線スナップの回転中心をここに設定(&R)",
     &ItemIn<&TMDIChild::ItemCurveSnapCenter>,
     [](TMDIChild& w) {
       // Unlike the snap centre above, this point is handed over without rounding.
       CMangaAlign* align = AlignOf(w);
       if (align == nullptr) return;
       align->useFixedCentre = 1;
       align->fixedCentre = {w.GetEvent()->PressPos().canvasX, w.GetEvent()->PressPos().canvasY};
       w.RedrawView();
     },
     false, false},
    {&TMDIChild::PopupMenuBrush, "ItemCurveSnapCenterEnd", "曲線スナップの回転中心を解除(&X)",
     &ItemIn<&TMDIChild::ItemCurveSnapCenterEnd>,
     [](TMDIChild& w) {
       // Clears the flag alone; the point last set stays in fixedCentre.
       CMangaAlign* align = AlignOf(w);
       if (align == nullptr) return;
       align->useFixedCentre = 0;
       w.RedrawView();
     },
     false, false},
    {&TMDIChild::PopupMenuBrush, "ItemCurveSnapFixed", "曲線スナップの全長を固定(&F)",
     &ItemIn<&TMDIChild::ItemCurveSnapFixed>,
     [](TMDIChild& w) {
       // Needs no redraw here and sets no tick itself: the item's mark is read back from keepSize
       // the next time the brush menu opens.
       if (CMangaAlign* align = AlignOf(w)) align->keepSize = align->keepSize ? 0 : 1;
     },
     true, false},
    {&TMDIChild::PopupMenuBrush, nullptr, nullptr, nullptr, nullptr, false, false},
    {&TMDIChild::PopupMenuBrush, "RowDivItem2", "コマを横に分割(&R)",
     &ItemAt<&TMDIChild::RowDivItem, 0>, [](TMDIChild& w) { w.DivideFrameAtPointer(true); }, false,
     false},
    {&TMDIChild::PopupMenuBrush, "ColumnDivItem2", "コマを縦に分割(&C)",
     &ItemAt<&TMDIChild::ColumnDivItem, 0>, [](TMDIChild& w) { w.DivideFrameAtPointer(false); },
     false, false},
    {&TMDIChild::PopupMenuBrush, "KomaDivItem2", "コマを分割(&D)...",
     &ItemAt<&TMDIChild::KomaDivItem, 0>, [](TMDIChild& w) { w.DivideFrameWithDialog(); }, false,
     false},

    {&TMDIChild::PopupMenuShape, "ItemShapeNone", "スナップしない(&1)",
     &ItemAt<&TMDIChild::ItemShape, 0>, [](TMDIChild& w) { w.SetGridMode(0); }, true, true},
    {&TMDIChild::PopupMenuShape, "ItemShapeGrid", "グリッドでスナップ(&2)",
     &ItemAt<&TMDIChild::ItemShape, 1>, [](TMDIChild& w) { w.SetGridMode(1); }, true, false},
    {&TMDIChild::PopupMenuShape, "ItemShapeRuler", "ルーラーでスナップ/cm(&3)",
     &ItemAt<&TMDIChild::ItemShape, 2>, [](TMDIChild& w) { w.SetGridMode(2); }, true, false},
    {&TMDIChild::PopupMenuShape, "ItemShapeRuler2", "ルーラーでスナップ/mm(&4)",
     &ItemAt<&TMDIChild::ItemShape, 3>, [](TMDIChild& w) { w.SetGridMode(3); }, true, false},
    {&TMDIChild::PopupMenuShape, nullptr, nullptr, nullptr, nullptr, false, false},
    {&TMDIChild::PopupMenuShape, "RowDivItem", "コマを横に分割(&R)",
     &ItemAt<&TMDIChild::RowDivItem, 1>, [](TMDIChild& w) { w.DivideFrameAtPointer(true); }, false,
     false},
    {&TMDIChild::PopupMenuShape, "ColumnDivItem", "コマを縦に分割(&C)",
     &ItemAt<&TMDIChild::ColumnDivItem, 1>, [](TMDIChild& w) { w.DivideFrameAtPointer(false); },
     false, false},
    {&TMDIChild::PopupMenuShape, "KomaDivItem", "コマを分割(&D)...",
     &ItemAt<&TMDIChild::KomaDivItem, 1>, [](TMDIChild& w) { w.DivideFrameWithDialog(); }, false,
     false},

    {&TMDIChild::PopupMenuDiv, "RowDivItem3", "コマを横に分割(&R)",
     &ItemAt<&TMDIChild::RowDivItem, 2>, [](TMDIChild& w) { w.DivideFrameAtPointer(true); }, false,
     false},
    {&TMDIChild::PopupMenuDiv, "ColumnDivItem3", "コマを縦に分割(&C)",
     &ItemAt<&TMDIChild::ColumnDivItem, 2>, [](TMDIChild& w) { w.DivideFrameAtPointer(false); },
     false, false},
    {&TMDIChild::PopupMenuDiv, "KomaDivItem3", "コマを分割(&D)...",
     &ItemAt<&TMDIChild::KomaDivItem, 2>, [](TMDIChild& w) { w.DivideFrameWithDialog(); }, false,
     false},
};

}  // namespace

// A null window means there is nothing to draw on yet, so the call is dropped.
void CChildView::Redraw() {
  if (wnd_ != nullptr) CMangaView::Redraw(wnd_);
}

void CChildView::Render(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (wnd_ == nullptr) return;
  // The step's rect alone (the view renders the whole of it when the rect
  // is large or its picture no longer matches the view); while the
  // document is reshaped the view only presents, as Redraw does.
  if (GetEngine() == nullptr || GetEngine()->IsReshaping())
    CMangaView::Redraw(wnd_);
  else
    CMangaView::Render(wnd_, x, y, w, h, TPaintFlags());
}

void CChildView::UpdateVectorLayers(int32_t layerIndex) {
  CMangaView::UpdateVectorLayers(true, false, layerIndex);
}

// Leaves the window without an engine. Handlers can be reached in that state, through a paint or a
// queued resize for instance, which is why so many of them begin by testing engine_.
TMDIChild::TMDIChild(IDocumentFrame* frame) : frame_(frame) {
  // Shared by all windows of the process, so ids are handed out in order of creation, starting
  // with 1.
  static uint32_t lastWindowId = 0;
  windowId_ = ++lastWindowId;
  // An accepted close deletes the object, so a caller must not use its pointer to the window after
  // that.
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setObjectName("TMDIChild");

  auto* content = new QWidget;
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  Canvas_ = new CCanvasWidget(content);
  Canvas_->setObjectName("Canvas");
  // Without tracking, Qt sends moves only while a button is held, and the cursor shape, position
  // text and brush outline could not follow a free pointer.
  Canvas_->setMouseTracking(true);
  Canvas_->setFocusPolicy(Qt::StrongFocus);
  Canvas_->setAttribute(Qt::WA_InputMethodEnabled, false);
  Canvas_->setAttribute(Qt::WA_TabletTracking, true);
  // The window handles the canvas's mouse, wheel and key events itself, in eventFilter.
  Canvas_->installEventFilter(this);
  Canvas_->SetPaintHandler([this] { FormPaint(); });
  ScrollBarX = new QScrollBar(Qt::Horizontal, content);
  ScrollBarX->setObjectName("ScrollBarX");
  ScrollBarX->setFixedHeight(18);
  // Neither scroll bar takes the focus, so a click on one leaves the keyboard with the canvas.
  ScrollBarX->setFocusPolicy(Qt::NoFocus);
  ScrollBarX->setEnabled(false);
  ScrollBarY = new QScrollBar(Qt::Vertical, content);
  ScrollBarY->setObjectName("ScrollBarY");
  ScrollBarY->setFixedWidth(19);
  ScrollBarY->setFocusPolicy(Qt::NoFocus);
  ScrollBarY->setEnabled(false);
  ScrollBarX->setRange(0, 0);
  ScrollBarY->setRange(0, 0);
  grid->addWidget(Canvas_, 0, 0);
  grid->addWidget(ScrollBarY, 0, 1);
  grid->addWidget(ScrollBarX, 1, 0);

  PanelTransform = new QWidget(content);
  PanelTransform->setObjectName("PanelTransform");
  PanelTransform->setFixedHeight(36);
  auto* strip = new QHBoxLayout(PanelTransform);
  strip->setContentsMargins(4, 2, 4, 2);
  LabelTransform = new QLabel(FromUtf8("選択領域の回転・拡縮・移動"), PanelTransform);
  SpeedButtonLeft = new QToolButton(PanelTransform);
  SpeedButtonLeft->setObjectName("SpeedButtonLeft");
  SpeedButtonLeft->setArrowType(Qt::LeftArrow);
  SpeedButtonRight = new QToolButton(PanelTransform);
  SpeedButtonRight->setObjectName("SpeedButtonRight");
  SpeedButtonRight->setArrowType(Qt::RightArrow);
  CheckBoxFilter = new QCheckBox(FromUtf8("フィルタリング"), PanelTransform);
  CheckBoxFilter->setObjectName("CheckBoxFilter");
  CheckBoxFilter->setChecked(true);
  BitBtnOk = new QPushButton(FromUtf8("適用"), PanelTransform);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnCancel = new QPushButton(FromUtf8("キャンセル"), PanelTransform);
  BitBtnCancel->setObjectName("BitBtnCancel");
  for (QWidget* w :
       std::initializer_list<QWidget*>{LabelTransform, SpeedButtonLeft, SpeedButtonRight,
                                       CheckBoxFilter, BitBtnOk, BitBtnCancel})
    strip->addWidget(w);
  strip->addStretch();
  // Hidden until a transform needs it; the strip has a grid row of its own across both columns, so
  // showing or hiding it changes the canvas's height.
  PanelTransform->hide();
  grid->addWidget(PanelTransform, 2, 0, 1, 2);
  connect(BitBtnOk, &QPushButton::clicked, this, Guarded([this] { ApplySelectionTransform(); }));
  connect(BitBtnCancel, &QPushButton::clicked, this,
          Guarded([this] { CancelSelectionTransform(); }));
  connect(SpeedButtonLeft, &QToolButton::clicked, this,
          Guarded([this] { RotateTransformStep(false); }));
  connect(SpeedButtonRight, &QToolButton::clicked, this,
          Guarded([this] { RotateTransformStep(true); }));

  StatusBar = new QStatusBar(content);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  const int widths[5] = {80, 110, 110, 60, 50};
  // The last panel, which holds the position text, gets the stretch and takes the width the other
  // four leave over.
  for (int i = 0; i < 5; ++i) {
    statusPanels_[i] = new QLabel(StatusBar);
    statusPanels_[i]->setMinimumWidth(widths[i]);
    StatusBar->addWidget(statusPanels_[i], i == 4 ? 1 : 0);
  }
  grid->addWidget(StatusBar, 3, 0, 1, 2);
  // All spare room goes to the cell of the canvas; the bars, the strip and the status bar keep
  // their own heights and widths.
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(0, 1);
  Canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setWidget(content);

  barX_ = std::make_unique<CQtScrollBar>(*ScrollBarX);
  barY_ = std::make_unique<CQtScrollBar>(*ScrollBarY);
  // Qt emits actionTriggered before the bar's value has taken the new position. The queued call
  // runs once control is back in the event loop, when the value can be read. The signal also stays
  // silent when the program sets the value, so the view can move the bars without scrolling itself
  // again.
  connect(ScrollBarX, &QScrollBar::actionTriggered, this, [this](int) {
    QMetaObject::invokeMethod(
        this, [this] { ScrollBarXScroll(); }, Qt::QueuedConnection);
  });
  connect(ScrollBarY, &QScrollBar::actionTriggered, this, [this](int) {
    QMetaObject::invokeMethod(
        this, [this] { ScrollBarYScroll(); }, Qt::QueuedConnection);
  });
  // Must come before FormCreate, which changes the captions of items made here.
  CreateMenus();
  view_.SetWindow(Canvas_);
  // The frame's own window menu keeps its items but not their keys: its
  // Close would take Ctrl+W from File > Close, and Qt then runs neither.
  if (QMenu* frameMenu = systemMenu())
    for (QAction* action : frameMenu->actions()) action->setShortcuts({});
}

// FormDestroy may have run already; its flag makes the second call do nothing.
TMDIChild::~TMDIChild() { FormDestroy(); }

CWindowSurface* TMDIChild::Handle() const { return Canvas_; }

void TMDIChild::CreateMenus() {
  // The window is the parent of the menus, so Qt deletes them along with it.
  for (QMenu* TMDIChild::*menu : {&TMDIChild::PopupMenu, &TMDIChild::PopupMenuBrush,
                                  &TMDIChild::PopupMenuShape, &TMDIChild::PopupMenuDiv}) {
    this->*menu = new QMenu(this);
  }
  PopupMenu->setObjectName("PopupMenu");
  PopupMenuBrush->setObjectName("PopupMenuBrush");
  PopupMenuShape->setObjectName("PopupMenuShape");
  PopupMenuDiv->setObjectName("PopupMenuDiv");
  for (const TPopupRow& row : kPopupRows) {
    QMenu* menu = this->*row.menu;
    // A null name marks a separator. This has to be tested first, as the row's other pointers are
    // null too.
    if (row.name == nullptr) {
      menu->addSeparator();
      continue;
    }
    // Adds the action and at the same time stores it in the member the row names, so later code
    // can reach it without searching the menu.
    QAction* item = row.item(*this) = AddItem(menu, row.name, row.caption);
    item->setCheckable(row.checkable);
    item->setChecked(row.checked);
    // A row may have no handler, as PopScriptItem has none; such an item is made but not connected
    // here.
    if (const auto run = row.run)
      connect(item, &QAction::triggered, this, Guarded([this, run] { run(*this); }));
  }
}

// Second step of the set-up, run when the frame and its panels can be asked for their objects. The
// order matters: the engine is made first, the view is given the engine and the scroll bars, and
// event_ is then attached to that view. FormResize comes after all of them because it draws.
void TMDIChild::FormCreate() {
  hook_.Install(
      this, CheckBoxFilter,
      CHookMessage::kForwardWheel | CHookMessage::kForwardKeyDown | CHookMessage::kForwardKeyUp);
  mouseInside = false;
  // The align panel may not exist. The engine is then made with a null align object, and the snap
  // and grid handlers test for that.
  CMangaAlign* align = FormAlign != nullptr ? &FormAlign->GetAlign() : nullptr;
  engine_ = std::make_unique<CMangaEngine>(align, frame_->GetSystem());
  view_.SetEngine(engine_.get());
  view_.SetScrollBars(barX_.get(), barY_.get());
  event_.Attach(&view_, &GetToolState(), &undo_, frame_->GetControl(), frame_->GetTablet());
  event_.SetAppFolder(frame_->Settings().settingsFolder);
  // Cascades the windows by 25 pixels each: a count of 3 shifts this one by 50 both ways, while
  // counts of 0 and 1 leave it at the stored position.
  const int n = frame_->DocumentWindowCount();
  const int step = 25 * (n > 0 ? n - 1 : 0);
  const TMainSettings& settings = frame_->Settings();
  setGeometry(settings.childLeft + step, settings.childTop + step, settings.childWidth,
              settings.childHeight);
  FormResize();
  // Replaces the table's Japanese captions for the items whose text is not set again later. The
  // snap, direction and shape items are left out because RunContextMenuRule takes their captions
  // from the message catalogue each time a menu is opened for them.
  if (GetLanguageIndex(GetLanguageOption()) == 1) {
    ItemSnapCenter->setText("Set Snap Center");
    ItemCurveSnapCenter->setText("Set CurveSnap Rotate's Center");
    ItemCurveSnapCenterEnd->setText("End CurveSnap Rotate's Center");
    ItemCurveSnapFixed->setText("Set CurveSnap Fixed Long");
    for (int m = 0; m < 3; ++m) {
      RowDivItem[m]->setText("Divide &Row");
      ColumnDivItem[m]->setText("Divide &Column");
      KomaDivItem[m]->setText("&Divide...");
    }
  }
}

// Takes ownership of the engine. The reset destroys the old one, so the view must be given the new
// pointer straight away, before anything can draw.
void TMDIChild::SetEngine(CMangaEngine* engine) {
  engine_.reset(engine);
  view_.SetEngine(engine);
}

// True while the document is being reshaped or the view shows a preview. The press, release,
// double-click, key and wheel handlers do nothing in that time; moves have their own, weaker test.
bool TMDIChild::InputBlocked() const {
  return (engine_ && engine_->IsReshaping()) || view_.IsPreviewing();
}

// Keys are also held back during the layer panel's preview. The mouse is not, because moving onto
// the canvas or turning the wheel is what ends that preview.
bool TMDIChild::KeysBlocked() const {
  return InputBlocked() || (FormLayer != nullptr && FormLayer->IsPreviewing());
}

// Takes the flags that event_ returns from an input call; the panels belong to the frame, which
// decides what to update.
void TMDIChild::Refresh(TRefreshFlags flags) { frame_->RefreshPanels(flags); }

// Does nothing while the document is reshaped, since drawing would read a document in the middle
// of a change.
void TMDIChild::RedrawView() {
  if (!engine_ || engine_->IsReshaping()) return;
  view_.Redraw(Handle());
  UpdateStatus();
}

// Unlike RedrawView it also runs during a reshape, so a paint request is still answered then.
void TMDIChild::PresentView() {
  if (!engine_) return;
  view_.Present(Handle());
  UpdateStatus();
}

void TMDIChild::FormPaint() { PresentView(); }

void TMDIChild::SizeViewToWindow() {
  if (!engine_ || engine_->IsReshaping()) return;
  const TSize size = Canvas_->ClientSize();
  view_.SetSize(size.width, size.height);
}

// Serves as the general layout step as well as the answer to a resize: zooming to fit, turning and
// ending a transform call it too. The view must have its new size before it is drawn, and the
// navigator follows because it shows the visible part.
void TMDIChild::FormResize() {
  if (!engine_ || engine_->IsReshaping()) return;
  SizeViewToWindow();
  RedrawView();
  Refresh(RF_NAVI);
}

// Runs on each mouse move through UpdateStatus, so a label is touched only when its text differs.
// The index must be 0 to 4; it is not checked.
void TMDIChild::SetStatusPanel(int panel, const std::string& sjis) {
  if (statusTexts_[panel] == sjis) return;
  statusTexts_[panel] = sjis;
  statusPanels_[panel]->setText(FromSjis(sjis));
}

void TMDIChild::UpdateStatus() {
  if (!engine_) return;
  // A scale of 0.5 gives 50. The rounding affects the text alone; the view keeps its exact scale.
  const int zoom = int(RoundToNearestInt(view_.GetViewInfo().GetScale() * 100.0));
  std::string title = engine_->GetName();
  // "Untitled" stands for a document without a path, and FormCloseQuery relies on the same word.
  // Otherwise the file name is put in front of the whole path: "/art/page1" at 50 per cent becomes
  // "page1 - /art/page1 ( 50% )".
  if (title != "Untitled") {
    const size_t slash = title.find_last_of('/');
    title = (slash == std::string::npos ? title : title.substr(slash + 1)) + " - " + title;
  }
  const std::string caption = title + " ( " + std::to_string(zoom) + "% )";
  // The caption is remembered so that the title bar is not set again on mouse moves that change
  // nothing in it.
  if (caption != caption_) {
    caption_ = caption;
    // The document's name is its path, in the file system's UTF-8.
    setWindowTitle(QString::fromUtf8(caption.c_str(), int(caption.size())));
  }
  std::string z = std::to_string(zoom) + "%";
  if (view_.GetViewInfo().IsMirrored()) z += GetMessageText(76);
  SetStatusPanel(0, z);
  const int w = engine_->GetWidth(), h = engine_->GetHeight(), dpi = engine_->GetDpi();
  SetStatusPanel(1, std::to_string(w) + " * " + std::to_string(h) + " pixel");
  char cm[96];
  // A resolution of zero or less cannot be turned into a length, so the size is shown as 0.00.
  std::snprintf(cm, sizeof cm, "%.2f * %.2f cm", dpi > 0 ? PixelToCm(w, dpi) : 0.0,
                dpi > 0 ? PixelToCm(h, dpi) : 0.0);
  SetStatusPanel(2, cm);
  SetStatusPanel(3, std::to_string(dpi) + "dpi");
  SetStatusPanel(4, event_.GetPositionText());
}

// Kinds outside 0 to 64 get slot 0, the arrow, instead of reading past the table.
int TMDIChild::CursorSlotOfKind(int kind) {
  return kind >= 0 && kind <= 64 ? kCursorSlots[kind] : 0;
}

// Compares slots rather than kinds, so two kinds that share a slot cause no change of cursor.
void TMDIChild::UpdateCursor() {
  const int slot = CursorSlotOfKind(event_.GetCursorKind());
  if (slot == cursorSlot_) return;
  cursorSlot_ = slot;
  Canvas_->setCursor(ScreenCursorOfSlot(slot));
}

// Called with the result of the zoom, so the view has its new scale by the time the status bar and
// the navigator's buttons are updated.
void TMDIChild::AfterZoom(TRefreshFlags flags) {
  UpdateStatus();
  Refresh(flags);
  if (FormNavi) FormNavi->UpdateButtons();
}

// With aboutCentre false the zoom is centred on the pointer. The wheel handlers pass true when the
// pointer is outside the canvas area, where it gives no useful point.
void TMDIChild::ZoomStepIn(bool aboutCentre) {
  CWaitCursorScope wait;
  AfterZoom(aboutCentre ? event_.ZoomIn(Handle()) : event_.ZoomInAtMouse(Handle()));
}

void TMDIChild::ZoomStepOut(bool aboutCentre) {
  CWaitCursorScope wait;
  AfterZoom(aboutCentre ? event_.ZoomOut(Handle()) : event_.ZoomOutAtMouse(Handle()));
}

void TMDIChild::SetZoomValue(double zoom) {
  CWaitCursorScope wait;
  AfterZoom(event_.SetZoom(Handle(), zoom));
}

void TMDIChild::ZoomToFit() {
  if (!engine_) return;
  CWaitCursorScope wait;
  // Works in view pixels. With rulers a view of 1020 by 820 counts as 1000 by 800; a canvas of
  // 2000 by 1000 then gives ratios of 0.5 and 0.8, and the smaller one times 0.99 makes a zoom of
  // 0.495. The 0.99 leaves a narrow margin around the canvas.
  double vw = view_.GetViewWidth(), vh = view_.GetViewHeight();
  const bool rulers = frame_->GetSystem()->IsRulerShow();
  if (rulers) {
    vw -= 20;
    vh -= 20;
  }
  // Also catches the negative sizes that taking off the rulers can produce, which would give a
  // zero or negative zoom.
  if (vw < 10 || vh < 10) return;
  double cw = engine_->GetWidth(), ch = engine_->GetHeight();
  CMangaViewInfo& info = view_.GetViewInfo();
  // A turned canvas needs more room than its own width and height, so the extent of the turned
  // rectangle is fitted instead.
  if (info.GetAngle() != 0) {
    double rw = 0, rh = 0;
    RotatedRectExtent(NRECT{0, 0, int32_t(cw), int32_t(ch)}, info.GetAngle(), rw, rh);
    cw = std::round(rw + 1);
    ch = std::round(rh + 1);
  }
  if (cw < 1 || ch < 1) return;
  info.SetZoom(std::min(vw / cw, vh / ch) * 0.99);
  // Centring has to follow the new zoom. With rulers the view is then moved by 10, half of the 20
  // pixels they take, to centre the canvas in what remains.
  view_.CenterCanvas();
  if (rulers) info.ScrollBy(10, 10);
  FormResize();
  if (FormNavi) FormNavi->Redraw();
}

// Undo has to wait while a button is down or points of an unfinished shape are collected: the
// gesture builds on the document as it stands. CanRedoNow keeps the same rule.
bool TMDIChild::CanUndoNow() const {
  return undo_.CanUndo() && !event_.IsMouseDown() && event_.GetPoints().empty();
}

bool TMDIChild::CanRedoNow() const {
  return undo_.CanRedo() && !event_.IsMouseDown() && event_.GetPoints().empty();
}

void TMDIChild::RefreshScrollCacheIfUndoChanged(bool force) {
  // The change counter moves with every step, undo and redo; the step count
  // stops at the history's size and does not move on undo.
  const int32_t seen = undo_.GetChangeCounter();
  // Lets callers ask freely, as FormMouseUp does after each release: the scroll cache is dropped
  // only if the history moved since the last look, or if the caller forces it.
  if (!force && seen == undoCountSeen) return;
  view_.ClearScrollCache();
  undoCountSeen = seen;
}

// Acts only when the pointer crosses the edge. The area leaves out a border of 2 pixels on each
// side: in a view 800 wide, x from 2 to 797 counts as inside.
void TMDIChild::TrackMouseInside() {
  // Asks for the pointer's position itself, because the Leave event that also leads here carries
  // none. Qt answers in logical pixels, so it is scaled to the device pixels the view uses.
  const QPoint p = Canvas_->mapFromGlobal(QCursor::pos());
  const double dpr = Canvas_->devicePixelRatioF();
  const int x = int(p.x() * dpr), y = int(p.y() * dpr);
  const bool inside =
      x >= 2 && y >= 2 && x < 2 + view_.GetViewWidth() - 4 && y < 2 + view_.GetViewHeight() - 4;
  if (inside == mouseInside) return;
  CTablet* tablet = frame_->GetTablet();
  // While a button is held, crossing the edge neither empties the tablet queue nor redraws, so a
  // stroke that runs over the border is not disturbed.
  if (tablet != nullptr && tablet->IsAvailable() && !event_.IsMouseDown()) tablet->FlushQueue();
  if (engine_ && view_.IsBrushOutlineShown() && !event_.IsMouseDown()) view_.Redraw(Handle());
  view_.SetMouseInside(inside);
  // Coming onto the canvas ends the layer panel's preview, unless the pointer is still in the
  // panel's list. The document's own picture is drawn before the preview is cleared.
  if (inside && FormLayer != nullptr && FormLayer->IsPreviewing() &&
      !FormLayer->IsPointerInList()) {
    RedrawView();
    FormLayer->ClearPreview();
  }
  mouseInside = inside;
}

// Each input handler puts its whole body through here, so that running out of memory is dealt with
// in one place. Without an engine there is no document to protect and the input runs directly; the
// body must therefore cope with a null engine_.
void TMDIChild::RunInput(const std::function<void()>& input) {
  // A gesture refused for memory ends: the next press starts afresh.
  if (!engine_) {
    input();
    return;
  }
  if (!RunDocumentCommand(engine_.get(), &undo_, &view_, input)) frame_->RefreshAfterRefusal();
}

// Buttons are 0 for left, 1 for right and 2 for middle.
void TMDIChild::FormMouseDown(int button, int x, int y) {
  RunInput([&] {
    if (InputBlocked()) return;
    // The pressed button is kept here because the move and release handlers pass this value on to
    // event_, not the button of their own event.
    pressButton = 0;
    if (button == 1) pressButton = 1;
    if (button == 2) {
      pressButton = 2;
      // Time and place of the press are kept for RunContextMenuRule, which tells a short middle
      // click from a middle drag by them.
      middlePressTick = GetTickMs();
    }
    pressX = x;
    pressY = y;
    Refresh(event_.MouseDown(Handle(), pressButton, x, y));
    UpdateStatus();
    UpdateCursor();
  });
}

// Less strict than the other handlers: a preview does not stop it, so TrackMouseInside still runs.
void TMDIChild::FormMouseMove(int x, int y) {
  RunInput([&] {
    UpdateCursor();
    if (engine_ && engine_->IsReshaping()) return;  // only the cursor follows a reshape
    const uint32_t t0 = GetTickMs();
    Refresh(event_.MouseMove(Handle(), pressButton, x, y));
    // While the hand scrolls or turns the view, the time this one move took is reported to the
    // navigator.
    if ((event_.IsHandScrolling() || event_.IsHandRotating()) && FormNavi)
      FormNavi->AddFrameTime(GetTickMs() - t0);
    // The state is compared first, so moves that change nothing do not touch the actions.
    if (PopUndoItem->isEnabled() != undo_.CanUndo()) PopUndoItem->setEnabled(undo_.CanUndo());
    if (PopRedoItem->isEnabled() != undo_.CanRedo()) PopRedoItem->setEnabled(undo_.CanRedo());
    UpdateStatus();
    TrackMouseInside();
  });
}

void TMDIChild::FormMouseUp(int button, int x, int y) {
  RunInput([&] {
    if (InputBlocked()) return;
    (void)button;
    // The transform can be applied only once there is one, which a drag may just have brought
    // about.
    if (PanelTransform->isVisible()) BitBtnOk->setEnabled(view_.HasTransform());
    Refresh(event_.MouseUp(Handle(), pressButton, x, y));
    // Comes after event_ has finished the gesture and before pressButton is cleared, since the
    // rule depends on which button went down.
    RunContextMenuRule(pressButton, x, y);
    // A text-tool click, pressed and released where text may go, adds a text
    // object at the release point.
    double cx = 0, cy = 0;
    // Both the press and the release point must accept text, so a drag that starts or ends
    // elsewhere adds nothing. FormObject is tested first because the panel may be missing.
    view_.ScreenToCanvas(x, y, cx, cy);
    if (FormObject &&
        event_.CanPlaceText(std::round(event_.PressPos().canvasX),
                            std::round(event_.PressPos().canvasY)) &&
        event_.CanPlaceText(std::round(cx), std::round(cy)))
      FormObject->AddTextObject(int32_t(std::round(cx)), int32_t(std::round(cy)));
    if (FormNavi) FormNavi->UpdateButtons();
    UpdateStatus();
    UpdateCursor();
    RefreshScrollCacheIfUndoChanged(false);
    pressButton = 0;
  });
}

// eventFilter calls this and then FormMouseDown for the same event, so the second press of a
// double click still counts as a press.
void TMDIChild::FormDblClick() {
  RunInput([&] {
    if (InputBlocked()) return;
    Refresh(event_.DoubleClick(Handle()));
    // A double click on a text object with the text tool opens its editor.
    int32_t index = -1;
    if (FormObject && event_.FindTextObjectAtPointer(index)) {
      FormObject->EditObjectProperties(index);
      event_.IgnoreNextMove();
    }
  });
}

// The key is a virtual-key code, as QtKeyToVirtualKey gives it. event_ sees the key before the
// shortcuts are dispatched, so its record of held keys is current when they run.
void TMDIChild::FormKeyDown(int key) {
  RunInput([&] {
    if (KeysBlocked()) return;
    if (key == 18 && event_.GetTempTool() == 0) lastKeyTick = GetTickMs();
    Refresh(event_.KeyDown(Handle(), key));
    UpdateStatus();
    UpdateCursor();
    frame_->DispatchShortcuts();
  });
}

void TMDIChild::FormKeyUp(int key) {
  RunInput([&] {
    if (KeysBlocked()) return;
    {
      // The inner block ends the wait cursor before UpdateCursor chooses the tool's cursor.
      CWaitCursorScope wait;
      lastKeyTick = GetTickMs();
      Refresh(event_.KeyUp(Handle(), key));
      UpdateStatus();
      if (FormNavi) FormNavi->UpdateButtons();
    }
    UpdateCursor();
  });
}

// Turning the wheel down zooms in and turning it up zooms out. Like the pointer's arrival on the
// canvas, the turn also ends a preview of the layer panel.
void TMDIChild::FormMouseWheelDown() {
  RunInput([&] {
    if (InputBlocked()) return;
    ZoomStepIn(!mouseInside);
    if (FormLayer != nullptr && FormLayer->IsPreviewing()) {
      RedrawView();
      FormLayer->ClearPreview();
    }
  });
}

void TMDIChild::FormMouseWheelUp() {
  RunInput([&] {
    if (InputBlocked()) return;
    ZoomStepOut(!mouseInside);
    if (FormLayer != nullptr && FormLayer->IsPreviewing()) {
      RedrawView();
      FormLayer->ClearPreview();
    }
  });
}

// Qt reports 120 for one notch, and fine wheels send less. The remainder is kept between events:
// three turns of 40 make one step, and a turn of 300 makes two and leaves 60.
void TMDIChild::WheelDelta(int delta) {
  wheelSum_ += delta;
  while (wheelSum_ >= 120) {
    wheelSum_ -= 120;
    FormMouseWheelUp();
  }
  while (wheelSum_ <= -120) {
    wheelSum_ += 120;
    FormMouseWheelDown();
  }
}

// Serves both bars: ScrollFromBars takes no direction, so the vertical bar's handler just calls
// this one.
void TMDIChild::ScrollBarXScroll() {
  if (!engine_) return;
  RunInput([this] {
    view_.ScrollFromBars();
    RedrawView();
    if (FormNavi) FormNavi->Redraw();
  });
}

void TMDIChild::ScrollBarYScroll() { ScrollBarXScroll(); }

// Rounds down rather than towards zero, so that -0.5 becomes -1 and a point just outside the
// canvas does not land on its first pixel. It is used for x and y alike.
int TMDIChild::ClientX(double x) const { return int(std::floor(x)); }

// Receives the canvas's events before the canvas does; true means the event is used up. Positions
// are turned from Qt's logical pixels into device pixels: at a ratio of 1.5 the point 100 becomes
// 150.
bool TMDIChild::eventFilter(QObject* watched, QEvent* e) {
  if (watched != Canvas_) return QMdiSubWindow::eventFilter(watched, e);
  const double dpr = Canvas_->devicePixelRatioF();
  auto pos = [&](const QPointF& p) { return QPoint(ClientX(p.x() * dpr), ClientX(p.y() * dpr)); };
  // Buttons other than right and middle are all treated as the left one.
  auto buttonOf = [](Qt::MouseButton b) {
    return b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0;
  };
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      const QPoint p = pos(m->position());
      FormMouseDown(buttonOf(m->button()), p.x(), p.y());
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(e);
      const QPoint p = pos(m->position());
      // Qt sends this event in place of the second press, so the press must be passed on from
      // here, after the double click has been handled.
      FormDblClick();
      FormMouseDown(buttonOf(m->button()), p.x(), p.y());
      return true;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      const QPoint p = pos(m->position());
      FormMouseMove(p.x(), p.y());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      const QPoint p = pos(m->position());
      FormMouseUp(buttonOf(m->button()), p.x(), p.y());
      return true;
    }
    case QEvent::Wheel:
      WheelDelta(static_cast<QWheelEvent*>(e)->angleDelta().y());
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(e);
      // A held key makes Qt send pairs of release and press. Dropping the repeated releases lets
      // event_ see the key as held until it is really let go, while repeated presses still pass.
      if (k->isAutoRepeat() && e->type() == QEvent::KeyRelease) return true;
      const int vk = QtKeyToVirtualKey(k->key(), k->modifiers());
      // Keys without a virtual-key code are not handled, yet they are used up like the others.
      if (vk != 0) {
        if (e->type() == QEvent::KeyPress)
          FormKeyDown(vk);
        else
          FormKeyUp(vk);
      }
      return true;  // Tab and Space move no focus
    }
    // The filter runs before the canvas has handled its own resize, so the work is queued until
    // that is done, and false lets the canvas go on.
    case QEvent::Resize:
      QMetaObject::invokeMethod(
          this, [this] { FormResize(); }, Qt::QueuedConnection);
      return false;
    // No move follows once the pointer is gone, so this is the place to notice that it left.
    case QEvent::Leave:
      TrackMouseInside();
      return false;
    default:
      return false;
  }
}

bool TMDIChild::event(QEvent* e) {
  // Keys and wheel turns the transform strip's check box hands over.
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      // Passing the canvas as the watched object makes eventFilter treat these events as the
      // canvas's own.
      return eventFilter(Canvas_, e);
    default:
      return QMdiSubWindow::event(e);
  }
}

// closeAgreed_ means the question has been settled beforehand, so the user is not asked twice. An
// ignored event keeps the window open. The lock is released before Qt goes on with the close,
// while the engine and its name still exist.
void TMDIChild::closeEvent(QCloseEvent* e) {
  if (!closeAgreed_ && !FormCloseQuery()) {
    e->ignore();
    return;
  }
  FormClose();
  QMdiSubWindow::closeEvent(e);
}

// Returns true if the window may close. It can change the document on the way, since a transform
// under way is cancelled.
bool TMDIChild::FormCloseQuery() {
  // The window's own document decides, active or not: closing the main
  // window asks for every modified document.
  if (!engine_) return true;
  // Cancelling first puts the floating part back, so the document that may be saved below is
  // whole.
  if (view_.IsTransforming()) CancelSelectionTransform();
  // During a preview, a reshape or a running progress window the close is refused without a
  // question.
  if (view_.IsPreviewing() || engine_->IsReshaping() ||
      (FormProgress != nullptr && FormProgress->isVisible()))
    return false;
  // Asks only if both the undo history and the engine report changes. The path is converted
  // because the message text it is joined to is Shift_JIS.
  if (undo_.GetSaveLevel() != 0 && engine_->IsModified()) {
    // The document's name is its path, in the file system's UTF-8.
    const int answer =
        ShowMessageBox(this, GetMessageText(87) + "\n\n" + Utf8ToSjis(engine_->GetName()),
                       kMessageIconQuestion, kMessageButtonsYesNoCancel);
    // After Yes the answer is that of the save itself, so a save that does not succeed keeps the
    // window open. No goes on to the close; Cancel stops it.
    if (answer == kMessageAnswerYes) {
      return engine_->GetName() == "Untitled" ? SaveAs() : SaveToPath(engine_->GetName());
    }
    if (answer != kMessageAnswerNo) return false;
  }
  return true;
}

// The lock is found by the document's name, so this has to run before FormDestroy drops the
// engine.
void TMDIChild::FormClose() {
  if (frame_->Settings().fileLock && engine_)
    ReleaseDocumentLock(&frame_->Settings(), engine_->GetName());
}

void TMDIChild::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // The view lets go of its pointer before the engine is destroyed.
  view_.SetEngine(nullptr);
  engine_.reset();
}

// The chosen menu is recorded even when showPopups is off, so the choice can be read without a
// menu on the screen. The position is divided by the pixel ratio to get back to Qt's logical
// pixels.
void TMDIChild::Popup(QMenu* menu, int x, int y) {
  lastPopup_ = menu;
  if (!showPopups) return;
  // At the release point, which is not where the pointer is for a release
  // that was sent rather than made.
  const double dpr = Canvas_->devicePixelRatioF();
  menu->popup(Canvas_->mapToGlobal(QPointF(x / dpr, y / dpr)).toPoint());
}

// Decides whether a release opens a context menu, and which one. At most one menu is meant to
// open, depending on the tool; lastPopup_ stays null if none does.
void TMDIChild::RunContextMenuRule(int button, int x, int y) {
  lastPopup_ = nullptr;
  if (!engine_) return;
  // A right click must end on the very pixel where it began; any movement makes it a drag.
  const bool right =
      button == 1 && int(event_.PressPos().viewX) == x && int(event_.PressPos().viewY) == y;
  // A middle click may move up to 9 pixels each way but must take less than 300 ms. The unsigned
  // difference holds when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it is 32.
  const bool middle = button == 2 && uint32_t(GetTickMs() - middlePressTick) < 300 &&
                      std::abs(pressX - x) < 10 && std::abs(pressY - y) < 10;
  if (!(right || middle) || !event_.NoKeyHeld()) return;
  bool wantDivision = true;
  int32_t index = -1;
  // Dividing makes sense only on a frame, so the three division items are enabled in all their
  // copies only if one lies under the pointer.
  const bool panel = FindPanelAt(&event_, int32_t(std::lround(event_.GetCanvasX())),
                                 int32_t(std::lround(event_.GetCanvasY())), index);
  for (int m = 0; m < 3; ++m) {
    RowDivItem[m]->setEnabled(panel);
    ColumnDivItem[m]->setEnabled(panel);
    KomaDivItem[m]->setEnabled(panel);
  }
  const TToolState& tool = GetToolState();
  CMangaAlign* align = engine_->GetAlign();
  if (tool.IsDrawTool()) {
    // The brush menu contains the division items, so the separate division menu must not open as
    // well.
    wantDivision = false;
    // Captions are rebuilt for each opening so that they show the current shortcut keys. Item i
    // uses message 222 + i and shortcut 44 + i: item 3 takes 225 and 47.
    for (int i = 0; i < 7; ++i)
      ItemSnap[i]->setText(FromSjis(GetMessageText(222 + i) + ShortcutKeyText(44 + i)));
    ItemSnapWay->setText(FromSjis(GetMessageText(229) + ShortcutKeyText(32)));
    const int mode = align ? align->GetSnapMode() : 0;
    for (int i = 0; i < 7; ++i) ItemSnap[i]->setChecked(i == mode);
    // Each extra item works with its own snap modes: the centre with radial and circular snapping,
    // the direction with parallel, and the rest with the curve. Releasing the rotation centre also
    // needs one to be set.
    ItemSnapCenter->setEnabled(mode == 4 || mode == 5);
    ItemSnapWay->setEnabled(mode == 1);
    ItemCurveSnapCenter->setEnabled(mode == 6);
    ItemCurveSnapFixed->setEnabled(mode == 6);
    ItemCurveSnapCenterEnd->setEnabled(mode == 6 && align && align->useFixedCentre);
    ItemCurveSnapFixed->setChecked(align && align->keepSize);
    // While the snap curve is being edited, the click opens no menu.
    if (!(mode == 6 && align && align->editing)) Popup(PopupMenuBrush, x, y);
  }
  // The shape items share shortcuts 44 to 47 with the first four snap items; which group is meant
  // depends on the tool.
  if (tool.IsSelectTool() || tool.IsFillTool()) {
    wantDivision = false;
    for (int i = 0; i < 4; ++i)
      ItemShape[i]->setText(FromSjis(GetMessageText(230 + i) + ShortcutKeyText(44 + i)));
    const int mode = align ? align->GetGridMode() : 0;
    for (int i = 0; i < 4; ++i) ItemShape[i]->setChecked(i == mode);
    // With the polygon, line and frame tools no menu opens at all, as wantDivision is already
    // false.
    if (!tool.IsSelectPolygon() && !tool.IsFillPolygon() && !tool.IsFillLine() &&
        !tool.IsFillFrame())
      Popup(PopupMenuShape, x, y);
  }
  if (wantDivision && tool.kind != TToolState::kViewKind) Popup(PopupMenuDiv, x, y);
}

// With iconsOnly the align panel redraws just its icons instead of refreshing as a whole; the
// parallel mode's menu item uses this.
void TMDIChild::SetSnapMode(int mode, bool iconsOnly) {
  if (!engine_ || !engine_->GetAlign()) return;
  engine_->GetAlign()->SetSnapMode(mode);
  RedrawView();
  if (FormAlign) {
    if (iconsOnly)
      FormAlign->DrawIcons();
    else
      FormAlign->RefreshPanel();
  }
}

// Updates the panel but does not redraw the view, unlike SetSnapMode.
void TMDIChild::SetGridMode(int mode) {
  if (!engine_ || !engine_->GetAlign()) return;
  engine_->GetAlign()->SetGridMode(mode);
  if (FormAlign) FormAlign->RefreshPanel();
}

// Switches to parallel snapping, puts its centre at the given canvas point and marks the align
// object as being edited. ClearSnapWay undoes the mode and the mark but leaves the centre.
void TMDIChild::SetSnapWay(int x, int y) {
  if (!engine_ || !engine_->GetAlign()) return;
  CMangaAlign* align = engine_->GetAlign();
  align->SetSnapMode(CMangaAlign::kSnapParallel);
  if (FormAlign) FormAlign->DrawIcons();
  align->editing = 1;
  align->parallelCentreX = x;
  align->parallelCentreY = y;
  RedrawView();
}

void TMDIChild::SetSnapWayAtPress() {
  SetSnapWay(int(std::lround(event_.PressPos().canvasX)),
             int(std::lround(event_.PressPos().canvasY)));
}

void TMDIChild::ClearSnapWay() {
  if (!engine_ || !engine_->GetAlign()) return;
  CMangaAlign* align = engine_->GetAlign();
  align->SetSnapMode(CMangaAlign::kSnapNone);
  if (FormAlign) FormAlign->DrawIcons();
  align->editing = 0;
  RedrawView();
}

// Used after a frame is divided, which changes the objects and layers as well as the picture.
// Panels that do not exist are skipped.
void TMDIChild::RefreshLayout() {
  FormResize();
  if (FormObject) FormObject->FormResize();
  if (FormLayer) FormLayer->FormResize();
  if (FormNavi) FormNavi->FormResize();
}

// Divides at event_'s current canvas position, the one RunContextMenuRule tested for a frame, and
// not at the press position the snap items use.
void TMDIChild::DivideFrameAtPointer(bool rows) {
  CWaitCursorScope wait;
  SplitFrameAtPoint(&event_, nullptr, int32_t(std::lround(event_.GetCanvasX())),
                    int32_t(std::lround(event_.GetCanvasY())), rows ? 1 : 0);
  RefreshLayout();
}

void TMDIChild::DivideFrameWithDialog() {
  // The wait cursor starts after this line, so it does not show while the dialog is open. Any
  // answer but OK leaves the document alone.
  if (FormKomaDiv == nullptr || FormKomaDiv->ShowModal() != mrOk) return;
  CWaitCursorScope wait;
  const int32_t x = int32_t(std::lround(event_.GetCanvasX()));
  const int32_t y = int32_t(std::lround(event_.GetCanvasY()));
  int32_t marginX = 0, marginY = 0;
  FormKomaDiv->ReadMargins(marginX, marginY);
  DivideFrameGrid(&event_, nullptr, x, y, FormKomaDiv->UpDownRow->value(),
                  FormKomaDiv->UpDownColumn->value(), marginX, marginY,
                  FormKomaDiv->ComboBoxFrameMarginUnit->currentIndex());
  RefreshLayout();
}

void TMDIChild::ApplySelectionTransform() {
  PanelTransform->hide();
  // Held in an optional so that the catch block can end the wait cursor before the message box
  // appears.
  std::optional<CWaitCursorScope> wait(std::in_place);
  TRefreshFlags flags = 0;
  try {
    flags = TransformLayer(&event_, nullptr, CheckBoxFilter->isChecked() ? 1 : 0);
  } catch (const std::bad_alloc&) {
    // Refused whole: the layer is as the transform found it, and the
    // transform stays under way with its panel, to be applied or cancelled
    // (a refusal passed on would end it as a gesture and put the source
    // back).
    wait.reset();
    PanelTransform->show();
    // Reports four bytes for each pixel. The first factor is widened to 64 bits because 30000 by
    // 30000 pixels already make 3,600,000,000 bytes, too many for 32 bits.
    ShowNotEnoughMemory(int64_t(engine_->GetWidth()) * engine_->GetHeight() * 4);
    return;
  }
  Refresh(flags);
}

// Drops whatever gesture is under way, forgetting the pressed button too. The view is touched only
// if it holds a floating part.
void TMDIChild::AbandonGesture() {
  event_.Reset(false);
  pressButton = 0;
  if (!view_.IsMoving() && !view_.IsTransforming()) return;
  PanelTransform->hide();
  view_.CancelFloating();
  FormResize();
}

void TMDIChild::CancelSelectionTransform() {
  PanelTransform->hide();
  CWaitCursorScope wait;
  // The source is restored while the transform is still open, since EndTransform closes it; the
  // redraw and the layer list follow once the layer is back.
  view_.RestoreFloatingSource();
  view_.EndTransform();
  FormResize();
  Refresh(RF_LAYER_LIST);
}

void TMDIChild::RotateTransformStep(bool right) {
  const int a = int(std::lround(view_.GetTransformAngle() * 180.0 / std::numbers::pi));
  // Goes to the next multiple of 90 degrees instead of adding 90. From 100 degrees, b is 10: right
  // gives 180 and left gives 90. From 90, where b is 0, left takes off a full 90 and gives 0.
  const int b = a % 90;
  const int turned = right ? a - b + 90 : (b != 0 ? a - b : a - 90);
  view_.SetTransformAngle(turned * std::numbers::pi / 180.0);
  BitBtnOk->setEnabled(view_.HasTransform());
  FormResize();
}

// Clears the area first, so without an engine the caller gets a default one and not old values.
// The mask is filled in only if the selection has at least one tile; otherwise it keeps its
// default.
void TMDIChild::GetPreviewArea(TPreviewArea& area) {
  area = TPreviewArea();
  if (!engine_) return;
  const CMangaSelect* selection = engine_->GetCurrentSelection();
  if (selection != nullptr && selection->GetMask().HasAnyTile())
    area.mask = view_.GetSelectionMaskForPreview();
  const NRECT r = view_.GetPreviewRect();
  area.x = r.x;
  area.y = r.y;
  area.w = r.width;
  area.h = r.height;
  view_.GetLayerOffsetAtViewLevel(area.layerX, area.layerY);
}

}  // namespace gesk
