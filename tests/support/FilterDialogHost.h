#pragma once

// The active document window as the filter dialogs reach it (their host and
// its input controller): a page in a view that presents to a fake window,
// with its history and tool options, and the panel refreshes asked for.

#include <cstdint>
#include <vector>

#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "ops/EditHost.h"
#include "support/ViewDocument.h"
#include "ui/dialogs/FilterHost.h"
#include "view/FakeWindowSurface.h"

namespace gesk {

class CFilterDialogHost : public IFilterHost, public CEditHost {
 public:
  // A w x h page of one layer of the kind; kLayerVector puts a vector layer
  // over a 32-bit one.
  CFilterDialogHost(int w, int h, int kind)
      : doc(w, h, w, h, kind == kLayerVector ? kLayer32 : kind), window(w, h) {
    if (kind == kLayerVector) {
      int32_t index = -1;
      doc.engine.InsertVectorLayer(index);
    }
  }
  CMangaView* FilterView() override { return &doc.view; }
  CEditHost* FilterController() override { return this; }
  IWindow* FilterWindow() override { return nullptr; }
  void RedrawFilterView() override { doc.view.Redraw(&window); }
  void RefreshPanels(uint32_t flags) override { refreshed.push_back(flags); }

  CMangaEngine* EditDocument() override { return &doc.engine; }
  CMangaUndo* EditUndo() override { return &undo; }
  CMangaControl* EditControl() override { return &control; }
  double EditViewAngle() override { return 0; }
  CMangaBrush* EditBrush() override { return nullptr; }
  TToolState* EditToolState() override { return nullptr; }
  bool SetupBrushForTool(double, double) override { return false; }
  void RedrawEditView(IWindow*) override {}
  void UpdateVectorLayers(int32_t) override {}

  CMangaLayer& Layer() { return *doc.engine.GetCurrentLayer(); }
  // What the fake window shows, row by row.
  std::vector<uint32_t> Screen() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < window.ClientSize().height; ++y)
      for (int x = 0; x < window.ClientSize().width; ++x) out.push_back(window.PixelAt(x, y));
    return out;
  }

  TViewDocument doc;
  CMangaUndo undo;
  CMangaControl control;
  CFakeWindowSurface window;
  std::vector<uint32_t> refreshed;
};

// A busy picture: every pixel differs from its neighbours, with a
// transparent hole at 32 bits.
inline void PaintBusyPicture(CMangaLayer& layer) {
  for (int y = 0; y < layer.GetHeight(); ++y)
    for (int x = 0; x < layer.GetWidth(); ++x) {
      const uint32_t v = uint32_t(x * 7 + y * 13 + (x * y) % 29);
      if (layer.GetType() == kLayer32)
        layer.GetTile32().SetPixel(x, y,
                                   x > 40 && x < 60 ? 0 : 0xFF000000 | (v * 0x010305u & 0xFFFFFF));
      else if (layer.GetType() == kLayer8)
        layer.GetTile8().SetPixel(x, y, uint8_t(v));
      else if (layer.GetType() == kLayer1)
        layer.GetTile1().SetPixel(x, y, v & 1);
    }
}

}  // namespace gesk
