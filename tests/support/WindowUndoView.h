#pragma once

// What undo and redo ask of the document window, for view tests: as the
// program's window, a changed rect rendered alone (a partial render).

#include "document/UndoView.h"
#include "image/WindowSurface.h"
#include "view/MangaView.h"

namespace gesk {

class CWindowUndoView : public CUndoView {
 public:
  CWindowUndoView(CMangaView& view, CWindowSurface& window) : view_(view), window_(window) {}
  void Redraw() override { view_.Redraw(&window_); }
  void Render(int32_t x, int32_t y, int32_t w, int32_t h) override {
    view_.Render(&window_, x, y, w, h, TPaintFlags());
  }
  void CenterCanvas() override { view_.CenterCanvas(); }
  void UpdateVectorLayers(int32_t index) override { view_.UpdateVectorLayers(true, false, index); }

 private:
  CMangaView& view_;
  CWindowSurface& window_;
};

}  // namespace gesk
