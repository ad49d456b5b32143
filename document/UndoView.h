#pragma once

// What undo and redo ask of the document window around them: its canvas
// view re-renders vector layers, repaints a canvas rect or the whole window
// and centres the canvas, and the program shows its progress window while a
// whole-canvas turn runs. The window-bound view implements it; tests pass a
// fake, and a null view leaves the screen alone.

#include <cstdint>

#include "base/Progress.h"
#include "document/VectorLayerView.h"

namespace gesk {

class CUndoView : public CVectorLayerView {
 public:
  // The whole view into its window.
  virtual void Redraw() = 0;
  // A canvas rect (offsets applied) into the window.
  virtual void Render(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  // Scrolls so that the canvas centre lies in the middle of the view.
  virtual void CenterCanvas() = 0;
  // The progress window, without a Cancel button, and its listener.
  virtual void BeginProgress() {}
  virtual TProgressCallback GetProgressCallback() { return nullptr; }
  virtual void EndProgress() {}
};

}  // namespace gesk
