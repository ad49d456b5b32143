#pragma once

// The states of the canvas controller. Each tool interaction and each drag
// is a state holding only its own fields; the controller keeps one ordered
// table of its states per event kind and hands every press, move and
// release to each state in that order (input/MangaEvent.cpp says
// why the order is what it is). A state decides itself whether an event is
// its own, adds what the window must refresh, and may end the event there.

#include <cstdint>
#include <string>

#include "document/RefreshFlags.h"

namespace gesk {

class CMangaEvent;
class CWindowSurface;

// What the press's button and the current layer allow.
struct TInputGates {
  bool raw = false;     // the layer may be edited (or quick mask)
  bool edit = false;    // ... and no free transform or middle drag
  bool select = false;  // no free transform or middle drag
};

// A pointer position in view pixels, in canvas pixels, grid-snapped in
// canvas pixels, and that snapped point back in view pixels.
struct TPointerPos {
  double viewX = 0, viewY = 0;
  double canvasX = 0, canvasY = 0;
  double snapX = 0, snapY = 0;
  double snapViewX = 0, snapViewY = 0;
};

// One press, move or release as the controller's table hands it on: button
// 0 left, 1 right, 2 middle; (x, y) view pixels, (prevX, prevY) where the
// last move left the pointer and (dx, dy) the change since then (moves
// only). flags gathers what to refresh; a state sets stop when the event
// ends with it.
struct TInputEvent {
  TInputEvent(CWindowSurface* surface, int pressed, int32_t px, int32_t py,
              const TInputGates& allowed, TRefreshFlags asked)
      : wnd(surface), button(pressed), x(px), y(py), gates(allowed), flags(asked) {}

  CWindowSurface* wnd = nullptr;
  int button = 0;
  int32_t x = 0, y = 0;
  int32_t prevX = 0, prevY = 0;
  double dx = 0, dy = 0;
  TInputGates gates;
  TRefreshFlags flags = 0;
  bool stop = false;
};

// A key going down or up as the controller hands it to its states, once it
// has brought the held keys up to date. flags gathers what to refresh; a
// state sets repaint when the view is to be drawn again, which happens once
// after every state had the key.
struct TKeyEvent {
  CWindowSurface* wnd = nullptr;
  TRefreshFlags flags = 0;
  bool repaint = false;
};

class CInputState {
 public:
  virtual ~CInputState() = default;

  // The state's part in the controller's press, move and release.
  virtual void OnPress(CMangaEvent& /*ev*/, TInputEvent& /*e*/) {}
  virtual void OnMove(CMangaEvent& /*ev*/, TInputEvent& /*e*/) {}
  virtual void OnRelease(CMangaEvent& /*ev*/, TInputEvent& /*e*/) {}
  // The double click that follows a press and release.
  virtual void OnDoubleClick(CMangaEvent& /*ev*/, TInputEvent& /*e*/) {}
  // Keys (input/MangaEventKeys.cpp): a key going down, after the
  // controller chose the temporary tool and ran the key's commands; a key
  // going up, after the view ended a quick render, and again once the view
  // was presented (AfterKeyUp: for what is drawn over it); and Escape,
  // among the commands, for what it cancels.
  virtual void OnKeyDown(CMangaEvent& /*ev*/, TKeyEvent& /*e*/) {}
  virtual void OnKeyUp(CMangaEvent& /*ev*/, TKeyEvent& /*e*/) {}
  virtual void AfterKeyUp(CMangaEvent& /*ev*/, TKeyEvent& /*e*/) {}
  virtual void OnEscape(CMangaEvent& /*ev*/, TKeyEvent& /*e*/) {}
  // The cursor kind the state asks for now; -1 leaves the kind the states
  // before it in the controller's cursor order chose.
  virtual int32_t Cursor(const CMangaEvent& /*ev*/) const { return -1; }
  // The state's part in the status bar's hint: it replaces hint, which
  // holds what the states before it in the hint's order (input/
  // MangaEventStatus.cpp) gave, when it has a hint of its own.
  virtual void Hint(const CMangaEvent& /*ev*/, std::string& /*hint*/) const {}
  // The offset of what the state moves now, as the status text; the text
  // is left alone when it moves nothing.
  virtual void MoveStatus(const CMangaEvent& /*ev*/, std::string& /*text*/) const {}
};

// A drag, from the press that starts it to its release.
class CInputDrag : public CInputState {
 public:
  virtual bool IsActive() const { return active_; }
  // Each returns what to refresh.
  virtual TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                              int32_t y) = 0;
  virtual TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                             double dy) = 0;
  virtual TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                                int32_t y) = 0;
  // Back to idle without finishing.
  virtual void Cancel() { active_ = false; }

 protected:
  bool active_ = false;
};

}  // namespace gesk
