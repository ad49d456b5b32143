/*
 * Edits the brush held by the control's stroke through three slider bars and reports their values
 * in the status bar. SyncToTool picks that brush from the current tool, hands it to the stroke and
 * loads the bars from it, and must run after each change of tool or brush. Mouse handlers pass the
 * pointer to view_, redraw, and add what lies outside it: the size circle on the canvas, the reset
 * by a press on the preview, and the notices to other panels.
 */
#include "ui/panels/BrushControlWin.h"

#include <QCursor>
#include <QMouseEvent>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/ToolState.h"
#include "input/WaitCursor.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelLinks.h"
#include "ui/panels/PanelSurface.h"
#include "view/MangaView.h"

namespace gesk {

TFormBrushControl* FormBrushControl = nullptr;

namespace {

// How long the reset message stays before a pointer move over the preview may replace it with the
// hint.
constexpr uint32_t kResetHoldMs = 500;
constexpr double kMaxWidth = 500.0;

// v with exactly `decimals` decimals, whatever the locale.
std::string Fixed(double v, int decimals) {
  // A number too long for the buffer makes to_chars fail, and the result is then empty.
  char buffer[64];
  const auto r =
      std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
}

// Halves away from zero.
int RoundPercent(double v) { return int(std::lround(v * 100.0)); }

}  // namespace

TFormBrushControl::TFormBrushControl()
    : TPanelForm("TFormBrushControl", "ブラシコントロール", "BrushControlWindow") {
  Client = MakeClient(this, true);
  StatusBar = MakeStatusBar();
  // FormCreate.
  statusKind = 0;
  resetTick = 0;
  view_.Setup(nullptr, nullptr, nullptr, nullptr, nullptr,
              PanelHost() ? PanelHost()->Control() : nullptr);
  // Sized before it is placed: the default place sits on the brush panel.
  resize(212, height());
  FitHeight();
  if (PanelHost() && !ReadPlacement(false)) PlaceDefault();
}

TFormBrushControl::~TFormBrushControl() = default;

// The brush of the stroke, which can differ from the selected library brush while an eraser or
// stamp is in use. Null without a host or control.
CBrushInfo* TFormBrushControl::StrokeBrush() const {
  CMangaControl* control = PanelHost() ? PanelHost()->Control() : nullptr;
  return control ? control->GetStroke().GetBrush() : nullptr;
}

void TFormBrushControl::SyncToTool() {
  CMangaControl* control = PanelHost() ? PanelHost()->Control() : nullptr;
  if (control == nullptr) return;
  const TToolState& tool = GetToolState();
  CBrushInfo* brush = control->GetCurrentBrush();
  if (tool.IsEraserTool()) brush = control->GetEraserBrush();
  if (tool.IsStampTool()) brush = control->GetStampBrush();
  // Handed over even when null, so the stroke does not keep the brush of the previous tool.
  control->GetStroke().SetBrush(brush);
  if (brush == nullptr) return;
  const bool round = brush->kind == kBrushRound;
  // The limit goes in before the value, so that the value meets the range of its own brush kind.
  view_.WidthBar().SetLowerLimit(round ? 20.0 : 1.0);
  view_.WidthBar().SetValue(0, brush->width);
  view_.MinRBar().SetLowerLimit(round ? 0.6 : 0.0);
  view_.MinRBar().SetValue(0, brush->minR);
  view_.AlphaBar().SetValue(0, brush->alpha);
  FitHeight();
}

void TFormBrushControl::FitHeight() {
  const CBrushInfo* brush = StrokeBrush();
  const int n = brush ? std::max(0, brush->property.count) : 0;
  // 64 for the preview, 16 for each parameter row, and 1 more when there are rows. Three rows give
  // 64 + 48 + 1 = 113 above the status bar.
  const int h = StatusBar->sizeHint().height() + 64 + 16 * n + (n > 0 ? 1 : 0);
  resize(width(), h);
}

std::string TFormBrushControl::StatusText(int32_t kind) const {
  const CBrushInfo* b = StrokeBrush();
  if (b == nullptr || kind < 0 || kind > 2) return {};
  // Kinds 0 to 2 read messages 108 to 110.
  std::string text = GetMessageText(108 + kind) + ": ";
  if (kind == 0) {
    text += Fixed(b->width, 1) + " [pixel]";
    CMangaView* view = PanelHost() ? PanelHost()->ActiveView() : nullptr;
    if (view != nullptr && view->GetEngine() != nullptr) {
      const double dpi = view->GetEngine()->GetDpi();
      // 25.4 mm to the inch: 60 pixels at 300 dpi read 5.08 mm.
      text += " / " + Fixed(b->width * 25.4 / dpi, 2) + " [mm]";
    }
  } else {
    // Both values are fractions of 1, so 0.255 reads 26.
    text += std::to_string(RoundPercent(kind == 1 ? b->minR : b->alpha)) + " [%]";
  }
  return text;
}

void TFormBrushControl::SetStatus(const std::string& sjis) {
  status_ = sjis;
  StatusBar->showMessage(QString::fromStdString(SjisToUtf8(sjis)));
}

void TFormBrushControl::ShowStatus(int32_t kind) {
  const std::string text = StatusText(kind);
  // The comparison spares the status bar a new message on each pointer move.
  if (!text.empty() && text != status_) SetStatus(text);
  // Stored even when no text came out, so ShowLastStatus can show this kind once a brush is there.
  statusKind = kind;
}

void TFormBrushControl::Redraw() {
  if (view_.WidthBar().IsDragging()) ShowStatus(0);
  if (view_.MinRBar().IsDragging()) ShowStatus(1);
  if (view_.AlphaBar().IsDragging()) ShowStatus(2);
  CMangaView* view = PanelHost() ? PanelHost()->ActiveView() : nullptr;
  // Without an open view the preview is drawn at scale 1.
  view_.Draw(*Client, view ? view->GetViewInfo().GetScale() : 1.0);
}

void TFormBrushControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TFormBrushControl::FormResize() {
  LayOutClient(Client, StatusBar, 0, width());
  // At least 1 by 1, so a collapsed panel still has a surface to draw on.
  view_.Resize(std::max(1, Client->ClientWidth()), std::max(1, Client->ClientHeight()));
  Redraw();
}

void TFormBrushControl::FormMouseDown(int x, int y, int button) {
  button_ = button;
  view_.MouseDown(x, y, button);
  // The top left 64 by 64 pixels hold the preview. A press there sets the width back to the
  // brush's own R.
  if (x < 64 && y < 64) {
    CWaitCursorScope wait;
    if (CBrushInfo* b = StrokeBrush()) {
      b->width = b->R;
      view_.WidthBar().SetValue(0, b->R);
    }
    SetStatus(Utf8ToSjis("ブラシサイズをリセットしました"));
    // FormMouseMove measures from here how long the reset message has been up.
    resetTick = GetTickMs();
    PanelLinks().BrushResize();
  }
  Redraw();
}

void TFormBrushControl::FormMouseMove(int x, int y) {
  view_.MouseMove(x, y, button_);
  Redraw();
  if (view_.WidthBar().IsDragging() && PanelHost() && PanelHost()->ActiveView()) {
    // The circle on the canvas stops at 500 however far the bar goes.
    circle_ = std::min(view_.WidthBar().GetValue(0), kMaxWidth);
    if (CWindowSurface* canvas = PanelHost()->ActiveCanvas())
      PanelHost()->ActiveView()->ShowBrushSize(canvas, circle_);
  }
  if (x >= 64 || y >= 64) {
    ShowLastStatus();
  } else if (GetTickMs() - resetTick > kResetHoldMs) {
    SetStatus(Utf8ToSjis("クリックでブラシサイズのリセット"));
  }
}

void TFormBrushControl::FormMouseUp(int x, int y) {
  // Asked before view_ gets the release, while the drag still counts. Presenting the canvas again
  // replaces the picture that carried the circle.
  if (view_.WidthBar().IsDragging() && PanelHost() && PanelHost()->ActiveView()) {
    if (CWindowSurface* canvas = PanelHost()->ActiveCanvas())
      PanelHost()->ActiveView()->Present(canvas);
  }
  view_.MouseUp(x, y);
  Redraw();
  CWaitCursorScope wait;
  PanelLinks().BrushResize();
  PanelLinks().BrushPaintViews();
}

void TFormBrushControl::CheckPointerLeft() {
  // A held slider may be dragged outside the panel, so leaving counts only with no button down.
  if (view_.IsPressed()) return;
  const QPoint p = mapFromGlobal(QCursor::pos());
  const bool inside = rect().contains(p);
  if (pointerInside && !inside) {
    // A position outside clears what was lit under the pointer. It is sent once, on the step from
    // inside to outside.
    view_.MouseMove(-1, -1, 0);
    Redraw();
    ShowLastStatus();
  }
  pointerInside = inside;
}

void TFormBrushControl::PlaceDefault() {
  MoveBeside(PanelLinks().Panel(IPanelLinks::kBrush), ESide::kAbove, 0);
  ShowShown();
}

void TFormBrushControl::SaveSettings() {
  CConfigFile* c = PanelHost() ? PanelHost()->Config() : nullptr;
  if (c == nullptr) return;
  c->SetNum(Section(), "Left", x());
  c->SetNum(Section(), "Top", y());
  c->SetNum(Section(), "ClientWidth", width());
  c->SetNum(Section(), "ClientHeight", height());
  c->SetBool(Section(), "Visible", shown);
}

}  // namespace gesk
