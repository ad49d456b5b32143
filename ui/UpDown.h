#pragma once

// A spin button without an edit of its own: two arrows that step a
// position held between a minimum and a maximum. With a buddy edit the
// position follows the edit's text (read when asked for) and every change
// of the position is written back into it.

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace gesk {

class CUpDown : public QWidget {
 public:
  CUpDown(QWidget* parent, const char* name, int minimum, int maximum, int position);

  // The edit whose text shows the position; null for none.
  void SetBuddy(QLineEdit* buddy);
  void SetIncrement(int increment) { increment_ = increment; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  // Takes the buddy's text first when it is a number (held to the range).
  int Position();
  // Held to the range; the buddy shows the held value.
  void SetPosition(int position);
  // Presses an arrow as the user does: steps the position (with a buddy)
  // and then calls the click handler; the press handler runs first.
  void Click(bool up);

  // Called after an arrow changed the position (up: the upper arrow).
  std::function<void(bool up)> onClick;
  // Called when an arrow is pressed, before the position changes.
  std::function<void()> onMouseDown;

  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* buddy_ = nullptr;
  QToolButton* up_;
  QToolButton* down_;
  int minimum_, maximum_, position_;
  int increment_ = 1;
};

}  // namespace gesk
