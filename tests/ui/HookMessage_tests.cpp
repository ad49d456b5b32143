/*
 * Sends wheel and key events to a child control and counts whether the control or its parent form
 * receives them while a hook is installed. The fixture owns both widgets and SendAll delivers one
 * event of each kind, so every check compares counts per kind. The hook's lifetime matters too:
 * forwarding ends when it is destroyed, and the control may be deleted before it.
 */
#include "ui/HookMessage.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <memory>

#include "support/QtTestApp.h"

namespace gesk {
namespace {

// Counts the input that reaches it.
class CCountingWidget : public QWidget {
 public:
  using QWidget::QWidget;
  int wheels = 0, keyDowns = 0, keyUps = 0;
  QPointF wheelAt;

 protected:
  void wheelEvent(QWheelEvent* e) override {
    ++wheels;
    wheelAt = e->position();
    // Qt passes an unaccepted wheel or key event on to the parent widget, so without this the form
    // would count events that no hook had forwarded.
    e->accept();
  }
  void keyPressEvent(QKeyEvent* e) override {
    ++keyDowns;
    e->accept();
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    ++keyUps;
    e->accept();
  }
};

class HookMessageTest : public ::testing::Test {
 protected:
  HookMessageTest() {
    form.resize(200, 200);
    control->setGeometry(30, 40, 50, 20);
  }

  void SendAll() {
    QWheelEvent wheel(QPointF(5, 6), control->mapToGlobal(QPointF(5, 6)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(control, &wheel);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &up);
  }

  // Declared before the widgets because a QWidget needs a live application; members are destroyed
  // in reverse order, so it also outlives them.
  CQtTestApp app;
  CCountingWidget form;
  CCountingWidget* control = new CCountingWidget(&form);
};

TEST_F(HookMessageTest, FlagsChooseWhatGoesToTheForm) {
  struct Case {
    uint32_t flags;
    int formWheels, formDowns, formUps;
  };
  const Case cases[] = {{1, 1, 0, 0}, {2, 0, 1, 0}, {4, 0, 0, 1}, {7, 1, 1, 1}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    form.wheels = form.keyDowns = form.keyUps = 0;
    control->wheels = control->keyDowns = control->keyUps = 0;
    // Lives for one pass only, so its forwarding is gone before the next flags are tried.
    CHookMessage hook;
    hook.Install(&form, control, c.flags);
    SendAll();
    EXPECT_EQ(form.wheels, c.formWheels) << c.flags;
    EXPECT_EQ(form.keyDowns, c.formDowns) << c.flags;
    EXPECT_EQ(form.keyUps, c.formUps) << c.flags;
    // An event goes to exactly one of the two widgets: forwarding takes it away from the control.
    EXPECT_EQ(control->wheels, 1 - c.formWheels) << c.flags;
    EXPECT_EQ(control->keyDowns, 1 - c.formDowns) << c.flags;
    EXPECT_EQ(control->keyUps, 1 - c.formUps) << c.flags;
  }
}

TEST_F(HookMessageTest, TheFormGetsTheWheelWhereItTurnedAndTheHookComesOffWithItsEnd) {
  {
    CHookMessage never;  // never installed: no control is touched
  }
  auto hook = std::make_unique<CHookMessage>();
  hook->Install(&form, control, CHookMessage::kForwardWheel);
  SendAll();
  // The control sits at (30, 40) in the form, so its point (5, 6) arrives as (35, 46).
  EXPECT_EQ(form.wheelAt, QPointF(35, 46));
  hook.reset();
  SendAll();
  EXPECT_EQ(form.wheels, 1);
  EXPECT_EQ(control->wheels, 1);

  // A control that goes first leaves the hook nothing to undo.
  auto late = std::make_unique<CHookMessage>();
  late->Install(&form, control, 7);
  // Deleting a child also removes it from its parent, so the form does not delete it again.
  delete control;
  control = nullptr;
  late.reset();
}

}  // namespace
}  // namespace gesk
