// Plain restatements of the document window's and the main window's exact
// decision rules (cursor slots, placement, fitting, wheel steps, context
// menus, transform turns, timers, key timing, pen status text), written apart
// from the window code so that the differential tests catch a shared slip.
// Everything here is a pure function of plain values.
//
// Readings of points the rules leave open:
// - Cursor kinds outside 0..64 (negative or above 64) give the default
//   cursor, like the unlisted kinds inside the range.
// - The window count used for the cascade counts the windows open at the
//   moment the new one is placed, the new one included; closed ones are gone.
// - The inner rectangle for "pointer inside" is half open: x in [2, w - 2),
//   y in [2, h - 2), as a client rectangle test is.
// - Wheel deltas add up in one signed accumulator; each full 120 in either
//   direction is one step and keeps the sign of the remainder; a turn back
//   does not clear what was gathered. A positive delta (turned away from the
//   user) is "wheel up" = zoom out; a negative one is "wheel down" = zoom in.
// - The context-menu rule's "right button released" is the button of the
//   release; a middle click is timed from the middle press.
// - Rounding of the transform angle is half away from zero (angles are
//   non-negative, so half up).
// - The pen's client position is the screen position less the canvas'
//   global origin, each truncated toward zero.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace gesk::ref {

// ---- Cursor kind -> cursor slot ---------------------------------------------
// Positive: the program's own slot; negative: system cursor (-18 no-entry,
// -11 hourglass, -4 I-beam); 0: default.
inline int CursorSlotForKind(int kind) {
  switch (kind) {
    case 1:
      return 5;
    case 2:
      return 52;
    case 3:
      return 57;
    case 4:
      return 53;
    case 6:
      return 15;
    case 7:
      return 16;
    case 8:
      return 29;
    case 10:
      return 6;
    case 12:
      return 8;
    case 13:
      return 9;
    case 14:
      return 10;
    case 15:
      return 12;
    case 16:
      return 13;
    case 17:
      return 14;
    case 18:
      return 11;
    case 19:
      return 17;
    case 20:
      return 18;
    case 21:
      return -18;
    case 22:
      return 19;
    case 23:
      return 20;
    case 24:
      return 21;
    case 25:
      return 22;
    case 26:
      return 23;
    case 27:
      return 24;
    case 28:
      return 25;
    case 29:
      return 26;
    case 30:
      return 27;
    case 31:
      return 28;
    case 32:
      return 30;
    case 33:
      return 31;
    case 34:
      return 32;
    case 35:
      return 33;
    case 36:
      return -11;
    case 37:
      return 34;
    case 38:
      return 35;
    case 39:
      return 36;
    case 40:
      return 37;
    case 41:
      return 38;
    case 42:
      return 39;
    case 43:
      return 40;
    case 44:
      return 41;
    case 45:
      return 42;
    case 46:
      return 43;
    case 47:
      return 44;
    case 48:
      return 45;
    case 49:
      return 46;
    case 50:
      return 47;
    case 51:
      return 48;
    case 52:
      return 49;
    case 53:
      return 50;
    case 54:
      return 51;
    case 55:
      return 54;
    case 56:
      return 55;
    case 57:
      return -4;
    case 58:
      return 56;
    case 59:
      return 58;
    case 64:
      return 66;
    default:
      return 0;
  }
}

// ---- Placement of a new document window --------------------------------------
struct RRect {
  int left = 0, top = 0, width = 0, height = 0;
};

// count = document windows open, the new one included.
inline RRect NewChildPlacement(int childLeft, int childTop, int childWidth, int childHeight,
                               int count) {
  return {childLeft + 25 * (count - 1), childTop + 25 * (count - 1), childWidth, childHeight};
}

// ---- Zoom table steps ----------------------------------------------------------
struct RZoomIndex {
  int index = 0;
  bool exact = false;
};

inline RZoomIndex FindZoomIndex(const std::vector<double>& table, double z) {
  RZoomIndex r;
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    if (table[i] == z) {
      r.index = i;
      r.exact = true;
      return r;
    }
    if (table[i] < z) r.index = i;
  }
  return r;
}

inline double ZoomAt(const std::vector<double>& table, int i) {
  if (i < 0) return table.front();
  if (i >= static_cast<int>(table.size())) return table.back();
  return table[i];
}

inline double ClampZoom(const std::vector<double>& table, double z) {
  if (z < table.front()) return table.front();
  if (z > table.back()) return table.back();
  return z;
}

inline double ZoomStepOut(const std::vector<double>& table, double z) {
  RZoomIndex f = FindZoomIndex(table, z);
  return f.exact ? ZoomAt(table, f.index - 1) : ZoomAt(table, f.index);
}

inline double ZoomStepIn(const std::vector<double>& table, double z) {
  return ZoomAt(table, FindZoomIndex(table, z).index + 1);
}

