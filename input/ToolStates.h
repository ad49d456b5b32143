#pragma once

// The tools' own parts in the canvas controller's press, move and release:
// the clicks, rubber bands and commits of the tools that keep no drag of
// their own, each with only the fields it needs.

#include <cstdint>
#include <string>
#include <vector>

#include "image/Vector2.h"
#include "input/InputDrag.h"

namespace gesk {

// The brush outline under the pointer, drawn on every move before any drag
// moves.
class CBrushOutlineState : public CInputState {
 public:
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
};

// A script brush that paints from a base point: Ctrl with a press puts the
// point under the pointer, and while Ctrl alone is held a crosshair through
// the pointer shows where it would go.
class CScriptBaseState : public CInputState {
 public:
  // The current brush is such a script brush.
  static bool Applies(const CMangaEvent& ev);
  // Before the press reaches the states.
  void Press(CMangaEvent& ev, CWindowSurface* wnd);
  // A move while the crosshair shows only moves it: true then.
  bool TakesMove(CMangaEvent& ev, CWindowSurface* wnd);
  // After a key goes down (the held keys updated), and before one goes up.
  void KeyDown(CMangaEvent& ev, CWindowSurface* wnd);
  void KeyUp(CMangaEvent& ev, CWindowSurface* wnd);
  // The base point's key with the brush tool.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
  // The full-view crosshair through the pointer, drawn on the back image.
  void DrawCrosshair(const CMangaEvent& ev, CWindowSurface* wnd) const;

 private:
  bool shown_ = false;
};

// The stamp tool's source point (picked with the source key held) and the
// first press after it, which fixes the copy offset.
class CStampSourceState : public CInputState {
 public:
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  // The stamp tool asks for its tool panel on every move.
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  // The source key, while the stamp copies.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
  bool IsSet() const { return set_; }
  int32_t SourceX() const { return sourceX_; }
  int32_t SourceY() const { return sourceY_; }
  bool IsOffsetPending() const { return offsetPending_; }
  int32_t StartX() const { return startX_; }
  int32_t StartY() const { return startY_; }
  void Forget() { set_ = false; }

 private:
  bool set_ = false;
  int32_t sourceX_ = 0, sourceY_ = 0;
  int32_t startX_ = 0, startY_ = 0;
  bool offsetPending_ = false;
};

// A held key picks the top layer under the press.
class CLayerPickState : public CInputState {
 public:
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  // The keys that pick what lies under the pointer: a layer, or (with any
  // tool but the stamp) a colour.
  int32_t Cursor(const CMangaEvent& ev) const override;
  // The layers under the pointer, the top one marked.
  static std::string StatusText(const CMangaEvent& ev);
};

// The straight-line key: the press draws the line from the last stroke's
// end, the moves preview it.
class CStraightLineState : public CInputState {
 public:
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  // The line from the last stroke's end to the pointer, unless a guide is
  // being placed.
  void Preview(const CMangaEvent& ev, CWindowSurface* wnd) const;
  // The key held on a raster layer shows the line at once.
  void OnKeyDown(CMangaEvent& ev, TKeyEvent& e) override;
};

// The line tool: a line previewed from the press while dragged, drawn with
// the brush at the release.
class CLineToolState : public CInputState {
 public:
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;
  // The line from the press to the pointer, as the measuring tools and
  // the frame divide show it too (with Shift, theirs is made horizontal or
  // vertical).
  void Preview(const CMangaEvent& ev, CWindowSurface* wnd) const;
};

// The eyedropper tool and key: the press takes the merged colour, the moves
// show the colours under the pointer.
class CEyedropperState : public CInputState {
 public:
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  // The eyedropper tool's (the key's is the layer pick's neighbour).
  int32_t Cursor(const CMangaEvent& ev) const override;
  // The merged colour under the pointer and the current layer's pixel there.
  static std::string StatusText(const CMangaEvent& ev);
};

// The polygon, line, frame and polygon-selection tools' points, one per
// left press (a right press takes the last back), and the lasso's, one per
// move; the lasso's release selects them.
class CPolylineState : public CInputState {
 public:
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;
  // The polygon tools' points applied; the lasso's dropped with the
  // selection.
  void OnDoubleClick(CMangaEvent& ev, TInputEvent& e) override;
  // The points joined, and the last one to the pointer; nothing over the
  // selection's move.
  void Preview(const CMangaEvent& ev, CWindowSurface* wnd) const;
  // Escape drops the points.
  void OnEscape(CMangaEvent& /*ev*/, TKeyEvent& /*e*/) override { Clear(); }
  std::vector<CVector2<double>>& Points() { return points_; }
  const std::vector<CVector2<double>>& Points() const { return points_; }
  const std::vector<CVector2<double>>& PointsAtRelease() const { return pointsAtRelease_; }
  void Clear() {
    points_.clear();
    pointsAtRelease_.clear();
  }

