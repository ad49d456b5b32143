#pragma once

// What every tool panel shares: a tool window owned by the main window (it
// stays above it, not above other programs), hidden until the user or the
// window reset shows it, and the shown flag that keeps the user's choice of
// visibility while the Tab key hides the panels. Closing the panel hides it
// and clears the flag. The panel takes no input-method text; its keys go to
// the main window's key routing and its wheel turns to the active document
// window, also from controls hooked with HookControl. Placement is read and
// written in the panel's own section of the settings: "Left" decides
// whether the rest is read or the panel takes its default place.

#include <QRect>
#include <QWidget>

#include <string>

class QStatusBar;

namespace gesk {

class CPanelSurface;
class CHookMessage;

class TPanelForm : public QWidget {
 public:
  // The object is named like the form's global instance, formClass without
  // its T ("TFormLayer": "FormLayer"); section is the form's part of the
  // settings ("LayerWindow").
  TPanelForm(const char* formClass, const char* caption, const char* section);

  bool shown = false;

  const std::string& Section() const { return section_; }

 protected:
  // The available area of the main window's screen (or the primary one);
  // empty without a screen.
  QRect ScreenArea() const;
  // Default places: the frame's top-left at (left, top), the top held by
  // the host (ClampPanelTop), then inside the screen area as far as the
  // frame fits.
  void MoveOnScreen(int left, int top);
  // A window's frame as the window manager draws it. A window it has not
  // framed yet (placed and shown, but not mapped by it so far) is taken to
  // get the main window's frame margins, so that panels placed one beside
  // another on a first start do not overlap once they are framed.
  static QRect PanelFrame(const QWidget* window);
  // Beside the other panel's frame, `gap` pixels away, tops or lefts
  // aligned; on the opposite side when only that one lies wholly on the
  // screen; then held on the screen (where it is, without the other panel).
  enum class ESide { kLeft, kRight, kAbove, kBelow };
  void MoveBeside(const QWidget* other, ESide side, int gap);

  // Reads the placement: false, reading nothing, when "Left" is missing.
  // Otherwise the shown flag is set, "Left", "Top" (and "Width", "Height"
  // with withSize) are applied as far as they are stored, "Visible" is read
  // into the flag, and the panel is shown when it is set.
  bool ReadPlacement(bool withSize);
  // Writes "Left", "Top", then "Width" and "Height" with withSize (the
  // client size with clientSize), then "Visible".
  void WritePlacement(bool withSize, bool clientSize = false);
  // Makes the control pass its wheel turns and keys to the panel.
  void HookControl(CHookMessage& hook, QWidget* control);
  // Shows the panel when it is hidden and sets the shown flag.
  void ShowShown();

  // The panel's drawing area, on which its views present: its mouse input
  // goes to the Client handlers below in the panel's pixels (button 0
  // left, 1 right, 2 middle).
  CPanelSurface* MakeClient(QWidget* parent, bool tracking);
  QStatusBar* MakeStatusBar();
  // Places the status bar at the bottom and the client area above it, from
  // y = top; the client's height.
  int LayOutClient(CPanelSurface* client, QStatusBar* status, int top, int width);
  virtual void ClientMouseDown(int, int, int) {}
  virtual void ClientMouseMove(int, int) {}
  virtual void ClientMouseUp(int, int) {}
  virtual void ClientDblClick() {}
  bool eventFilter(QObject* watched, QEvent* event) override;

  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  std::string section_;
  CPanelSurface* client_ = nullptr;
};

}  // namespace gesk
