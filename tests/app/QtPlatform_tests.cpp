/*
 * Checks the Qt side of the platform services: key state, message boxes, wait cursor, event
 * pumping, colours, monitors, clipboard and number format. Most tests feed in Qt events, timers or
 * a palette and read the outcome through the general platform functions, so Qt values go in and
 * Windows-style codes come out. The fixture creates the application first and then the CQtPlatform
 * on top of it, which has to be there before a key is sent. Key state carries over from one step
 * to the next within a test.
 */
#include "app/QtPlatform.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/SysHelpers.h"
#include "image/DisplayList.h"
#include "input/MangaEvent.h"
#include "platform/VirtualKeys.h"
#include "support/QtTestApp.h"

namespace gesk {
namespace {

// Delivers the key at once: sendEvent returns only after the application's event filters and the
// target have handled it, so the caller can check the key state on the next line. The scan code
// stands for the physical key, which lets a test tell two keys with the same Qt code apart.
void SendKey(QObject* target, QEvent::Type type, int key, uint32_t scanCode = 0,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
  QKeyEvent event(type, key, modifiers, scanCode, 0, 0, QString(), autoRepeat);
  QCoreApplication::sendEvent(target, &event);
}

class QtPlatformTest : public ::testing::Test {
 protected:
  // The order matters: the application must exist before the platform and the widget, and members
  // are destroyed in reverse, so it also outlives them.
  CQtTestApp qt;
  QApplication& app = qt.app();
  CQtPlatform platform{app};
  QWidget widget;
};

TEST_F(QtPlatformTest, KeyTrackerFollowsPressAndRelease) {
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Shift);
  EXPECT_TRUE(IsKeyDown(VK_SHIFT));
  SendKey(&widget, QEvent::KeyRelease, Qt::Key_Shift);
  EXPECT_FALSE(IsKeyDown(VK_SHIFT));

  // A release that Qt reports as a different key (Shift went down in between)
  // is matched to its press by the physical key.
  SendKey(&widget, QEvent::KeyPress, Qt::Key_1, 10);
  // The press came as 1 and the release comes as an exclamation mark; only scan code 10 links the
  // two. Matching by Qt key would leave '1' held.
  SendKey(&widget, QEvent::KeyRelease, Qt::Key_Exclam, 10, Qt::ShiftModifier);
  EXPECT_FALSE(IsKeyDown('1'));

  // Both Shift keys held: Shift stays down until the second one goes up.
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Shift, 50);
  // Codes 50 and 62 are two physical keys that share VK_SHIFT, so letting go of one must not clear
  // the other.
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Shift, 62);
  SendKey(&widget, QEvent::KeyRelease, Qt::Key_Shift, 50);
  EXPECT_TRUE(IsKeyDown(VK_SHIFT));
  SendKey(&widget, QEvent::KeyRelease, Qt::Key_Shift, 62);
  EXPECT_FALSE(IsKeyDown(VK_SHIFT));

  // Auto-repeat sends release and press pairs while the key stays held.
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Space, 65);
  SendKey(&widget, QEvent::KeyRelease, Qt::Key_Space, 65, Qt::NoModifier, true);
  EXPECT_TRUE(IsKeyDown(VK_SPACE));

  // Keys held while the program loses the focus are not left stuck.
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Control, 37);
  QEvent deactivate(QEvent::ApplicationDeactivate);
  // Space is still held from the step above, so this one event has to clear two keys.
  QCoreApplication::sendEvent(&app, &deactivate);
  EXPECT_FALSE(IsKeyDown(VK_SPACE));
  EXPECT_FALSE(IsKeyDown(VK_CONTROL));
}

TEST_F(QtPlatformTest, AModifierWhoseReleaseWentMissingIsLetGoByTheNextEvent) {
  // Ctrl+N: the release of Ctrl went to a window that the new dialog blocks.
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Control, 37);
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Shift, 50);
  // This event names both modifiers, so neither of them may be dropped.
  SendKey(&widget, QEvent::KeyPress, Qt::Key_N, 57, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(IsKeyDown(VK_CONTROL));
  EXPECT_TRUE(IsKeyDown(VK_SHIFT));
  // A key pressed later says Ctrl is up; Shift it still names.
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Tab, 23, Qt::ShiftModifier);
  EXPECT_FALSE(IsKeyDown(VK_CONTROL));
  EXPECT_TRUE(IsKeyDown(VK_SHIFT));
  // A mouse move with nothing held lets Shift go too; Ctrl pressed again is
  // down again and its own release lets it go.
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 4), QPointF(3, 4), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &move);
  EXPECT_FALSE(IsKeyDown(VK_SHIFT));
  // Tab is no modifier, so the empty modifier set of the mouse event says nothing about it and it
  // stays held.
  EXPECT_TRUE(IsKeyDown(VK_TAB));
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Control, 37);
  EXPECT_TRUE(IsKeyDown(VK_CONTROL));
  // The release still names Ctrl among its modifiers. The release itself has to win, or Ctrl would
  // be marked as held again by its own event.
  SendKey(&widget, QEvent::KeyRelease, Qt::Key_Control, 37, Qt::ControlModifier);
  EXPECT_FALSE(IsKeyDown(VK_CONTROL));
}