 private:
  std::vector<CVector2<double>> points_;
  std::vector<CVector2<double>> pointsAtRelease_;
};

// The tools that act at the press: the bucket, the magic wand and the
// colour range.
class CClickToolState : public CInputState {
 public:
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  // The bucket's over protected black.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
};

// The rectangle, ellipse and frame-divide tools (fills, selections and the
// object tool's box): rubber bands while dragged, the shape at the release.
class CShapeToolState : public CInputState {
 public:
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;
  // What the release finishes, by tool, each under the wait cursor: the
  // rectangle filled, framed or selected; the objects in the path tool's
  // box selected; the frame divided along the drag; the ellipse filled or
  // selected.
  void FinishBox(CMangaEvent& ev, TInputEvent& e) const;
  void SelectObjectsInBox(CMangaEvent& ev, TInputEvent& e) const;
  void DivideFrame(CMangaEvent& ev, TInputEvent& e) const;
  void FinishEllipse(CMangaEvent& ev, TInputEvent& e) const;
  // The frame-divide line being dragged is drawn again over the view after
  // a key.
  void OnKeyDown(CMangaEvent& ev, TKeyEvent& e) override;
  void AfterKeyUp(CMangaEvent& ev, TKeyEvent& e) override { OnKeyDown(ev, e); }
  // Every fill tool's, the bucket's among them.
  int32_t Cursor(const CMangaEvent& ev) const override;
  // The box of a rectangle or ellipse drag: origin, signed size and the
  // view-oriented size (canvas pixels).
  static void Geometry(const CMangaEvent& ev, bool selection, double& x0, double& y0, double& w,
                       double& h, double& sw, double& sh);
  // The drag's range and size, or only the size when the tool keeps the
  // aspect or draws from the centre.
  static std::string StatusText(const CMangaEvent& ev);
  // The box's rubber band (nothing over the selection's move), when the
  // shape is allowed.
  void PreviewRect(const CMangaEvent& ev, CWindowSurface* wnd) const;
  void PreviewEllipse(const CMangaEvent& ev, CWindowSurface* wnd) const;
};

// The gradation and the ruler: a measured line while dragged; the
// gradation drawn at the release.
class CMeasureToolState : public CInputState {
 public:
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;
  // The measured line being dragged is drawn again over the view after a
  // key.
  void OnKeyDown(CMangaEvent& ev, TKeyEvent& e) override;
  void AfterKeyUp(CMangaEvent& ev, TKeyEvent& e) override { OnKeyDown(ev, e); }
  int32_t Cursor(const CMangaEvent& ev) const override;
  // Their keys.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
  // The measured line: its length in pixels and centimetres, its angle and
  // its ends.
  static std::string StatusText(const CMangaEvent& ev);
};

// The tools that edit the current layer refuse a hidden or locked one, and
// the first material tool acts only on the transform box.
class CLayerToolState : public CInputState {
 public:
  int32_t Cursor(const CMangaEvent& ev) const override;
  // The object tool on a turned view, and a locked layer.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
};

}  // namespace gesk
