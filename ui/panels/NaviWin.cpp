/*
 * Shows a thumbnail of the active document with view and undo buttons above it and a status bar
 * below. The document is looked up through the panel host at each call instead of being kept, so a
 * closed or switched document needs no notice here. Buttons send view commands to the host;
 * pointer events go to view_ together with the active canvas and controller. view_.Resize prepares
 * the picture for the client size and DrawView puts it on the surface, so a changed picture needs
 * both, in that order.
 */
#include "ui/panels/NaviWin.h"

#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

#include "base/ConfigFile.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "input/WaitCursor.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "ui/panels/PanelSurface.h"
#include "view/MangaView.h"
#include "view/MangaViewInfo.h"

namespace gesk {

TFormNavi* FormNavi = nullptr;

namespace {

constexpr int kToolBarHeight = 22;

// Null without a host or without an open document. A non-null result therefore proves that
// PanelHost() is set, which is why later code tests only the view before using the host.
CMangaView* ActiveView() { return PanelHost() ? PanelHost()->ActiveView() : nullptr; }

// 0 left, 1 right, 2 middle: a middle drag moves nothing.
CMangaNaviView::TButton NaviButton(int button) {
  // Values other than 1 and 2 count as left.
  return button == 1   ? CMangaNaviView::kRightButton
         : button == 2 ? CMangaNaviView::kMiddleButton
                       : CMangaNaviView::kLeftButton;
}

}  // namespace

TFormNavi::TFormNavi() : TPanelForm("TFormNavi", "ナビゲータ", "NaviWindow") {
  resize(221, 205);
  setCursor(Qt::PointingHandCursor);
  Client = MakeClient(this, false);
  ToolBar = new QWidget(this);
  ToolBar->setObjectName("ToolBar");
  ToolBar->setAutoFillBackground(true);
  int x = 0;
  // The += runs before the call, so each button gets the advanced x. A step of 23 is the button
  // width and places neighbours edge to edge; a step of 31 leaves an 8 pixel gap between groups,
  // as from 46 to 77.
  ToolButtonZoomIn = AddButton("ToolButtonZoomIn", "+", "表示の拡大", x);
  ToolButtonZoomOut = AddButton("ToolButtonZoomOut", "-", "表示の縮小", x += 23);
  ToolButtonZoomDefault = AddButton("ToolButtonZoomDefault", "1", "100%表示", x += 23);
  ToolButtonLeft = AddButton("ToolButtonLeft", "\u21ba", "左回転", x += 31);
  ToolButtonRight = AddButton("ToolButtonRight", "\u21bb", "右回転", x += 23);
  ToolButtonFlip = AddButton("ToolButtonFlip", "\u21c6", "左右反転", x += 23);
  ToolButtonDefault = AddButton("ToolButtonDefault", "0", "回転・反転の終了", x += 23);
  ToolButtonUndo = AddButton("ToolButtonUndo", "\u21b6", "Undo", x += 31);
  ToolButtonRedo = AddButton("ToolButtonRedo", "\u21b7", "Redo", x += 23);
  const std::pair<QToolButton*, IPanelHost::TViewCommand> commands[] = {
      {ToolButtonZoomIn, IPanelHost::kZoomIn},
      {ToolButtonZoomOut, IPanelHost::kZoomOut},
      {ToolButtonZoomDefault, IPanelHost::kZoomDefault},
      {ToolButtonLeft, IPanelHost::kRotateLeft},
      {ToolButtonRight, IPanelHost::kRotateRight},
      {ToolButtonFlip, IPanelHost::kMirror},
      {ToolButtonDefault, IPanelHost::kRotationEnd},
      {ToolButtonUndo, IPanelHost::kUndo},
      {ToolButtonRedo, IPanelHost::kRedo}};
  // The buttons act as they are pressed, not on a click.
  for (const auto& [button, command] : commands) {
    // A plain copy, since a structured binding can't be captured by a lambda before C++20;
    // captured by value, it also outlives the local table.
    const IPanelHost::TViewCommand c = command;
    connect(button, &QToolButton::pressed, this, [this, c] {
      RunPanelCommand([c] {
        if (PanelHost()) PanelHost()->ViewCommand(c);
      });
      // Runs after the command, so that the enabled states and undo labels show its result.
      UpdateButtons();
    });
  }
  // Stays hidden until ShowToolbarForDocument finds an active document.
  ToolBar->setVisible(false);
  StatusBar = MakeStatusBar();
  for (auto& p : panels_) {
    p = new QLabel(StatusBar);
    StatusBar->addWidget(p, 1);
  }
  // FormCreate.
  frameTimes = {};
  framePosition = 0;
  // The same height the toolbar gets in FormResize; the two must stay equal.
  view_.SetTopOffset(kToolBarHeight);
  if (PanelHost() && !ReadPlacement(true)) SetDefaultPlacement();
  FormResize();
}

TFormNavi::~TFormNavi() = default;

QToolButton* TFormNavi::AddButton(const char* name, const char* text, const char* hint, int x) {
  auto* b = new QToolButton(ToolBar);
  b->setObjectName(name);
  b->setText(QString::fromUtf8(text));
  b->setToolTip(QString::fromUtf8(hint));
  b->setGeometry(x, 0, 23, kToolBarHeight);
  b->setAutoRaise(true);
  // Pressing a button leaves the keyboard focus where it was.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// Places the panel 2 pixels inside the main window's right edge: a window at x 0 and 1200 wide
// asks for x 968.
void TFormNavi::SetDefaultPlacement() {
  resize(230, 200);
  if (PanelHost() && PanelHost()->Window()) {
    const QRect main = PanelHost()->Window()->frameGeometry();
    MoveOnScreen(main.x() + main.width() - 230 - 2, PanelHost()->ClampPanelTop(main.y()));
  }
  ShowShown();
}

void TFormNavi::SaveSettings() { WritePlacement(true); }

void TFormNavi::Redraw() { DrawView(); }

void TFormNavi::DrawView() {
  if (!isVisible()) return;
  view_.Draw(Client, ActiveView());
}

void TFormNavi::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TFormNavi::FormResize() {
  ToolBar->setGeometry(0, 0, width(), kToolBarHeight);
  LayOutClient(Client, StatusBar, 0, width());
  // The client size is held to at least 1 x 1, so a panel shrunk to nothing still passes a usable
  // size.
  view_.Resize(ActiveView(), std::max(1, Client->ClientWidth()),
               std::max(1, Client->ClientHeight()), PanelHost() ? PanelHost()->NaviHQ() : true);
  DrawView();
  UpdateButtons();
  panels_[0]->setFixedWidth(width() / 2);
}

// Rebuilds the picture only when the engine has a dirty area. During reshaping it returns with
// that area untouched, so a later call still finds it.
void TFormNavi::RefreshThumbnail() {
  CMangaView* view = ActiveView();
  CMangaEngine* engine = view ? view->GetEngine() : nullptr;
  if (engine == nullptr || engine->IsReshaping() || engine->GetDirtyRect()->IsEmpty()) return;
  // A vector layer's preview is brought up to date first, because the thumbnail is built right
  // after it.
  if (CMangaLayer* layer = engine->GetCurrentLayer(); layer && layer->GetType() == kLayerVector) {
    CWaitCursorScope wait;
    layer->UpdateVectorPreview();
    layer->RefreshAll();
  }
  view_.Resize(view, std::max(1, Client->ClientWidth()), std::max(1, Client->ClientHeight()),
               PanelHost()->NaviHQ());
  *engine->GetDirtyRect() = NRECT();
  Redraw();
}

// Without a document only the undo and redo texts are cleared; the buttons keep their last states.
void TFormNavi::UpdateButtons() {
  CMangaView* view = ActiveView();
  if (view == nullptr) {
    panels_[0]->clear();
    panels_[1]->clear();
    return;
  }
  ToolButtonZoomDefault->setEnabled(view->GetViewInfo().GetScale() != 1.0);
  ToolButtonDefault->setEnabled(view->GetViewInfo().IsRotatedOrMirrored());
  ToolButtonUndo->setEnabled(PanelHost()->CanUndoNow());
  ToolButtonRedo->setEnabled(PanelHost()->CanRedoNow());
  CMangaUndo* undo = PanelHost()->ActiveUndo();
  const TUndoData* u = undo ? undo->PeekUndo() : nullptr;
  const TUndoData* r = undo ? undo->PeekRedo() : nullptr;
  // Labels are stored in Shift-JIS and converted for Qt. A missing step or an empty label leaves
  // the text blank.
  panels_[0]->setText(u && !u->label.empty() ? QString::fromStdString("<< " + SjisToUtf8(u->label))
                                             : QString());
  panels_[1]->setText(r && !r->label.empty() ? QString::fromStdString(">> " + SjisToUtf8(r->label))
                                             : QString());
}

void TFormNavi::ShowToolbarForDocument() {
  ToolBar->setVisible(ActiveView() != nullptr);
  UpdateButtons();
}

// Averages the last eight times in a ring whose position wraps from 7 to 0. Both divisions drop
// the fraction: times adding up to 136 ms give 17 ms and 58 fps.
void TFormNavi::AddFrameTime(uint32_t ms) {
  if (ActiveView() == nullptr) return;
  framePosition = framePosition + 1 > 7 ? 0 : framePosition + 1;
  frameTimes[size_t(framePosition)] = int32_t(ms);
  int64_t sum = 0;
  for (int32_t t : frameTimes) sum += t;
  const int64_t avg = sum / 8;
  // An average below 1 ms would divide by zero below, so the previous text stays.
  if (avg == 0) return;
  const std::string text =
      std::to_string(avg) + " [ms] / " + std::to_string(1000 / avg) + " [fps] ";
  // An unchanged text isn't set again during a drag.
  if (QString::fromStdString(text) != StatusBar->currentMessage())
    StatusBar->showMessage(QString::fromStdString(text));
}

// Clears the text only; the ring keeps its times, and they count in the next drag's first
// averages.
void TFormNavi::ClearFrameTime() { StatusBar->clearMessage(); }

std::string TFormNavi::SimpleText() const { return StatusBar->currentMessage().toStdString(); }

// The mask keeps the index at 0 (undo) or 1 (redo). The text goes back to Shift-JIS, while
// SimpleText returns UTF-8.
std::string TFormNavi::PanelText(int i) const {
  return Utf8ToSjis(panels_[size_t(i & 1)]->text().toStdString());
}

void TFormNavi::FormMouseDown(int x, int y, int button) {
  // With the grab, moves and the release arrive even outside the client; FormMouseUp must give it
  // back.
  Client->grabMouse();
  // Kept because FormMouseMove and FormMouseUp receive no button of their own.
  pressedButton = button;
  CMangaView* view = ActiveView();
  view_.MouseDown(Client, view ? PanelHost()->ActiveCanvas() : nullptr, view,
                  view ? PanelHost()->ActiveNaviController() : nullptr, x, y, NaviButton(button));
}

void TFormNavi::FormMouseMove(int x, int y) {
  // Taken before view_.MouseMove, so a left drag's frame time covers the work done in that call.
  const uint32_t t0 = GetTickMs();
  CMangaView* view = ActiveView();
  view_.MouseMove(Client, view ? PanelHost()->ActiveCanvas() : nullptr, view,
                  view ? PanelHost()->ActiveNaviController() : nullptr, x, y,
                  NaviButton(pressedButton));
  if (view == nullptr || !view_.IsDragging()) return;
  if (pressedButton == 0) AddFrameTime(GetTickMs() - t0);
  if (pressedButton == 1) PanelHost()->UpdateDocumentStatus();
}

void TFormNavi::FormMouseUp(int, int) {
  Client->releaseMouse();
  CMangaView* view = ActiveView();
  view_.MouseUp(Client, view ? PanelHost()->ActiveCanvas() : nullptr, view,
                view ? PanelHost()->ActiveNaviController() : nullptr);
  // Shows the wait cursor until the function returns, brush previews included.
  CWaitCursorScope wait;
  // The brush previews follow the zoom.
  if (pressedButton == 1) {
    PanelLinks().BrushPaintViews();
    PanelLinks().BrushControlRedraw();
  }
  ClearFrameTime();
  UpdateButtons();
}

void TFormNavi::FormDblClick() {
  // The same command as ToolButtonDefault.
  if (PanelHost()) PanelHost()->ViewCommand(IPanelHost::kRotationEnd);
}

}  // namespace gesk
