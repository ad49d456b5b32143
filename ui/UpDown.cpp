/*
 * Steps a bounded number with two arrow buttons and keeps it in line with an optional edit. A
 * press runs onMouseDown, then takes the position from the edit's text, steps it, writes it back
 * and runs onClick.
 */
#include "ui/UpDown.h"

#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace gesk {

CUpDown::CUpDown(QWidget* parent, const char* name, int minimum, int maximum, int position)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), position_(position) {
  setObjectName(name);
  // Neither the widget nor its arrows take the focus, so it stays in the edit while they are
  // clicked.
  setFocusPolicy(Qt::NoFocus);
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
  }
  // Connected to pressed, so the step happens when the button goes down, not on release.
  connect(up_, &QToolButton::pressed, this, [this] { Click(true); });
  connect(down_, &QToolButton::pressed, this, [this] { Click(false); });
  resize(16, 22);
}

void CUpDown::resizeEvent(QResizeEvent*) {
  const int h = height() / 2;
  up_->setGeometry(0, 0, width(), h);
  // The lower arrow takes the odd pixel: a height of 23 gives 11 and 12.
  down_->setGeometry(0, h, width(), height() - h);
}

void CUpDown::SetBuddy(QLineEdit* buddy) {
  buddy_ = buddy;
  if (buddy_) buddy_->setText(QString::number(position_));
}

int CUpDown::Position() {
  if (buddy_) {
    bool ok = false;
    const int v = buddy_->text().trimmed().toInt(&ok);
    // Text that is no number leaves the last position in force.
    if (ok) position_ = std::clamp(v, minimum_, maximum_);
  }
  return position_;
}

void CUpDown::SetPosition(int position) {
  position_ = std::clamp(position, minimum_, maximum_);
  if (buddy_) buddy_->setText(QString::number(position_));
}

void CUpDown::Click(bool up) {
  if (!isEnabled()) return;
  if (onMouseDown) onMouseDown();
  if (buddy_)
    SetPosition(Position() + (up ? increment_ : -increment_));
  else
    position_ = std::clamp(position_ + (up ? increment_ : -increment_), minimum_, maximum_);
  if (onClick) onClick(up);
}

}  // namespace gesk
