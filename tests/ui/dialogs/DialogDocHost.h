#pragma once

// An active document as the document dialogs reach it: a canvas of a given
// size and resolution behind the filter host and the edit host.

#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "ops/EditHost.h"
#include "support/ViewDocument.h"
#include "ui/dialogs/FilterHost.h"

namespace gesk {

class CDocHost : public IFilterHost, public CEditHost {
 public:
  CDocHost(int w, int h, int dpi) : doc(w, h, 100, 100) { doc.engine.SetDpi(dpi); }
  CMangaView* FilterView() override { return &doc.view; }
  CEditHost* FilterController() override { return this; }
  IWindow* FilterWindow() override { return nullptr; }
  void RedrawFilterView() override {}
  void RefreshPanels(uint32_t) override {}
  CMangaEngine* EditDocument() override { return &doc.engine; }
  CMangaUndo* EditUndo() override { return &undo; }
  CMangaControl* EditControl() override { return &control; }
  double EditViewAngle() override { return 0; }
  CMangaBrush* EditBrush() override { return nullptr; }
  TToolState* EditToolState() override { return nullptr; }
  bool SetupBrushForTool(double, double) override { return false; }
  void RedrawEditView(IWindow*) override {}
  void UpdateVectorLayers(int32_t) override {}

  TViewDocument doc;
  CMangaUndo undo;
  CMangaControl control;
};

}  // namespace gesk
