/*
 * Backs the program's platform services with Qt. CQtPlatform hooks the key tracker and the tablet
 * service into the application as event filters, then publishes its members through SetPlatform
 * until its destructor puts the earlier set back. Key events run through QtKeyToVirtualKey into
 * the tracker, which writes the CKeyStateTable that the platform set also exposes. The other
 * classes are thin adapters; two of them, the message pump and the message box, run Qt's event
 * loop inside the call, so handlers can run before they return.
 */
#include "app/QtPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <clocale>

#include "input/MangaEvent.h"
#include "platform/VirtualKeys.h"

namespace gesk {

namespace {

// One row of the tables below. Several Qt keys may share a code, as Return and Enter do, but a
// second row for the same Qt key would never be reached.
struct TKeyPair {
  int qt, vk;
};

// Keys whose code does not follow from a range.
constexpr TKeyPair kKeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Kanji, VK_KANJI},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Henkan, VK_CONVERT},
    {Qt::Key_Muhenkan, VK_NONCONVERT},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Printer, VK_PRINT},
    {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_Sleep, VK_SLEEP},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Back, VK_BROWSER_BACK},
    {Qt::Key_Forward, VK_BROWSER_FORWARD},
    {Qt::Key_Refresh, VK_BROWSER_REFRESH},
    {Qt::Key_Stop, VK_BROWSER_STOP},
    {Qt::Key_Search, VK_BROWSER_SEARCH},
    {Qt::Key_Favorites, VK_BROWSER_FAVORITES},
    {Qt::Key_HomePage, VK_BROWSER_HOME},
    {Qt::Key_VolumeMute, VK_VOLUME_MUTE},
    {Qt::Key_VolumeDown, VK_VOLUME_DOWN},
    {Qt::Key_VolumeUp, VK_VOLUME_UP},
    {Qt::Key_MediaNext, VK_MEDIA_NEXT_TRACK},
    {Qt::Key_MediaPrevious, VK_MEDIA_PREV_TRACK},
    {Qt::Key_MediaStop, VK_MEDIA_STOP},
    {Qt::Key_MediaPlay, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_MediaTogglePlayPause, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_LaunchMail, VK_LAUNCH_MAIL},
    {Qt::Key_LaunchMedia, VK_LAUNCH_MEDIA_SELECT},
    {Qt::Key_Launch0, VK_LAUNCH_APP1},
    {Qt::Key_Launch1, VK_LAUNCH_APP2},
    // Punctuation, and the shifted symbols of the US layout on their keys.
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
};

// Keys of the numeric pad that differ from the main keyboard's.
constexpr TKeyPair kKeypadTable[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

// Scans in order and takes the first match. The 0 for a key without a row lets callers test the
// result directly, and Press and Release ignore it.
int LookUp(const TKeyPair* begin, const TKeyPair* end, int qtKey) {
  for (const TKeyPair* p = begin; p != end; ++p) {
    if (p->qt == qtKey) return p->vk;
  }
  return 0;
}

// Used both to add the buttons and to find the escape button again, so the two steps agree on the
// mapping.
QMessageBox::StandardButton ToStandardButton(int answer) {
  switch (answer) {
    case kMessageAnswerOk:
      return QMessageBox::Ok;
    case kMessageAnswerCancel:
      return QMessageBox::Cancel;
    case kMessageAnswerYes:
      return QMessageBox::Yes;
    case kMessageAnswerNo:
      return QMessageBox::No;
    case kMessageAnswerRetry:
      return QMessageBox::Retry;
    default:
      return QMessageBox::NoButton;
  }
}

int FromStandardButton(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
      return kMessageAnswerOk;
    case QMessageBox::Cancel:
      return kMessageAnswerCancel;
    case QMessageBox::Yes:
      return kMessageAnswerYes;
    case QMessageBox::No:
      return kMessageAnswerNo;
    case QMessageBox::Retry:
      return kMessageAnswerRetry;
    default:
      return kMessageAnswerNone;
  }
}

}  // namespace