// ---- Fit of a new document -----------------------------------------------------
// Result zoom; the scroll after it is always (0, 0) (canvas centred).
inline double FitNewDocumentZoom(const std::vector<double>& table, bool fitZoom, double zoom,
                                 int viewW, int viewH, int canvasW, int canvasH) {
  if (!fitZoom) return zoom;
  double scale =
      std::min(static_cast<double>(viewW) / canvasW, static_cast<double>(viewH) / canvasH);
  if (scale < 1.0) {
    zoom = ClampZoom(table, scale);
    zoom = ZoomStepOut(table, zoom);
  }
  return zoom;
}

// ---- Fit to window ---------------------------------------------------------------
struct RFit {
  bool changed = false;  // false: zoom and scroll left alone
  double zoom = 0;
  double scrollX = 0, scrollY = 0;
};

// angle = view rotation in radians (the canvas' rotated extent is used then).
inline RFit ZoomToFit(const std::vector<double>& table, int viewW, int viewH, bool rulers,
                      int canvasW, int canvasH, double angle) {
  RFit r;
  int vw = viewW, vh = viewH;
  if (rulers) {
    vw -= 20;
    vh -= 20;
  }
  if (vw < 10 || vh < 10) return r;
  double cw = canvasW, ch = canvasH;
  if (angle != 0) {
    double c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    double rw = canvasW * c + canvasH * s;
    double rh = canvasW * s + canvasH * c;
    cw = std::round(rw + 1);
    ch = std::round(rh + 1);
  }
  double scale = std::min(vw / cw, vh / ch) * 0.99;
  r.changed = true;
  r.zoom = ClampZoom(table, scale);
  r.scrollX = rulers ? 10 : 0;
  r.scrollY = rulers ? 10 : 0;
  return r;
}

// ---- Pointer inside the view's inner rectangle -----------------------------------
inline bool InsideInnerRect(int x, int y, int viewW, int viewH) {
  return x >= 2 && x < 2 + (viewW - 4) && y >= 2 && y < 2 + (viewH - 4);
}

// ---- Wheel --------------------------------------------------------------------------
// Steps: +1 one zoom-out step (wheel up), -1 one zoom-in step (wheel down).
struct RWheel {
  int acc = 0;
  std::vector<int> Feed(int delta) {
    std::vector<int> steps;
    acc += delta;
    while (acc >= 120 || acc <= -120) {
      if (acc > 0) {
        steps.push_back(+1);
        acc -= 120;
      } else {
        steps.push_back(-1);
        acc += 120;
      }
    }
    return steps;
  }
};

// ---- Context menu on release ---------------------------------------------------------
enum class RMenu { None, Brush, Shape, Div };

struct RMenuInput {
  int releaseButton = 0;               // 0 left, 1 right, 2 middle
  int downMouseX = 0, downMouseY = 0;  // controller's press point
  int pressX = 0, pressY = 0;          // window's press point
  int x = 0, y = 0;                    // release point
  uint32_t middlePressTick = 0, now = 0;
  bool noKeyHeld = true;
  int toolKind = 0, subTool = 0;
  int snapMode = 0;
  bool guideEditing = false;
};

inline bool ContextClickQualifies(const RMenuInput& in) {
  bool right = in.releaseButton == 1 && in.downMouseX == in.x && in.downMouseY == in.y;
  bool middle = in.releaseButton == 2 && static_cast<uint32_t>(in.now - in.middlePressTick) < 300 &&
                std::abs(in.pressX - in.x) < 10 && std::abs(in.pressY - in.y) < 10;
  return (right || middle) && in.noKeyHeld;
}

inline RMenu ContextMenuFor(const RMenuInput& in) {
  if (!ContextClickQualifies(in)) return RMenu::None;
  bool wantDiv = true;
  if (in.toolKind == 0) {
    wantDiv = false;
    if (!(in.snapMode == 6 && in.guideEditing)) return RMenu::Brush;
  }
  if (in.toolKind == 4 || in.toolKind == 1) {
    wantDiv = false;
    bool pointList = (in.toolKind == 4 && in.subTool == 2) ||
                     (in.toolKind == 1 && (in.subTool == 2 || in.subTool == 3 || in.subTool == 4));
    if (!pointList) return RMenu::Shape;
  }
  if (wantDiv && in.toolKind != 6) return RMenu::Div;
  return RMenu::None;
}

// ---- Transform strip's 90-degree turns ---------------------------------------------
// angle in radians in [0, 2 pi); result in radians in [0, 2 pi).
inline double RotateTransformStep(double angle, bool right) {
  int a = static_cast<int>(std::round(angle * 180.0 / std::numbers::pi));
  int b = a % 90;
  int n;
  if (right)
    n = a - b + 90;
  else
    n = b != 0 ? a - b : a - 90;
  double r = n * std::numbers::pi / 180.0;
  if (r < 0)
    r += 2 * std::numbers::pi;
  else if (r >= 2 * std::numbers::pi)
    r -= 2 * std::numbers::pi;
  return r;
}

// ---- Selection-outline timer ------------------------------------------------------------
inline int AntIntervalFor(uint32_t elapsedMs) {
  if (elapsedMs <= 100) return 200;
  if (elapsedMs <= 200) return 500;
  if (elapsedMs <= 300) return 1000;
  return 1500;
}

