#pragma once

// What undo and redo ask of the document window, for view tests: as the
// program's window, a changed rect rendered alone (a partial render).

#include <cstdint>

#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "document/UndoView.h"
#include "image/NRect.h"
#include "image/TileBlit.h"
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

// A stroke on the first layer as the brush makes one: `count` square dabs
// of side `size` from (x, y) on by (dx, dy), each rendered alone into the
// window, then recorded in the history from the before-edit copy, noted as
// the layer's change and the view redrawn. The stroke's rect.
inline NRECT PaintRecordedStroke(CMangaEngine& doc, CMangaUndo& undo, CMangaView& view,
                                 CWindowSurface& window, int x, int y, int dx, int dy, int size,
                                 int count, uint32_t colour) {
  doc.SetCurrentLayer(0);
  CMangaLayer& layer = *doc.GetLayer(0);
  NRECT stroke;
  for (int dab = 0; dab < count; ++dab) {
    const NRECT r(x + dab * dx, y + dab * dy, size, size);
    FillRect(layer.GetTile32(), r.x, r.y, r.width, r.height, colour);
    layer.RefreshMipmapsRect(r.x, r.y, r.width, r.height);
    view.Render(&window, r.x, r.y, r.width, r.height, TPaintFlags());
    stroke.Union(r);
  }
  undo.PushRect32(doc.GetBeforeEditImage32(), stroke, 0, "Brush");
  doc.OnLayerRectChanged(&layer, stroke.x, stroke.y, stroke.width, stroke.height);
  view.Redraw(&window);
  return stroke;
}

}  // namespace gesk