// The keypad is tried first because its digits and operators have codes of their own. Keypad keys
// without a row there, such as Enter, fall through to the main keyboard's codes.
int QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::KeypadModifier) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VirtualKeyNumpad(qtKey - Qt::Key_0);
    if (int vk = LookUp(std::begin(kKeypadTable), std::end(kKeypadTable), qtKey)) return vk;
  }
  // Digits and letters are contiguous in Qt, and their virtual-key codes equal the ASCII
  // characters: Key_C is 2 past Key_A and gives 'C'.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  // F1 is passed as 1, so Key_F5, 4 past Key_F1, is passed as 5.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VirtualKeyF(qtKey - Qt::Key_F1 + 1);
  return LookUp(std::begin(kKeyTable), std::end(kKeyTable), qtKey);
}

void ForceCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

// Returns silently at the limit, so a caller can't tell a timeout from success. User input is
// handled while it waits, and the window has to outlive the call.
void WaitUntilExposed(QWidget& window, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  // Wakes the loop while it waits, so the limit holds without events.
  QTimer wake;
  wake.start(20);
  // The handle is fetched anew on each turn because handled events can change it; a widget with no
  // native window ends the wait at once.
  while (window.windowHandle() != nullptr && !window.windowHandle()->isExposed() &&
         clock.elapsed() < limitMs)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Keeps a reference, so the table must outlive the tracker; CQtPlatform ensures this by declaring
// keys_ before tracker_.
CQtKeyTracker::CQtKeyTracker(CKeyStateTable& keys, QObject* parent)
    : QObject(parent), keys_(keys) {}

bool CQtKeyTracker::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const uint32_t scan = key->nativeScanCode();
      const int k = key->key();
      // The flags of a modifier key's own event are unreliable: with both Shift keys down, letting
      // one go may report no Shift at all, and syncing would then release the one still held.
      if (k != Qt::Key_Shift && k != Qt::Key_Control && k != Qt::Key_Alt && k != Qt::Key_AltGr &&
          k != Qt::Key_Meta)
        SyncModifiers(key->modifiers());
      // A held key repeats as release and press pairs. The repeated releases are skipped, so the
      // key doesn't look up in the middle of a hold.
      if (event->type() == QEvent::KeyPress) {
        Press(QtKeyToVirtualKey(key->key(), key->modifiers()), scan);
      } else if (!key->isAutoRepeat()) {
        Release(QtKeyToVirtualKey(key->key(), key->modifiers()), scan);
      }
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      SyncModifiers(static_cast<QMouseEvent*>(event)->modifiers());
      break;
    case QEvent::ApplicationDeactivate:
      // Must be emptied together with the table: a leftover entry would later pass for another
      // physical key and block a release.
      heldByScanCode_.clear();
      keys_.ReleaseAll();
      // The document windows' controllers keep their own key histories,
      // which would hold the keys whose releases went to another program.
      CMangaEvent::ResetKeysOfAll();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void CQtKeyTracker::Press(int virtualKey, uint32_t scanCode) {
  if (virtualKey == 0) return;
  // Scan code 0 means the event named no physical key; storing it would make unrelated keys share
  // one entry.
  if (scanCode != 0) heldByScanCode_[scanCode] = virtualKey;
  keys_.SetKeyDown(virtualKey, true);
}

// Example: two Shift keys with scan codes 42 and 54 are both stored as VK_SHIFT. Releasing 42
// erases its entry, the loop finds 54, and Shift stays down; releasing 54 finds no other holder
// and clears it.
void CQtKeyTracker::Release(int virtualKey, uint32_t scanCode) {
  if (scanCode != 0) {
    auto held = heldByScanCode_.find(scanCode);
    if (held != heldByScanCode_.end()) {
      virtualKey = held->second;
      // Erased before the loop below, or the key would count as its own second holder.
      heldByScanCode_.erase(held);
    }
  }
  if (virtualKey == 0) return;
  for (const auto& [scan, vk] : heldByScanCode_) {
    if (vk == virtualKey) return;  // another physical key still holds it
  }
  keys_.SetKeyDown(virtualKey, false);
}

// Only releases, never presses: a modifier the flags name but the table lacks is left alone. AltGr
// counts as VK_MENU here as in kKeyTable, so GroupSwitchModifier also keeps it down.
void CQtKeyTracker::SyncModifiers(Qt::KeyboardModifiers modifiers) {
  const struct {
    Qt::KeyboardModifiers flags;
    int vk;
  } kModifiers[] = {{Qt::ShiftModifier, VK_SHIFT},
                    {Qt::ControlModifier, VK_CONTROL},
                    {Qt::AltModifier | Qt::GroupSwitchModifier, VK_MENU}};
  for (const auto& m : kModifiers) {
    if ((modifiers & m.flags) || !keys_.IsKeyDown(m.vk)) continue;
    // Drops both Shift keys' entries if both are recorded, since one left behind would keep a
    // later release from clearing the table.
    std::erase_if(heldByScanCode_, [&](const auto& held) { return held.second == m.vk; });
    keys_.SetKeyDown(m.vk, false);
  }
}

// Includes user input, so clicks and keys can start handlers inside the caller's operation.
void CQtMessagePump::PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Timers and repaints go on during the wait, while user input stays queued until a later loop
// takes it.
void CQtMessagePump::WaitMs(uint32_t ms) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// The first call returns 0 and a nested one 1; RestoreCursor(1) then takes off one cursor, and
// RestoreCursor(0) all of them.
TCursorHandle CQtCursorControl::BeginWaitCursor() {
  const TCursorHandle previous = depth_;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  ++depth_;
  return previous;
}

// A handle at or above the current depth takes nothing off, so restoring the same one twice has no
// further effect.
void CQtCursorControl::RestoreCursor(TCursorHandle cursor) {
  while (depth_ > cursor && depth_ > 0) {
    QGuiApplication::restoreOverrideCursor();
    --depth_;
  }
}

int CQtMessageBox::ShowMessageBox(void* owner, const std::string& caption, const std::string& text,
                                  int icon, int buttons) {
  QMessageBox box(static_cast<QWidget*>(owner));
  box.setWindowTitle(QString::fromStdString(caption));
  // Qt's default guesses the format, and text that looks like markup would lose its tags.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  switch (icon) {
    case kMessageIconInformation:
      box.setIcon(QMessageBox::Information);
      break;
    case kMessageIconWarning:
      box.setIcon(QMessageBox::Warning);
      break;
    case kMessageIconQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    default:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }
  // The first answer in the list becomes the default button.
  for (int answer : MessageBoxButtonAnswers(buttons)) {
    QPushButton* button = box.addButton(ToStandardButton(answer));
    if (!box.defaultButton()) box.setDefaultButton(button);
  }
  // Escape or closing the box then counts as this button. It has to follow the loop, because
  // button() finds only buttons already added.
  box.setEscapeButton(box.button(ToStandardButton(MessageBoxDismissAnswer(buttons))));
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  return clicked ? FromStandardButton(box.standardButton(clicked)) : kMessageAnswerNone;
}

