#pragma once

// What undo and redo ask of the document window, for view tests: as the
// program's window, the whole view for a changed rect too.

#include "document/UndoView.h"
#include "image/WindowSurface.h"
#include "view/MangaView.h"

namespace gesk {

class CWindowUndoView : public CUndoView {
 public:
  CWindowUndoView(CMangaView& view, CWindowSurface& window) : view_(view), window_(window) {}
  void Redraw() override { view_.Redraw(&window_); }
  void Render(int32_t, int32_t, int32_t, int32_t) override { view_.Redraw(&window_); }
  void CenterCanvas() override { view_.CenterCanvas(); }
  void UpdateVectorLayers(int32_t index) override { view_.UpdateVectorLayers(true, false, index); }

 private:
  CMangaView& view_;
  CWindowSurface& window_;
};

}  // namespace gesk
