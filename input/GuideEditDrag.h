#pragma once

// Snap guides placed and edited on the canvas. While a guide is being placed
// a press adds a curve point or a vanishing point, and moves turn the
// parallel guide or carry the radial or concentric guide's centre; a curve
// guide's panel takes presses on its buttons, and its drags move, turn and
// scale the curve or one of its vertices. What the edit has reached lives
// with the guides themselves; the drag keeps only what its release found.
// So the drag is never "active" of its own: the controller asks
// TakesPanelPress and TakesMove, and Move only passes on to TakesMove.

#include "input/InputDrag.h"

namespace gesk {

class CGuideEditDrag : public CInputDrag {
 public:
  // A move a guide takes ends there.
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  // Over the curve guide: its handles, its panel's buttons, and off the
  // curve for the painting tools.
  int32_t Cursor(const CMangaEvent& ev) const override;
  // What a guide being placed or the curve guide takes next.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;

  // The press while a guide is being placed (no key, or only Ctrl, held).
  TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                      int32_t y) override;
  // A press on the curve guide's panel: true when the panel took it (the
  // press stops there, with flags).
  bool TakesPanelPress(CMangaEvent& ev, TRefreshFlags& flags);
  // A move of (dx, dy) view pixels: true when a guide took it (the move
  // stops there).
  bool TakesMove(CMangaEvent& ev, CWindowSurface* wnd, double dx, double dy);
  TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                     double dy) override;
  TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                        int32_t y) override;
  // Whether the last release ended a drag of a curve vertex.
  bool VertexDragEnded() const { return vertexDragEnded_; }
  // The ellipse guide inscribed in the drag from the press to the pointer;
  // with checkSize, false (the curve left as it was) for a drag of 9 square
  // pixels or less.
  bool BuildEllipseGuide(const CMangaEvent& ev, bool checkSize) const;
  // The curve guide's vertex under the pointer with Ctrl held, else -1.
  int FindCurveHandleUnderPointer(const CMangaEvent& ev) const;
  // The point of the curve's path nearest the pointer within 100 view
  // pixels (its distance out), else -1.
  int FindNearestCurvePoint(const CMangaEvent& ev, double& distance) const;
  // Ends a curve being placed (three points at least; else the edit is
  // dropped).
  TRefreshFlags DoubleClick(CMangaEvent& ev, CWindowSurface* wnd);
  void OnDoubleClick(CMangaEvent& ev, TInputEvent& e) override {
    e.flags |= DoubleClick(ev, e.wnd);
  }
  // A radial guide being placed is drawn again after every key; letting go
  // of a key ends the curve guide's Ctrl edit; Escape drops a guide being
  // placed, the curve going back to the one kept.
  void OnKeyDown(CMangaEvent& ev, TKeyEvent& e) override;
  void OnKeyUp(CMangaEvent& ev, TKeyEvent& e) override;
  void OnEscape(CMangaEvent& ev, TKeyEvent& e) override;

 private:
  // TakesMove's two halves: a guide being placed follows the pointer; a
  // placed curve guide is moved, turned or scaled by its panel's drags.
  bool TakesPlacingMove(CMangaEvent& ev, CWindowSurface* wnd) const;
  bool TakesCurveDrag(CMangaEvent& ev, CWindowSurface* wnd, double dx, double dy) const;

  bool vertexDragEnded_ = false;
};

}  // namespace gesk