uint32_t CQtSystemColors::MenuBarColorRef() {
  // Packed as 0x00BBGGRR: red 0x12, green 0x34, blue 0x56 give 0x563412.
  const QColor c = QApplication::palette().color(QPalette::Active, QPalette::Window);
  return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

bool CQtDisplayMonitors::EnumerateMonitors(std::vector<TMonitorRect>& monitors) {
  monitors.clear();
  for (const QScreen* screen : QGuiApplication::screens()) {
    // The whole screen in Qt's logical pixels, taskbars included; x and y can be negative for a
    // screen left of or above the primary one.
    const QRect r = screen->geometry();
    monitors.push_back({r.x(), r.y(), r.width(), r.height()});
  }
  return true;
}

// previous_ is read before SetPlatform replaces it. The set holds pointers to members, so it is
// valid only while this object lives at this address.
CQtPlatform::CQtPlatform(QApplication& app) : tracker_(keys_), previous_(GetPlatform()) {
  ForceCNumericLocale();
  app.installEventFilter(&tracker_);
  app.installEventFilter(&tablet_);
  SetPlatform({&tick_, &keys_, &pump_, &cursor_, &messageBox_, &colors_, &displays_, &tablet_});
}

// Runs before the members are destroyed, so the installed set never points at dead services.
CQtPlatform::~CQtPlatform() {
  cursor_.RestoreCursor(0);
  SetPlatform(previous_);
}

}  // namespace gesk
