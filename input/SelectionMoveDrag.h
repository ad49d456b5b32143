#pragma once

// Moving the selection: a press of a selection tool on selected pixels, with
// no key held, drags the selection's outline; the release moves the
// selection by the pointer's canvas offset from the press, rounded to whole
// pixels.

#include "input/InputDrag.h"

namespace gesk {

class CSelectionMoveDrag : public CInputDrag {
 public:
  // Started by a selection tool's plain left press on the selection.
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;
  // The selection tools', and over the selection the move's.
  int32_t Cursor(const CMangaEvent& ev) const override;
  // The selection tools' keys; the drag's offset.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
  void MoveStatus(const CMangaEvent& ev, std::string& text) const override;

  TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                      int32_t y) override;
  // The magic wand, colour range and polygon selection tools' outline
  // shown at the offset, while the press's button may select (the other
  // selection tools show it with their rubber bands).
  TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                     double dy) override;
  // Ends the drag, whatever the tool is by then; the selection moves while
  // the press's button may select.
  TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                        int32_t y) override;
  // The pointer's canvas offset from the press; 0 when no drag runs.
  double DeltaX(const CMangaEvent& ev) const;
  double DeltaY(const CMangaEvent& ev) const;
  void SetActiveForTest(bool active) { active_ = active; }
};

}  // namespace gesk
