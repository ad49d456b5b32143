/*
 * Stands in for the application when a filter dialog is tested, serving as both the filter host
 * and the edit host it hands out. Edits go to the document, undo and control objects held here.
 * RedrawFilterView presents the view to the fake window, whose pixels Screen reads back, so a
 * redraw must come before Screen shows a change. Panel refreshes are only recorded.
 */
#pragma once

// The active document window as the filter dialogs reach it, for their
// tests: a page in a view that presents to a fake window, with its history
// and tool options.

#include <cstdint>
#include <vector>

#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "ops/EditHost.h"
#include "support/ViewDocument.h"
#include "ui/dialogs/FilterHost.h"
#include "view/FakeWindowSurface.h"

namespace gesk {

class CTestFilterDocument : public IFilterHost, public CEditHost {
 public:
  // Page, view and window all get the same w x h.
  CTestFilterDocument(int w, int h, int kind) : doc(w, h, w, h, kind), window(w, h) {}
  CMangaView* FilterView() override { return &doc.view; }
  CEditHost* FilterController() override { return this; }
  IWindow* FilterWindow() override { return nullptr; }
  void RedrawFilterView() override { doc.view.Redraw(&window); }
  // Keeps the flags of each call in order, so a test can check what was asked for and how often.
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
  // Row by row from the top left: in a window 10 wide, pixel (3, 2) is element 23.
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

}  // namespace gesk
