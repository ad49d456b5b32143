// Plain, slow restatements of what the canvas shows under the pointer: the
// cursor kind, the two status texts and the drag-preview geometry. Written
// apart from the controller, from a flat record of the state each rule reads,
// for differential tests.
//
// Readings taken where the rules leave room (each one a choice, kept here so
// a disagreement with the controller can be judged):
//  - Cursor, "outside quick mask:" in the drawing step governs the
//    temporary-tool-10, selection-value and protect-alpha clauses: the
//    quick-mask pen paints the selection mask itself, unclipped by the
//    selection and with protect-alpha off, so an unselected or clear place is
//    no place it cannot paint. The can-paint clause ("finally") holds in quick
//    mask too, as that test has its own quick-mask rule.
//  - "with Ctrl" (move tool over the selection, curve vertex under the
//    pointer) means Ctrl is among the held keys, whatever else is held;
//    "plain / Shift / Ctrl" of the selection tools means only Shift, only
//    Ctrl, anything else plain.
//  - The right-button clause means a right-button press is held on the canvas.
//  - The hand-scroll tool is tool (6, 0), the one of kind 6 not otherwise named.
//  - Object tool: the segment, vertex and text-object hovers are read only
//    when there is a current object; "without any hover" (only Ctrl 49, only
//    Shift 48) holds with or without one. Everything after "over a vertex" up
//    to the text-object clause (transform-line, width, only Ctrl, Alt+Ctrl,
//    the four vertex sub-tools, text and image objects) belongs to the vertex
//    hover; Alt+Ctrl on a non-stroke object leaves the kind as it was.
//  - "A tool that changes the layer" is the editing-tool test (kinds 0, 1, 2,
//    3 and 5), as the hint rules name it.
//  - The last step is a priority list: the first match wins.
//  - Status texts: the hint rule for non-vector layers also holds with no
//    current layer; the rectangle-size texts truncate the difference of the
//    snapped doubles, not the difference of truncated positions. "Shift held"
//    for the measuring text and the drag line means Shift among the held keys.
//  - Drag line: both ends are truncated to view pixels before the horizontal
//    or vertical choice.
//  - Polyline with no points draws nothing after the present.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/TextHelpers.h"
#include "image/Shape.h"

