/*
 * Gives the tool panels their common window behaviour around one process-wide host pointer. The
 * constructor takes its parent window from that host, so SetPanelHost has to run before a panel is
 * made; later calls ask PanelHost() afresh and do less or nothing when it is null. Default placing
 * goes through MoveBeside and MoveOnScreen, stored placing through ReadPlacement and
 * WritePlacement. Mouse events on the client area pass through eventFilter to the Client handlers,
 * while keys and wheel turns go to the host.
 */
#include "ui/panels/PanelForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStatusBar>
#include <QWheelEvent>
#include <algorithm>

#include "base/ConfigFile.h"
#include "ui/HookMessage.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelSurface.h"

namespace gesk {

namespace {
// Only borrowed: nothing here deletes the host, so whoever installed it keeps it alive while
// panels use it.
IPanelHost* panelHost = nullptr;
}  // namespace

IPanelHost* PanelHost() { return panelHost; }

// Without a host the result is true once the command returns, and nothing takes back a command
// that stops part way.
bool RunPanelCommand(const std::function<void()>& command) {
  if (panelHost == nullptr) {
    command();
    return true;
  }
  return panelHost->RunCommand(command);
}
void SetPanelHost(IPanelHost* host) { panelHost = host; }

TPanelForm::TPanelForm(const char* formClass, const char* caption, const char* section)
    : QWidget(PanelHost() ? PanelHost()->Window() : nullptr, Qt::Tool), section_(section) {
  // The first character is dropped unchecked, so formClass must not be empty.
  setObjectName(QString::fromUtf8(formClass + 1));  // TFormLayer: FormLayer
  setWindowTitle(QString::fromUtf8(caption));
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

QRect TPanelForm::ScreenArea() const {
  const QWidget* main = PanelHost() ? PanelHost()->Window() : nullptr;
  const QScreen* screen = main ? main->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QRect TPanelForm::PanelFrame(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  // A frame equal to the bare geometry is the sign that the window is not framed yet.
  if (frame != window->geometry()) return frame;
  const QWidget* main = PanelHost() ? PanelHost()->Window() : nullptr;
  if (main == nullptr || main == window) return frame;
  // With the main window's frame starting at (100, 100) and its inside at (108, 130), the left
  // margin is 8 and the top margin 30.
  const QRect f = main->frameGeometry(), g = main->geometry();
  const QMargins margins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                         f.bottom() - g.bottom());
  // Until it is framed, a window's position is where its frame will go.
  return QRect(window->pos(), window->size().grownBy(margins));
}

void TPanelForm::MoveOnScreen(int left, int top) {
  if (PanelHost()) top = PanelHost()->ClampPanelTop(top);
  const QRect area = ScreenArea();
  if (area.isValid()) {
    const QSize frame = PanelFrame(this).size();
    // QRect::right() is the last column inside, hence the + 1: in an area 0 to 1919 a frame 200
    // wide asked to 1800 goes to 1720. The max comes last, so a frame larger than the area keeps
    // its left and top edges in view.
    left = std::max(area.left(), std::min(left, area.right() + 1 - frame.width()));
    top = std::max(area.top(), std::min(top, area.bottom() + 1 - frame.height()));
  }
  move(left, top);
}

void TPanelForm::MoveBeside(const QWidget* other, ESide side, int gap) {
  if (other == nullptr) {
    MoveOnScreen(x(), y());
    return;
  }
  const QRect o = PanelFrame(other);
  const QSize frame = PanelFrame(this).size();
  // To the left of a frame starting at 500, a panel 200 wide with gap 2 is placed at 298.
  const auto place = [&](ESide s) {
    switch (s) {
      case ESide::kLeft:
        return QPoint(o.left() - frame.width() - gap, o.top());
      case ESide::kRight:
        return QPoint(o.right() + 1 + gap, o.top());
      case ESide::kAbove:
        return QPoint(o.left(), o.top() - frame.height() - gap);
      case ESide::kBelow:
        break;
    }
    return QPoint(o.left(), o.bottom() + 1 + gap);
  };
  // Indexed by the value of ESide, so the entries have to follow the order of that enum.
  static constexpr ESide kOpposite[] = {ESide::kRight, ESide::kLeft, ESide::kBelow, ESide::kAbove};
  QPoint p = place(side);
  const QRect area = ScreenArea();
  if (area.isValid() && !area.contains(QRect(p, frame))) {
    const QPoint q = place(kOpposite[int(side)]);
    // When neither side fits wholly the first choice stays, and MoveOnScreen then pushes it
    // inside, possibly over the other panel.
    if (area.contains(QRect(q, frame))) p = q;
  }
  MoveOnScreen(p.x(), p.y());
}

void TPanelForm::ShowShown() {
  shown = true;
  if (!isVisible()) show();
}

bool TPanelForm::ReadPlacement(bool withSize) {
  CConfigFile* c = PanelHost() ? PanelHost()->Config() : nullptr;
  int32_t left = 0;
  if (c == nullptr || !c->GetNum(section_, "Left", left)) return false;
  // Set before "Visible" is read, so a placement stored without that entry shows the panel.
  shown = true;
  int32_t top = y(), w = width(), h = height();
  c->GetNum(section_, "Top", top);
  if (withSize) {
    c->GetNum(section_, "Width", w);
    c->GetNum(section_, "Height", h);
    resize(w, h);
  }
  move(left, top);
  c->GetBool(section_, "Visible", shown);
  if (shown) show();
  return true;
}

void TPanelForm::WritePlacement(bool withSize, bool clientSize) {
  CConfigFile* c = PanelHost() ? PanelHost()->Config() : nullptr;
  if (c == nullptr) return;
  c->SetNum(section_, "Left", x());
  c->SetNum(section_, "Top", y());
  if (withSize) {
    // ReadPlacement looks only at "Width" and "Height", so a panel that writes with clientSize has
    // to read its size back itself.
    c->SetNum(section_, clientSize ? "ClientWidth" : "Width", width());
    c->SetNum(section_, clientSize ? "ClientHeight" : "Height", height());
  }
  c->SetBool(section_, "Visible", shown);
}

void TPanelForm::HookControl(CHookMessage& hook, QWidget* control) {
  hook.Install(
      this, control,
      CHookMessage::kForwardWheel | CHookMessage::kForwardKeyDown | CHookMessage::kForwardKeyUp);
}

CPanelSurface* TPanelForm::MakeClient(QWidget* parent, bool tracking) {
  // Only one client is remembered: after a second call the mouse events of the first would no
  // longer match in eventFilter. With tracking, moves arrive with no button held as well.
  client_ = new CPanelSurface(parent);
  client_->setObjectName("Client");
  client_->setMouseTracking(tracking);
  client_->installEventFilter(this);
  return client_;
}

QStatusBar* TPanelForm::MakeStatusBar() {
  auto* status = new QStatusBar(this);
  status->setObjectName("StatusBar");
  status->setSizeGripEnabled(false);
  return status;
}

int TPanelForm::LayOutClient(CPanelSurface* client, QStatusBar* status, int top, int width) {
  const int statusH = status->sizeHint().height();
  status->setGeometry(0, height() - statusH, this->width(), statusH);
  // A panel 300 high with a status bar of 20 and top 30 leaves 250; a panel too low for both gives
  // 0, not a negative height. The width argument counts for the client alone, while the status bar
  // spans the whole panel.
  const int h = std::max(0, height() - statusH - top);
  client->setGeometry(0, top, std::max(0, width), h);
  // Puts the client beneath its siblings, so controls that overlap it stay visible.
  client->lower();
  return h;
}

// Takes the four mouse events of the client and consumes them by returning true; other events go
// on to QWidget. Qt sends the second press of a double click as MouseButtonDblClick, so it reaches
// ClientDblClick and not ClientMouseDown.
bool TPanelForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched != client_ ||
      (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
       type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick))
    return QWidget::eventFilter(watched, event);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const int x = int(mouse->position().x()), y = int(mouse->position().y());
  const Qt::MouseButton b = mouse->button();
  switch (type) {
    case QEvent::MouseButtonPress:
      ClientMouseDown(x, y, b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0);
      break;
    case QEvent::MouseMove:
      ClientMouseMove(x, y);
      break;
    case QEvent::MouseButtonRelease:
      ClientMouseUp(x, y);
      break;
    default:
      ClientDblClick();
      break;
  }
  return true;
}

// A plain hide() does not come through here, so it leaves the flag as it was.
void TPanelForm::closeEvent(QCloseEvent* event) {
  shown = false;
  QWidget::closeEvent(event);
}

// The base handler, which would ignore the event and let it travel to the parent, is not called;
// without a host the key ends here.
void TPanelForm::keyPressEvent(QKeyEvent* event) {
  if (PanelHost()) PanelHost()->ForwardKey(event, true);
}

void TPanelForm::keyReleaseEvent(QKeyEvent* event) {
  if (PanelHost()) PanelHost()->ForwardKey(event, false);
}

void TPanelForm::wheelEvent(QWheelEvent* event) {
  if (PanelHost()) PanelHost()->ForwardWheel(event);
}

}  // namespace gesk