// ---- Watch timer -------------------------------------------------------------------------
struct RWatchInput {
  uint32_t now = 0;
  bool hasDoc = false;
  bool ready = true;
  bool reshaping = false;
  bool docChanged = false;  // active window differs from the one seen last tick
  bool hasLayer = true;
  uint32_t layerChange = 0;
  bool histogramStale = false;
  bool vectorLayer = false;
  bool messageLayer = false;  // 8 or 32 bits: the histogram update says so
  bool busy = false;
  bool buttonHeld = false;
  bool objectStatusEmpty = true;
  bool hasSelection = false;
  uint32_t selectionChange = 0;
  bool selectionChanged = false;
};

struct RWatchOutput {
  bool tickEnded = false;  // a window not ready or reshaping: nothing after polling
  bool rebuildPanels = false;
  bool histograms = false;
  bool clearObjectStatus = false;
  bool navigator = false;
  bool clearSelectionChanged = false;
};

inline RWatchOutput WatchTick(const RWatchInput& in) {
  RWatchOutput o;
  if (in.hasDoc && (!in.ready || in.reshaping)) {
    o.tickEnded = true;
    return o;
  }
  o.rebuildPanels = in.docChanged;
  if (!in.hasDoc || !in.hasLayer) return o;
  uint32_t age = in.now - in.layerChange;
  bool idle = !in.busy && !in.buttonHeld;
  o.histograms = age > 5000 && in.histogramStale && idle;
  // The histogram update clears the stale flag before the next test.
  bool staleAfter = in.histogramStale && !o.histograms;
  const bool statusEmpty = in.objectStatusEmpty && !(o.histograms && in.messageLayer);
  o.clearObjectStatus = age > 10000 && !staleAfter && !in.buttonHeld && !statusEmpty;
  uint32_t quiet = in.vectorLayer ? 3000 : 1000;
  o.navigator = age > quiet && !in.buttonHeld;
  if (in.hasSelection) {
    uint32_t sage = in.now - in.selectionChange;
    o.clearSelectionChanged = sage > 5000 && in.selectionChanged && idle;
  }
  return o;
}

// ---- Shortcut polling and Tab hiding -------------------------------------------------------
inline bool PollDispatches(bool appActive, uint32_t now, uint32_t lastCommand, bool hasDoc) {
  return appActive && static_cast<uint32_t>(now - lastCommand) >= 150 && !hasDoc;
}

inline bool WatchCallsToggle(bool appActive, bool tabDown, bool ctrlDown) {
  return appActive && tabDown && !ctrlDown;
}

inline bool ToggleTakesEffect(uint32_t now, uint32_t lastToggle) {
  return static_cast<uint32_t>(now - lastToggle) >= 300;
}

// ---- Alt from the message hook ----------------------------------------------------------------
inline bool AltReleaseInjected(uint32_t now, uint32_t lastKeyTick) {
  return static_cast<uint32_t>(now - lastKeyTick) > 400;
}

// The window's last key time moves on every key release, and on an Alt press
// while no temporary tool is active.
inline bool KeyDownSetsLastKeyTick(int key, int tempTool) { return key == 18 && tempTool == 0; }

// ---- Edge auto-scroll
// ------------------------------------------------------------------------------
struct RDelta {
  int dx = 0, dy = 0;
};

// The returned deltas are what the view is scrolled by (screen pixels): the
// negation of the edge deltas.
inline RDelta AutoScrollDelta(int x, int y, int clientW, int clientH) {
  int dx = 0, dy = 0;
  if (x <= 2) dx = -40;
  if (x >= clientW - 2) dx = 40;
  if (y <= 2) dy = -40;
  if (y >= clientH - 2) dy = 40;
  return {-dx, -dy};
}

// ---- Pen status text with no document
// ------------------------------------------------------------- label29 is the catalogue text 29;
// the numbers are formatted in the "C" locale.
inline std::string TabletStatusText(const std::string& label29, const std::string& label30,
                                    bool recognised, int pressure, int pressureMax, double sx,
                                    double sy, double altitude) {
  if (!recognised) return label30;
  char alt[64];
  std::snprintf(alt, sizeof alt, "%.3f", altitude);
  return label29 + " : " + " p " + std::to_string(pressure) + "/" + std::to_string(pressureMax) +
         " x " + std::to_string(static_cast<int>(std::trunc(sx))) + " y " +
         std::to_string(static_cast<int>(std::trunc(sy))) + " alt " + alt;
}

// ---- Tail switch
// ------------------------------------------------------------------------------------
enum class RTail { None, Restore, StartEraser, StartSelectionEraser };

inline RTail TailSwitch(int tailMode, bool active, double altitude, bool penIdle, bool quickMask) {
  if (active && altitude >= 0) return RTail::Restore;
  if (tailMode == 1 && !active && penIdle && altitude < 0)
    return quickMask ? RTail::StartSelectionEraser : RTail::StartEraser;
  return RTail::None;
}

}  // namespace gesk::ref