namespace gesk::ref {

// ---- held keys ----

enum RKey : unsigned {
  kRShift = 1,
  kRCtrl = 2,
  kRAlt = 4,
  kRSpace = 8,
  kRZ = 16,
  kRA = 32,
  kRNonconvert = 64,
  kROther = 128,  // some other key, e.g. a letter
};

struct RKeys {
  unsigned held = 0;
  bool Only(unsigned k) const { return held == k; }
  bool Exactly(unsigned k) const { return held == k; }
  bool Has(unsigned k) const { return (held & k) != 0; }
  bool None() const { return held == 0; }
  bool OnlyShift() const { return Only(kRShift); }
  bool OnlyCtrl() const { return Only(kRCtrl); }
  bool OnlyAlt() const { return Only(kRAlt); }
  bool OnlyZ() const { return Only(kRZ); }
  bool OnlyA() const { return Only(kRA); }
  bool OnlySpace() const { return Only(kRSpace); }
  bool ShiftCtrl() const { return Exactly(kRShift | kRCtrl); }
  bool AltCtrl() const { return Exactly(kRAlt | kRCtrl); }
  bool SpaceCtrl() const { return Exactly(kRSpace | kRCtrl); }
  bool SpaceCtrlAlt() const { return Exactly(kRSpace | kRCtrl | kRAlt); }
  bool HandRotateKeys() const {
    return Only(kRNonconvert) || Exactly(kRSpace | kRShift) || Exactly(kRSpace | kRAlt);
  }
  bool NoModifierOnly() const { return !(OnlyShift() || OnlyCtrl() || ShiftCtrl()); }
};

// ---- tool record ----

struct RTool {
  int kind = 0, sub = 0;
  bool Is(int k, int s) const { return kind == k && sub == s; }
  bool Draw() const { return kind == 0; }
  bool Brush() const { return Is(0, 0); }
  bool Dot() const { return Is(0, 1); }
  bool Stamp() const { return Is(0, 2); }
  bool Eraser() const { return Is(0, 3); }
  bool Fill() const { return kind == 1; }
  bool FillRect() const { return Is(1, 0); }
  bool FillEllipse() const { return Is(1, 1); }
  bool Bucket() const { return Is(1, 5); }
  bool FillRectFrame() const { return Is(1, 7); }
  bool Gradation() const { return Is(2, 0); }
  bool Text() const { return Is(2, 2); }
  bool Object() const { return kind == 3; }
  bool Select() const { return kind == 4; }
  bool SelectRect() const { return Is(4, 0); }
  bool Move() const { return Is(5, 0); }
  bool Rotate() const { return Is(5, 1); }
  bool HandScroll() const { return Is(6, 0); }
  bool HandRotate() const { return Is(6, 1); }
  bool Spoit() const { return Is(6, 2); }
  bool ZoomIn() const { return Is(6, 3); }
  bool ZoomOut() const { return Is(6, 4); }
  bool Ruler() const { return Is(6, 5); }
  bool Measure() const { return Gradation() || Ruler() || Is(3, 5); }
  bool Editing() const { return kind == 0 || kind == 1 || kind == 2 || kind == 3 || kind == 5; }
};

// ---- shape permission and drag constraints ----

inline bool RIsShapeAllowed(bool hasLayer, int layerType, bool rotatedOrMirrored, const RTool& t) {
  if (!hasLayer) return false;
  return !(layerType == 3 && rotatedOrMirrored &&
           (t.FillRect() || t.FillEllipse() || t.FillRectFrame()));
}

template <class T>
inline void REqualiseMagnitudes(T& a, T& b) {
  T ma = a < 0 ? -a : a, mb = b < 0 ? -b : b;
  if (ma < mb)
    a = a < 0 ? -mb : mb;
  else if (mb < ma)
    b = b < 0 ? -ma : ma;
}

template <class T>
inline void RConstrainToAxis(bool shiftDown, T x0, T y0, T& x1, T& y1) {
  if (!shiftDown) return;
  T dx = x1 - x0, dy = y1 - y0;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  if (dy < dx)
    y1 = y0;
  else
    x1 = x0;
}

// ---- cursor ----

enum RHover { kRHoverNone, kRHoverSegment, kRHoverVertex, kRHoverText };
enum RCurvePanel { kRPanelNone, kRPanelStrip, kRPanelButton, kRPanelRotate };

struct RCursorState {
  bool hasLayer = true;
  int layerType = 2;  // 0 1-bit, 1 8-bit, 2 32-bit, 3 vector
  bool layerLocked = false, layerVisible = true, layerProtectAlpha = false;
  bool layerInGroup = false, layerCanMove = true, layerCanRotate = false;
  RTool tool;
  RKeys keys;
  int tempTool = 0;
  bool quickMask = false;
  int quickMaskMode = 0;
  bool penEraserEnd = false;  // tablet open and its altitude below 0
  int stampMode = 0;
  bool snapEditing = false;
  int snapMode = 0;
  bool rightButtonHeld = false;
  int selectionUnderPointer = 255;  // 0 when nothing selected there
  int layerAlphaUnderPointer = 255;
  bool canPaintLayer = true;
  bool handScrollActive = false, handRotateActive = false;
  bool pointerInCanvas = true;
  bool overSelection = false;  // the selection is set under the pointer
  bool bucketProtect = false;
  bool mergedBlackUnderPointer = false;
  int currentObjectKind = -1;  // -1 no current object
  bool canPlaceText = true;
  bool rotatedOrMirrored = false;
  RHover hover = kRHoverNone;
  bool freeTransform = false;
  int handleHitKind = 2, handleIndex = -1;
  bool curvePointNear = true;
  RCurvePanel curvePanel = kRPanelNone;
  bool curveVertexUnderPointer = false;
  bool busy = false;
};

inline bool RCanPlaceText(const RTool& tool, const RKeys& keys, bool layerLocked,
                          bool visibleTextObjectThere) {
  return tool.Text() && keys.None() && !layerLocked && !visibleTextObjectThere;
}

inline bool RKindIn(int k, std::initializer_list<int> set) {
  for (int v : set)
    if (v == k) return true;
  return false;
}

inline int RCursorKind(const RCursorState& s) {
  const RTool& t = s.tool;
  const RKeys& k = s.keys;
  // 1
  if (!s.hasLayer) return 0;
  int kind = 0;
  bool d = false;
  // 2
  if (t.Brush() || t.Dot()) {
    d = true;
    kind = s.penEraserEnd ? 10 : 1;
  }
  // 3
  if (t.Eraser()) {
    d = true;
    kind = 10;
  }
  // 4
  if (t.Stamp()) {
    d = true;
    kind = s.stampMode == 1 ? 58 : (k.OnlyAlt() ? 23 : 22);
  }
  // 5
  if (s.quickMask) {
    d = true;
    kind = s.quickMaskMode == 1 ? 10 : 1;
  }
  // 6
  if (t.Draw() || s.quickMask) {
    if (k.OnlyZ()) kind = 32;
    if (s.layerType == 3 && !s.quickMask) kind = 31;
  }
  // 7
  if (d && !s.snapEditing) {
    if (s.rightButtonHeld) kind = 10;
    if (s.snapMode != 0) kind = 29;
    if (!s.quickMask) {
      if (s.tempTool == 10) kind = s.layerType == 3 ? 21 : 32;
      if (s.selectionUnderPointer == 0) kind = 27;
      if (s.layerType == 2 && s.layerProtectAlpha && s.layerAlphaUnderPointer == 0) kind = 27;
    }
    if (!s.canPaintLayer) kind = 21;
  }
  // 8
  if (t.HandScroll() || s.handScrollActive) kind = 3;
  if (t.HandRotate() || s.handRotateActive) kind = 59;
  // 9
  if (t.Spoit())
    kind = s.pointerInCanvas ? 19 : 21;
  else if (t.Ruler())
    kind = 20;
  else if (t.ZoomOut())
    kind = 7;
  else if (t.ZoomIn())
    kind = 6;
  // 10
  if (t.Move()) {
    if (!s.layerCanMove)
      kind = 21;
    else
      kind = s.layerInGroup ? 64 : 2;
    if (s.layerType != 3 && s.overSelection) kind = k.Has(kRCtrl) ? 34 : 33;
  }
  if (t.Rotate()) kind = s.layerCanRotate ? 4 : 21;
  // 11
  if (t.Fill()) {
    if (t.Bucket()) {
      kind = 18;
      if (s.bucketProtect && !k.Has(kRCtrl) && s.mergedBlackUnderPointer) kind = 21;
    } else {
      kind = 8;
    }
    if (!RIsShapeAllowed(s.hasLayer, s.layerType, s.rotatedOrMirrored, t)) kind = 21;
  }
  // 12
  if (t.Gradation()) {
    if (s.layerType == 3)
      kind = RKindIn(s.currentObjectKind, {1, 2, 3, 4, 5, 20, 21}) ? 30 : 21;
    else
      kind = 30;
  }
  // 13
  if (t.Text()) {
    if (s.canPlaceText)
      kind = 57;
    else
      kind = s.rotatedOrMirrored ? 21 : 2;
    if (s.layerType != 3) kind = 21;
  }
  // 14
  if (!t.Stamp()) {
    if (t.Draw() && k.OnlyAlt()) kind = 19;
    if (t.Fill() && k.OnlyAlt()) kind = 19;
  }
  // 15
  if (t.Object() && s.layerType == 3) {
    kind = 46;
    const int ok = s.currentObjectKind;
    const bool closedKinds = RKindIn(ok, {1, 3, 6, 11, 12, 31});
    if (ok >= 0) {
      if (s.hover == kRHoverSegment) {
        if (closedKinds)
          kind = 21;
        else if (t.Is(3, 1) || k.OnlyShift())
          kind = 53;
        else
          kind = 46;
      }
      if (s.hover == kRHoverVertex) {
        kind = 52;
        if (t.Is(3, 2)) kind = RKindIn(ok, {2, 5, 20, 21}) ? 54 : 21;
        if (t.Is(3, 3)) kind = (ok == 20 || ok == 21) ? 52 : 21;
        if (t.Is(3, 4)) kind = ok == 20 ? 50 : 21;
        if (k.OnlyCtrl()) kind = closedKinds ? 21 : 54;
        if (k.AltCtrl() && ok == 20) kind = 50;
        if (closedKinds && t.sub >= 1 && t.sub <= 4) kind = 21;
        if (ok == 11 || ok == 12) kind = 21;
      }
      if (s.hover == kRHoverText) kind = 2;
    }
    if (s.hover == kRHoverNone) {
      if (k.OnlyCtrl()) kind = 49;
      if (k.OnlyShift()) kind = 48;
    }
    if (t.Is(3, 5)) kind = 46;
    if (s.rotatedOrMirrored) kind = 21;
  }
  // 16
  if (t.Object() && s.layerType != 3) kind = 21;
  // 17
  if (t.Select()) {
    auto pick = [&](int plain, int shift, int ctrl) {
      kind = k.OnlyShift() ? shift : (k.OnlyCtrl() ? ctrl : plain);
    };
    switch (t.sub) {
      case 0:
        pick(12, 13, 14);
        break;
      case 1:
        pick(43, 44, 45);
        break;
      case 2:
        pick(40, 41, 42);
        break;
      case 3:
        pick(37, 38, 39);
        break;
      case 4:
        pick(15, 16, 17);
        if (!s.pointerInCanvas) kind = 21;
        break;
      case 5:
        pick(24, 25, 26);
        if (!s.pointerInCanvas) kind = 21;
        break;
      default:
        break;
    }
  }
  // 18
  if (t.Select() && !s.quickMask && k.NoModifierOnly() && s.overSelection) kind = 28;
  // 19
  if (t.Editing() && (!s.layerVisible || s.layerLocked)) kind = 21;
  // 20
  if (s.freeTransform) {
    if (s.handleHitKind == 2)
      kind = 4;
    else if (s.handleHitKind == 1)
      kind = 2;
    else if (s.handleHitKind == 0) {
      if (s.handleIndex == 1 || s.handleIndex == 5)
        kind = 56;
      else if (s.handleIndex == 3 || s.handleIndex == 7)
        kind = 55;
      else
        kind = 47;
    }
  } else if (t.Is(2, 1)) {
    kind = 21;
  }
  // 21
  if (!t.Object() && k.AltCtrl()) kind = 8;
  // 22
  if (k.OnlyA()) kind = 35;
  if (!t.Stamp() && k.OnlyAlt()) kind = 19;
  // 23
  if (!s.snapEditing && s.snapMode == 6) {
    if (d && !s.curvePointNear) kind = 27;
    if (s.curvePanel == kRPanelStrip) kind = 2;
    if (s.curvePanel == kRPanelButton) kind = 0;
    if (s.curvePanel == kRPanelRotate) kind = 4;
    if (s.curveVertexUnderPointer && k.Has(kRCtrl)) kind = 52;
  }
  // 24
  if (s.busy)
    kind = 36;
  else if (k.SpaceCtrlAlt())
    kind = 7;
  else if (k.SpaceCtrl())
    kind = 6;
  else if (k.HandRotateKeys())
    kind = 59;
  else if (k.OnlySpace())
    kind = 3;
  return kind;
}

// ---- status texts (English catalogue) ----

inline std::string RInt(int v) { return IntToString(v); }
inline std::string RFix(double v, int n) { return RealToFixedString(v, n); }
inline int RTrunc(double v) { return static_cast<int>(v); }

struct RStatusState {
  bool strokeActive = false;
  double snapX = 0, snapY = 0, downSnapX = 0, downSnapY = 0;
  double canvasX = 0, canvasY = 0, downCanvasX = 0, downCanvasY = 0;
  bool hasLayer = true;
  int layerType = 2;
  bool layerLocked = false;
  RTool tool;
  RKeys keys;
  int activeObjectKind = -1;  // -1 none (vector layers)
  bool sizeDrag = false;
  int stampMode = 0;
  bool rotatedOrMirrored = false;
  double viewAngle = 0;
  bool snapEditing = false, snapMadeAsEllipse = false;
  int snapMode = 0;
  int curvePointCount = 0;
  int brushKind = 0;
  bool brushPressTrans = false;
  double brushAlpha = 1.0;
  bool brushUseBase = false;
  bool bucketProtect = false;
  bool mergedBlackUnderPointer = false;
  bool freeTransform = false;
};

struct RStatusTexts {
  std::string position, hint;
};

inline void RUpdateStatusTexts(const RStatusState& s, RStatusTexts& out) {
  if (s.strokeActive) return;
  out.position = "Position ( " + RInt(RTrunc(s.snapX)) + ", " + RInt(RTrunc(s.snapY)) + " )";
  const RTool& t = s.tool;
  const RKeys& k = s.keys;
  std::string h;
  // 1
  if (t.Select() && !t.Is(4, 6) && !t.Is(4, 7)) h = "+Shift is Add、+Ctrl is Delete";
  // 2, 3
  if (s.hasLayer && s.layerType == 3) {
    if (s.activeObjectKind >= 0) {
      const int ok = s.activeObjectKind;
      const bool path = RKindIn(ok, {2, 5, 20, 21});
      if (t.Is(3, 0) && path)
        h = "+Shift is Add, +Ctrl is Remove, Ctrl+Alt+Drag is ControlStrokeWidth";
      if (path && t.Is(3, 1)) h = "Click between vertices";
      if (path && t.Is(3, 2)) h = "Click vertex";
      if (t.Is(3, 3) && (ok == 20 || ok == 21)) h = "Drag to Transform Line";
      if (t.Is(3, 4) && ok == 20) h = "left/right drag on vertex";
      if (t.Is(3, 5)) h = "Divide by Drag, No Margin by +Ctrl, Vertical/Horizontal by +Shift";
      if (t.Move()) h = "[Shift] Limit Direction";
    }
  } else {
    if (t.Text()) h = "Text can add to Vector Layer";
    if (s.sizeDrag)
      h = "No drag release to reset brush size";
    else if (t.Move())
      h = "+Shift to Limit Direction. In selection, Move Part, +Ctrl to Copy";
    else if (t.Brush())
      h = "[Shift + Click] StraightLine [Ctrl＋Alt＋Drag] BrushSize";
    else if (t.Stamp() && s.stampMode == 0)
      h = "[Alt + Click] Pick reference";
  }
  // 4
  if (k.SpaceCtrl()) h = std::string("Click to ZoomIn, ") + "Drag to ZoomIn/Out";
  if (k.SpaceCtrlAlt()) h = std::string("Click to ZoomOut, ") + "Drag to ZoomIn/Out";
  // 5
  if (t.Object() && s.rotatedOrMirrored) h = "Disabled at Rotate/Mirror View";
  // 6
  if (s.hasLayer && s.layerLocked && t.Editing()) h = "Layer is Locked";
  // 7
  if (s.snapEditing && s.snapMode == 4) h = "[Ctrl + 4 points click] Make vanishing point";
  // 8
  if (!s.snapEditing && !s.snapMadeAsEllipse && s.snapMode == 6)
    h = "[Ctrl + Drag] Move Snap Vertex";
  // 9
  if (s.snapEditing && s.snapMode == 6)
    h = s.curvePointCount == 0 ? "[Ctrl + Drag] Make Ellipse Snap" : "";
  // 10
  if (s.snapEditing && s.snapMode == 1) h = "[Ctrl] 15 deg rotation";
  // 11
  if (t.Brush() && s.brushKind == 4)
    h = (!s.brushPressTrans && s.brushAlpha == 1.0)
            ? "[EdgeBrush] Press Ctrl to Keep Edge"
            : "[EdgeBrush] Using opaque brush, you can keep edge";
  // 12
  if (t.Bucket() && s.bucketProtect && s.mergedBlackUnderPointer)
    h = "[Protect] Bucket black part is protected (Temporary Disable by Ctrl-Key)";
  // 13
  if (t.Gradation() || t.Ruler()) h = "Vertical/Horizontal Operation by +Shift";
  // 14
  if (t.Brush() && s.brushKind == 14 && s.brushUseBase) h = "[Ctrl + Click] Set BasePoint";
  // 15
  if (s.viewAngle != 0) h = "[RotateView] DoubleClick on rotation operation to end RotateView";
  // 16
  if (s.freeTransform) h = "";
  out.hint = h;
}

// Layer names with a pixel under the pointer, top first (none off the canvas).
inline std::string RLayerPickText(const std::vector<std::string>& namesTopFirst) {
  if (namesTopFirst.empty()) return "Click Pixel to Select Layer [ ]";
  std::string s = "Click Pixel to Select Layer ";
  for (size_t i = 0; i < namesTopFirst.size(); ++i)
    s += "[" + std::string(i == 0 ? " * " : "") + namesTopFirst[i] + "] ";
  return s;
}

inline std::string RShapeSizeText(double downSnapX, double downSnapY, double snapX, double snapY,
                                  bool keepAspect, bool fromCentre) {
  double dx = snapX - downSnapX, dy = snapY - downSnapY;
  if (keepAspect || fromCentre) {
    if (keepAspect) REqualiseMagnitudes(dx, dy);
    if (fromCentre) {
      dx *= 2;
      dy *= 2;
    }
    return "Size ( " + RInt(RTrunc(std::fabs(dx))) + ", " + RInt(RTrunc(std::fabs(dy))) + " )";
  }
  return "Range ( " + RInt(RTrunc(downSnapX)) + ", " + RInt(RTrunc(downSnapY)) + " ) - ( " +
         RInt(RTrunc(snapX)) + ", " + RInt(RTrunc(snapY)) + " )" + "  " + "Size ( " +
         RInt(RTrunc(std::fabs(dx))) + ", " + RInt(RTrunc(std::fabs(dy))) + " )";
}

inline std::string RMeasureText(double downSnapX, double downSnapY, double snapX, double snapY,
                                bool shiftDown, double dpi) {
  int x0 = RTrunc(downSnapX), y0 = RTrunc(downSnapY), x1 = RTrunc(snapX), y1 = RTrunc(snapY);
  RConstrainToAxis(shiftDown, x0, y0, x1, y1);
  const double ddx = x0 - x1, ddy = y0 - y1;
  const double l = std::sqrt(ddx * ddx + ddy * ddy);
  const int dist = RTrunc(l);
  const double cm = std::trunc(l * 2.54 / dpi * 100) * 0.01;
  double a;
  if (x1 == x0)
    a = y0 < y1 ? M_PI / 2 : (y1 < y0 ? -M_PI / 2 : 0.0);
  else
    a = std::atan2(double(y1 - y0), double(x1 - x0));
  a = -a;
  if (a < 0) a += 2 * M_PI;
  const double deg = a / (2 * M_PI) * 360;
  return "Distance ( " + RInt(dist) + " pixel / " + RFix(cm, 2) + " cm )" + "  " + "Angle ( " +
         RFix(deg, 2) + " " + "deg" + " )" + " " + "Range" + " " + "( " + RInt(x0) + ", " +
         RInt(y0) + " ) - ( " + RInt(x1) + ", " + RInt(y1) + " )";
}

// layerType 0..3; pixel is 0xAARRGGBB for 32-bit, the value for 8-bit, the
// bit for 1-bit (0 off the layer).
inline std::string RColorText(uint32_t merged, int layerType, uint32_t pixel) {
  auto ch = [](uint32_t c, int sh) { return RInt(int((c >> sh) & 0xFF)); };
  std::string s =
      "Combined RGB ( " + ch(merged, 16) + ", " + ch(merged, 8) + ", " + ch(merged, 0) + " )   ";
  if (layerType == 2)
    s += "32bpp Layer RGB/A ( " + ch(pixel, 16) + ", " + ch(pixel, 8) + ", " + ch(pixel, 0) +
         " / " + ch(pixel, 24) + " )";
  else if (layerType == 1)
    s += "8bpp Layer Color ( " + RInt(int(pixel)) + " / " + RInt(int(pixel) * 100 / 255) + "% )";
  else if (layerType == 0)
    s += std::string("1bpp Layer Color ( ") + (pixel ? "1" : "0") + " )";
  return s;
}

struct RMoveState {
  bool selectionMove = false;
  double canvasX = 0, canvasY = 0, downCanvasX = 0, downCanvasY = 0;
  bool freeTransform = false;
  double transformOffsetX = 0, transformOffsetY = 0;
  bool layerMoveDrag = false, textMove = false;
  double layerMoveX = 0, layerMoveY = 0;  // as the layer reports them (Shift lock included)
  bool rasterLayer = true, pixelMoveDrag = false;
  double pixelMoveX = 0, pixelMoveY = 0;
};

// Returns false when no rule applied (the text stays as it was).
inline bool RMoveText(const RMoveState& s, std::string& out) {
  auto rnd = [](double v) { return int(std::floor(v + 0.5)); };
  bool any = false;
  int a = 0, b = 0;
  if (s.selectionMove) {
    a = rnd(s.canvasX - s.downCanvasX);
    b = rnd(s.canvasY - s.downCanvasY);
    any = true;
  }
  if (s.freeTransform) {
    a = rnd(s.transformOffsetX);
    b = rnd(s.transformOffsetY);
    any = true;
  }
  if (s.layerMoveDrag || s.textMove) {
    a = rnd(s.layerMoveX);
    b = rnd(s.layerMoveY);
    any = true;
  }
  if (s.rasterLayer && s.pixelMoveDrag) {
    a = rnd(s.pixelMoveX);
    b = rnd(s.pixelMoveY);
    any = true;
  }
  if (any) out = "Moving Offset ( " + RInt(a) + ", " + RInt(b) + " )";
  return any;
}

// ---- preview geometry ----

struct RPt {
  int x = 0, y = 0;
  bool operator==(const RPt&) const = default;
};

struct RDraw {
  enum Kind { Present, Line, Rect, Ellipse, Polyline } kind = Present;
  std::vector<RPt> pts;        // line: 2 ends; rect/ellipse: origin and size
  std::vector<Vector2d> poly;  // polyline points, unrounded
  bool operator==(const RDraw&) const = default;
};

using RToView = std::function<void(double cx, double cy, double& vx, double& vy)>;

inline RPt RViewPt(const RToView& toView, double cx, double cy) {
  double vx, vy;
  toView(cx, cy, vx, vy);
  return {RTrunc(vx), RTrunc(vy)};
}

struct RPreviewState {
  RToView toView;
  RTool tool;
  RKeys keys;
  bool hasLayer = true;
  int layerType = 2;
  bool rotatedOrMirrored = false;
  bool selectionMove = false;
  bool snapEditing = false;
  double lastStrokeX = 0, lastStrokeY = 0;
  double canvasX = 0, canvasY = 0, downCanvasX = 0, downCanvasY = 0;
  double snapX = 0, snapY = 0, downSnapX = 0, downSnapY = 0;
  double snapMouseX = 0, snapMouseY = 0;
  bool fillKeepAspect = false, fillFromCentre = false, fillRound = false;
  double fillCornerRate = 1.0;
  bool selKeepAspect = false, selFromCentre = false, selRound = false;
  double selCornerRate = 1.0;
  std::vector<std::pair<double, double>> points;  // canvas
};

inline std::vector<RDraw> RPreviewStraightLine(const RPreviewState& s) {
  std::vector<RDraw> d{{RDraw::Present, {}, {}}};
  if (!s.snapEditing)
    d.push_back(
        {RDraw::Line,
         {RViewPt(s.toView, s.lastStrokeX, s.lastStrokeY), RViewPt(s.toView, s.canvasX, s.canvasY)},
         {}});
  return d;
}

inline void RShapeOptions(const RPreviewState& s, bool& keep, bool& centre) {
  keep = s.tool.Fill() ? s.fillKeepAspect : (s.tool.Select() ? s.selKeepAspect : false);
  centre = s.tool.Fill() ? s.fillFromCentre : (s.tool.Select() ? s.selFromCentre : false);
}

inline void RShapeBox(const RPreviewState& s, bool objectCorners, RPt& p0, RPt& v) {
  RPt p1;
  if (objectCorners) {
    p0 = RViewPt(s.toView, s.downCanvasX, s.downCanvasY);
    p1 = RViewPt(s.toView, s.canvasX, s.canvasY);
  } else {
    p0 = RViewPt(s.toView, RTrunc(s.downSnapX), RTrunc(s.downSnapY));
    p1 = RViewPt(s.toView, RTrunc(s.snapX), RTrunc(s.snapY));
  }
  v = {p1.x - p0.x, p1.y - p0.y};
  bool keep, centre;
  RShapeOptions(s, keep, centre);
  if (keep) REqualiseMagnitudes(v.x, v.y);
  if (centre) {
    p0 = {p0.x - v.x, p0.y - v.y};
    v = {2 * v.x, 2 * v.y};
  }
}

inline std::vector<RDraw> RPreviewRect(const RPreviewState& s) {
  if (!RIsShapeAllowed(s.hasLayer, s.layerType, s.rotatedOrMirrored, s.tool)) return {};
  std::vector<RDraw> d{{RDraw::Present, {}, {}}};
  if (s.selectionMove) return d;
  RPt p0, v;
  RShapeBox(s, s.tool.Object(), p0, v);
  const bool round = (s.tool.FillRect() && s.fillRound) || (s.tool.SelectRect() && s.selRound);
  if (round) {
    const double rate = s.tool.FillRect() && s.fillRound
                            ? s.fillCornerRate
                            : (s.tool.SelectRect() && s.selRound ? s.selCornerRate : 1.0);
    CShape shape;
    shape.SetRoundRect(p0.x + v.x / 2.0, p0.y + v.y / 2.0, std::abs(v.x), std::abs(v.y), 0, rate);
    d.push_back({RDraw::Polyline, {}, shape.GetPoints()});
  } else {
    d.push_back({RDraw::Rect, {p0, v}, {}});
  }
  return d;
}

inline std::vector<RDraw> RPreviewEllipse(const RPreviewState& s) {
  if (!RIsShapeAllowed(s.hasLayer, s.layerType, s.rotatedOrMirrored, s.tool)) return {};
  std::vector<RDraw> d{{RDraw::Present, {}, {}}};
  if (s.selectionMove) return d;
  RPt p0, v;
  RShapeBox(s, false, p0, v);
  d.push_back({RDraw::Ellipse, {p0, v}, {}});
  return d;
}

inline std::vector<RDraw> RPreviewPolyline(const RPreviewState& s) {
  std::vector<RDraw> d{{RDraw::Present, {}, {}}};
  if (s.selectionMove || s.points.empty()) return d;
  for (size_t i = 1; i < s.points.size(); ++i)
    d.push_back({RDraw::Line,
                 {RViewPt(s.toView, s.points[i - 1].first, s.points[i - 1].second),
                  RViewPt(s.toView, s.points[i].first, s.points[i].second)},
                 {}});
  d.push_back({RDraw::Line,
               {RViewPt(s.toView, s.points.back().first, s.points.back().second),
                {RTrunc(s.snapMouseX), RTrunc(s.snapMouseY)}},
               {}});
  return d;
}

inline std::vector<RDraw> RPreviewDragLine(const RPreviewState& s) {
  std::vector<RDraw> d{{RDraw::Present, {}, {}}};
  RPt p0 = RViewPt(s.toView, s.downSnapX, s.downSnapY);
  RPt p1{RTrunc(s.snapMouseX), RTrunc(s.snapMouseY)};
  if (s.keys.Has(kRShift) && s.tool.Measure()) {
    if (std::abs(p0.x - p1.x) > std::abs(p0.y - p1.y))
      p1.y = p0.y;
    else
      p1.x = p0.x;
  }
  d.push_back({RDraw::Line, {p0, p1}, {}});
  return d;
}

}  // namespace gesk::ref
