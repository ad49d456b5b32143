#pragma once

// Lets a form see the wheel and key input of one of its controls, so that
// a check box or a combo box with the focus does not swallow the keys and
// wheel turns the form acts on.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace gesk {

class CHookMessage : public QObject {
  Q_OBJECT

 public:
  static constexpr uint32_t kForwardWheel = 1;
  static constexpr uint32_t kForwardKeyDown = 2;
  static constexpr uint32_t kForwardKeyUp = 4;

  CHookMessage() = default;
  // Takes the hook off the control again; one never installed touches none.
  ~CHookMessage() override;

  // From now on the input the flags name goes to the form instead of the
  // control; everything else reaches the control as before.
  void Install(QWidget* form, QWidget* control, uint32_t flags);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when the event went to the form.
  bool WindowProc(QEvent* event);

  QPointer<QWidget> form_;
  QPointer<QWidget> control_;
  uint32_t flags_ = 0;
};

}  // namespace gesk
