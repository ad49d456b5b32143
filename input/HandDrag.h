#pragma once

// The hand: dragging scrolls the view (the hand tool, or Space held) or turns
// it about its middle (the rotating hand tool, or Space+Shift or Nonconvert
// held). A double click with the turning hand sets the view upright, and the
// turn then rests for a moment, so that the click's own moves do not turn it
// again.

#include <cstdint>

#include "input/InputDrag.h"

namespace gesk {

class CHandDrag : public CInputDrag {
 public:
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;

  // Always false: whether the hand scrolls or turns depends on the
  // controller's tool, keys and button, so the controller asks IsScrolling
  // and IsRotating instead.
  bool IsActive() const override { return false; }
  bool IsScrolling(const CMangaEvent& ev) const;
  bool IsRotating(const CMangaEvent& ev) const;
  // The keys chose the temporary hand tools.
  bool IsScrollKeyHeld() const { return scrollKeys_; }
  bool IsRotateKeyHeld() const { return rotateKeys_; }
  // The temporary tool changes from one to another; a hand drag it ends
  // shows the full view again.
  void ChangeTemporaryTool(CMangaEvent& ev, CWindowSurface* wnd, int32_t from, int32_t to);

  // A quick render from the scroll cache as the drag starts.
  TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                      int32_t y) override;
  // The scroll by the pointer's change.
  TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                     double dy) override;
  // The turn by the angle between the previous pointer position (prevX,
  // prevY) and (x, y) about the view's middle.
  void Turn(CMangaEvent& ev, CWindowSurface* wnd, int32_t prevX, int32_t prevY, int32_t x,
            int32_t y);
  TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                        int32_t y) override;
  TRefreshFlags DoubleClick(CMangaEvent& ev, CWindowSurface* wnd);
  void OnDoubleClick(CMangaEvent& ev, TInputEvent& e) override {
    e.flags |= DoubleClick(ev, e.wnd);
  }
  int32_t Cursor(const CMangaEvent& ev) const override;
  // A turned view's way back upright.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
  void Cancel() override {
    scrollKeys_ = false;
    rotateKeys_ = false;
    toolDrag_ = false;
  }

 private:
  bool scrollKeys_ = false, rotateKeys_ = false;
  // The press scrolled or turned with the hand tools: the release ends that
  // drag also when a shortcut chose another tool meanwhile.
  bool toolDrag_ = false;
  // When a double click last set the view upright.
  uint32_t uprightTick_ = 0;
};

}  // namespace gesk
