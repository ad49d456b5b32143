#pragma once

#include <QObject>

#include <cstdint>
#include <unordered_map>

#include "app/QtTablet.h"
#include "base/Clipboard.h"
#include "platform/Platform.h"
#include "ui/QtClipboard.h"

class QApplication;
class QWidget;

namespace gesk {

// The Windows virtual-key code of a Qt key, 0 when it has none. The keypad
// modifier picks the numeric-pad codes. Shifted symbols of the US layout
// ('!' and the like) give the code of the key they are printed on.
int QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// QApplication sets the user's locale for everything, which would turn the
// decimal point of "%g" and strtod into a comma under many locales. Numbers
// are always written and read the "C" way, so the numeric part goes back.
void ForceCNumericLocale();

// Runs the event loop until the shown window is on the screen (framed,
// mapped and exposed by the window manager, where there is one), for at most
// limitMs. Until then nothing drawn into it is seen.
void WaitUntilExposed(QWidget& window, int limitMs);

// Application-wide event filter that keeps a key table up to date from every
// key press and release the program receives. A release is matched to its
// press by the physical key, so a '1' released after Shift went down (when Qt
// reports '!') still releases '1', and of two Shift keys the second one keeps
// Shift down. Everything is released when the program loses the focus, in the
// table and in every input controller's key history. Every other key or
// mouse event tells which of Shift, Ctrl and Alt are held, and those it does
// not name are released: Qt drops the input sent to a window that a modal
// dialog blocks, so a modifier let go just after its shortcut opened one
// (Ctrl+N) would otherwise stay down for good.
class CQtKeyTracker : public QObject {
  Q_OBJECT

 public:
  explicit CQtKeyTracker(CKeyStateTable& keys, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Press(int virtualKey, uint32_t scanCode);
  void Release(int virtualKey, uint32_t scanCode);
  void SyncModifiers(Qt::KeyboardModifiers modifiers);

  CKeyStateTable& keys_;
  std::unordered_map<uint32_t, int> heldByScanCode_;
};

class CQtMessagePump : public CMessagePump {
 public:
  void PumpMessages() override;
  void WaitMs(uint32_t ms) override;
};

// The wait cursor as an application override cursor. A handle is the depth of
// the override stack before the wait cursor went on, so restoring it takes
// off everything set since, and nested pairs come back in order.
class CQtCursorControl : public CCursorControl {
 public:
  TCursorHandle BeginWaitCursor() override;
  void RestoreCursor(TCursorHandle cursor) override;

 private:
  TCursorHandle depth_ = 0;
};

// A modal QMessageBox. The owner is the QWidget* of the owning window.
class CQtMessageBox : public CMessageBoxHost {
 public:
  int ShowMessageBox(void* owner, const std::string& caption, const std::string& text, int icon,
                     int buttons) override;
};

// The menu bar colour of the application palette.
class CQtSystemColors : public CSystemColors {
 public:
  uint32_t MenuBarColorRef() override;
};

// The monitors of Qt's screens, in Qt's order.
class CQtDisplayMonitors : public CDisplayMonitors {
 public:
  bool EnumerateMonitors(std::vector<TMonitorRect>& monitors) override;
};

// The program's platform services, installed for the lifetime of the object:
// the system clock, the key table fed by the key tracker, Qt's event loop,
// cursor, message box and screens, the pen tablet fed by Qt's tablet events,
// and the desktop's clipboard. Constructing
// it also puts the numeric locale back to "C" (ForceCNumericLocale). Create it
// right after the QApplication.
class CQtPlatform {
 public:
  explicit CQtPlatform(QApplication& app);
  ~CQtPlatform();
  CQtPlatform(const CQtPlatform&) = delete;
  CQtPlatform& operator=(const CQtPlatform&) = delete;

  CKeyStateTable& Keys() { return keys_; }
  CQtPenTablet& Tablet() { return tablet_; }

 private:
  CSteadyTickSource tick_;
  CKeyStateTable keys_;
  CQtMessagePump pump_;
  CQtCursorControl cursor_;
  CQtMessageBox messageBox_;
  CQtSystemColors colors_;
  CQtDisplayMonitors displays_;
  CQtKeyTracker tracker_;
  CQtPenTablet tablet_;
  TPlatform previous_;
  CQtClipboard clipboard_;
  CClipboardScope clipboardScope_{clipboard_};
};

}  // namespace gesk
