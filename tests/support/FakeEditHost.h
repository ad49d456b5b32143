#pragma once

// A document window's controller as the editing operations see it: a
// document with its undo history and tool options, a view angle the test
// sets, and a count of the vector-layer re-renders asked for.

#include <cstdint>
#include <vector>

#include "TilePixels.h"
#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "ops/EditHost.h"
#include "ops/FloatingPixels.h"

namespace gesk::testing_ops {

class FakeEditHost : public CEditHost {
 public:
  // A page of one layer of the kind (kLayer1, kLayer8, kLayer32), or of one
  // vector layer over a 32-bit one.
  FakeEditHost(int32_t w, int32_t h, int32_t kind) {
    engine.NewCanvas(w, h, kind == kLayerVector ? kLayer32 : kind);
    if (kind == kLayerVector) {
      int32_t index = -1;
      engine.InsertVectorLayer(index);
    }
  }

  CMangaEngine* EditDocument() override { return &engine; }
  CMangaUndo* EditUndo() override { return &undo; }
  CMangaControl* EditControl() override { return &control; }
  double EditViewAngle() override { return angle; }
  bool EditMouseDown() override { return mouseDown; }
  void UpdateVectorLayers(int32_t) override { ++vectorUpdates; }
  CMangaBrush* EditBrush() override { return &brush; }
  TToolState* EditToolState() override { return &tool; }
  // The eraser erases, the stamp copies, the brush draws with its kind.
  bool SetupBrushForTool(double, double) override {
    const CBrushInfo* info = control.GetStroke().GetBrush();
    if (tool.IsEraserTool())
      brush.SetKind(kBrushErase);
    else if (tool.IsStampTool())
      brush.SetKind(kBrushOffsetCopy);
    else if (info)
      brush.SetKind(info->kind);
    else
      return false;
    return true;
  }
  void RedrawEditView(IWindow*) override { ++redraws; }
  CFloatingPixels* EditFloating() override { return floating; }

  CMangaLayer& Layer() { return *engine.GetCurrentLayer(); }
  TToolOptions& Options() { return control.GetOptions(); }

  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  CMangaUndo undo;
  CMangaControl control;
  CMangaBrush brush;
  TToolState tool;
  double angle = 0.0;
  bool mouseDown = false;
  int vectorUpdates = 0;
  int redraws = 0;
  // The floating pixels of a view the test made, when it made one.
  CFloatingPixels* floating = nullptr;
};

// Whether the current layer holds ink at a layer pixel, by its depth.
inline bool Inked(CMangaLayer& layer, int x, int y) {
  switch (layer.GetType()) {
    case kLayer32:
      return (layer.GetTile32().GetPixel(x, y) >> 24) != 0;
    case kLayer8:
      return layer.GetTile8().GetPixel(x, y) != 0;
    default:
      return layer.GetTile1().GetPixel(x, y) != 0;
  }
}

// Every pixel of the current layer, row by row, for exact comparisons
// (appended to out, whose storage a caller may keep from look to look).
inline void AppendLayerPixels(CMangaLayer& layer, std::vector<uint32_t>& out) {
  const int w = layer.GetWidth(), h = layer.GetHeight();
  if (layer.GetType() == kLayer32)
    testing_pixels::AppendTilePixels(layer.GetTile32(), w, h, out);
  else if (layer.GetType() == kLayer8)
    testing_pixels::AppendTilePixels(layer.GetTile8(), w, h, out);
  else
    testing_pixels::AppendTilePixels(layer.GetTile1(), w, h, out);
}

inline std::vector<uint32_t> LayerPixels(CMangaLayer& layer) {
  std::vector<uint32_t> out;
  AppendLayerPixels(layer, out);
  return out;
}

}  // namespace gesk::testing_ops