TEST_F(QtPlatformTest, FocusLossReleasesTheControllersKeys) {
  CMangaEvent controller;
  SendKey(&widget, QEvent::KeyPress, Qt::Key_Space, 65);
  // The key is now recorded twice, by the platform through the event and by the controller through
  // this direct call. Losing the focus has to clear the controller's record as well, and with it
  // the temporary tool.
  controller.KeyDown(nullptr, VK_SPACE);
  ASSERT_EQ(controller.GetTempTool(), 1);
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QCoreApplication::sendEvent(&app, &deactivate);
  EXPECT_TRUE(controller.NoKeyHeld());
  EXPECT_EQ(controller.GetTempTool(), 0);
}

// The modifiers decide some cases: Minus gives VK_SUBTRACT with the keypad modifier and
// VK_OEM_MINUS without it. A shifted sign goes back to its digit key, and a key with no
// counterpart gives 0.
TEST(QtKeyToVirtualKey, TranslatesKeysToWindowsCodes) {
  const struct {
    int qt;
    Qt::KeyboardModifiers modifiers;
    int vk;
  } cases[] = {
      {Qt::Key_Shift, Qt::NoModifier, VK_SHIFT},
      {Qt::Key_Control, Qt::ControlModifier, VK_CONTROL},
      {Qt::Key_Alt, Qt::NoModifier, VK_MENU},
      {Qt::Key_Space, Qt::NoModifier, VK_SPACE},
      {Qt::Key_A, Qt::NoModifier, 'A'},
      {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
      {Qt::Key_0, Qt::NoModifier, '0'},
      {Qt::Key_7, Qt::KeypadModifier, VirtualKeyNumpad(7)},
      {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
      {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
      {Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS},
      {Qt::Key_F1, Qt::NoModifier, VK_F1},
      {Qt::Key_F10, Qt::NoModifier, 0x79},
      {Qt::Key_F24, Qt::NoModifier, VK_F24},
      {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE},
      {Qt::Key_Return, Qt::NoModifier, VK_RETURN},
      {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
      {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
      {Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR},
      {Qt::Key_Left, Qt::NoModifier, VK_LEFT},
      {Qt::Key_Delete, Qt::NoModifier, VK_DELETE},
      {Qt::Key_Muhenkan, Qt::NoModifier, VK_NONCONVERT},
      {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
      {Qt::Key_unknown, Qt::NoModifier, 0},
      {Qt::Key_Eacute, Qt::NoModifier, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(QtKeyToVirtualKey(c.qt, c.modifiers), c.vk) << c.qt;
}

// Runs `act` on the message box once it is shown and returns the box's answer.
int AnswerMessageBox(int buttons, const std::function<void(QMessageBox*)>& act,
                     std::string* title = nullptr) {
  // ShowMessageBox blocks, so the answer is queued first and runs inside the box's own event loop.
  // The references captured here stay valid because this function cannot return before the box is
  // answered. A failed ASSERT leaves only the lambda, not the test.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    if (title) *title = box->windowTitle().toStdString();
    act(box);
  });
  return ShowMessageBox(nullptr, "text", kMessageIconQuestion, buttons);
}

// Closing the box without a button counts as Cancel where there is one, and as OK when OK is the
// only button.
TEST_F(QtPlatformTest, MessageBoxAnswersByButtonAndCloseBox) {
  const struct {
    int buttons;
    QMessageBox::StandardButton press;  // NoButton: closed with the close box
    int answer;
  } cases[] = {
      {kMessageButtonsOk, QMessageBox::Ok, kMessageAnswerOk},
      {kMessageButtonsOk, QMessageBox::NoButton, kMessageAnswerOk},
      {kMessageButtonsOkCancel, QMessageBox::NoButton, kMessageAnswerCancel},
      {kMessageButtonsYesNo, QMessageBox::Yes, kMessageAnswerYes},
      {kMessageButtonsYesNoCancel, QMessageBox::No, kMessageAnswerNo},
      {kMessageButtonsYesNoCancel, QMessageBox::NoButton, kMessageAnswerCancel},
      {kMessageButtonsRetryCancel, QMessageBox::Retry, kMessageAnswerRetry},
      {kMessageButtonsRetryCancel, QMessageBox::Cancel, kMessageAnswerCancel},
  };
  SetMessageBoxCaption("kelvor+");
  for (const auto& c : cases) {
    std::string title;
    const int answer = AnswerMessageBox(
        c.buttons,
        [&](QMessageBox* box) {
          EXPECT_EQ(box->buttons().size(), int(MessageBoxButtonAnswers(c.buttons).size()));
          if (c.press == QMessageBox::NoButton) {
            box->close();
          } else {
            ASSERT_NE(box->button(c.press), nullptr);
            box->button(c.press)->click();
          }
        },
        &title);
    EXPECT_EQ(answer, c.answer) << "buttons " << c.buttons << " press " << c.press;
    EXPECT_EQ(title, "kelvor+");
  }
  // The caption outlives the platform object of this test, so it is cleared for the tests that
  // follow.
  SetMessageBoxCaption("");
}

TEST_F(QtPlatformTest, WaitCursorPairsNest) {
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  const TCursorHandle outer = BeginWaitCursor();
  const TCursorHandle inner = BeginWaitCursor();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Giving back the inner handle must leave an override cursor in place; only the outer one,
  // returned last, removes it.
  RestoreCursor(inner);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  RestoreCursor(outer);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtPlatformTest, PumpRunsPendingEvents) {
  bool ran = false;
  // A zero-delay timer fires only when events are processed, so the flag shows that the pump
  // really ran them.
  QTimer::singleShot(0, [&] { ran = true; });
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_TRUE(ran);
}

TEST_F(QtPlatformTest, WaitLetsTimeAndEventsPass) {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  const auto start = std::chrono::steady_clock::now();
  WaitMs(30);
  EXPECT_TRUE(ran) << "the windows keep running meanwhile";
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST_F(QtPlatformTest, MenuBarColourFollowsThePalette) {
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Active, QPalette::Window, QColor(0x99, 0x66, 0x33));
  QApplication::setPalette(palette);
  // The result is laid out as 0x00BBGGRR, so red 0x99, green 0x66 and blue 0x33 read as
  // 0x00336699.
  EXPECT_EQ(GetPlatform().colors->MenuBarColorRef(), 0x00336699u);
}

// A locale whose decimal separator is a comma, when one is installed.
const char* CommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
    // Trying a name changes the locale of the whole process, so both ways out of this function set
    // it back to "C". A name that is installed but uses a point is passed over.
    if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
      std::setlocale(LC_ALL, "C");
      return name;
    }
  }
  std::setlocale(LC_ALL, "C");
  return nullptr;
}

TEST_F(QtPlatformTest, MonitorsAndClipboardComeFromQt) {
  CDisplayList monitors;
  ASSERT_TRUE(monitors.Refresh());
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(monitors.Count(), screens.size());
  const QRect first = screens.front()->geometry();
  EXPECT_EQ(monitors.At(0), NRECT(first.x(), first.y(), first.width(), first.height()));
  // The pointer form of dynamic_cast gives null for another clipboard class, where the reference
  // form would throw.
  EXPECT_NE(dynamic_cast<CQtClipboard*>(&GetClipboard()), nullptr);
}

TEST(CQtPlatform, NumbersStayInTheCLocaleUnderTheUsersLocale) {
  const char* comma = CommaLocale();
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // This must come before the application is created, since on Unix QApplication takes its locale
  // from the environment. The platform built after it then has to bring the numbers back to the C
  // format.
  setenv("LC_ALL", comma, 1);
  {
    CQtTestApp qt;
    CQtPlatform platform(qt.app());
    char text[32];
    // Under the comma locale this would print "2,5", and strtod would stop at the point in "0.25"
    // and return 0.
    std::snprintf(text, sizeof text, "%g", 2.5);
    EXPECT_STREQ(text, "2.5");
    EXPECT_EQ(std::strtod("0.25", nullptr), 0.25);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  }
  // By now the inner block has destroyed the platform and the application, so the environment and
  // locale can be put back for later tests.
  unsetenv("LC_ALL");
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace gesk
