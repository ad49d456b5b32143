/*
 * Diverts chosen wheel and key events from a control to a form by means of a Qt event filter.
 * Install attaches the filter, eventFilter hands the control's events to WindowProc, and a true
 * result stops an event before the control sees it. Both widgets are held by QPointer, so either
 * may be destroyed before the hook.
 */
#include "ui/HookMessage.h"

#include <QCoreApplication>
#include <QWheelEvent>

#include <memory>

namespace gesk {

CHookMessage::~CHookMessage() {
  if (control_) control_->removeEventFilter(this);
}

void CHookMessage::Install(QWidget* form, QWidget* control, uint32_t flags) {
  // Without this a previously hooked control would keep calling the filter. A null control just
  // unhooks.
  if (control_) control_->removeEventFilter(this);
  form_ = form;
  control_ = control;
  flags_ = flags;
  if (control_) control_->installEventFilter(this);
}

bool CHookMessage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_ && WindowProc(event)) return true;
  return QObject::eventFilter(watched, event);
}

bool CHookMessage::WindowProc(QEvent* event) {
  if (!form_) return false;
  switch (event->type()) {
    case QEvent::Wheel: {
      if (!(flags_ & kForwardWheel)) return false;
      // The form gets the turn at the same place on the screen.
      const auto* wheel = static_cast<QWheelEvent*>(event);
      // Wheel positions are relative to the receiving widget, so the local one is recomputed for
      // the form.
      QWheelEvent moved(form_->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                        wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                        wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
      QCoreApplication::sendEvent(form_, &moved);
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const uint32_t flag = event->type() == QEvent::KeyPress ? kForwardKeyDown : kForwardKeyUp;
      if (!(flags_ & flag)) return false;
      // sendEvent delivers at once and takes no ownership, so the copy is freed here.
      std::unique_ptr<QEvent> copy(event->clone());
      QCoreApplication::sendEvent(form_, copy.get());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace gesk
