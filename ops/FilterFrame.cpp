// The filter frame: the region of the current layer a filter works on, the
// undo step and change notice around it, and the dialogs' apply road.

#include "ops/FilterFrame.h"

#include <new>

#include "base/ProgressWindow.h"
#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "ops/EditHost.h"

namespace gesk {

namespace {

CImageTile8* SelectionMask(const CMangaEngine& document) {
  CMangaSelect* selection = document.GetCurrentSelection();
  if (!selection || !selection->GetMask().HasAnyTile()) return nullptr;
  return &selection->GetMask();
}

}  // namespace

bool GetLayerFilterRect(const CMangaEngine& document, const CMangaLayer& layer, NRECT& rect) {
  rect = NRECT();
  if (!layer.IsRaster()) return false;
  rect = NRECT(0, 0, layer.GetWidth(), layer.GetHeight());
  if (const CImageTile8* mask = SelectionMask(document)) {
    rect = mask->GetTileBounds();
    rect.x -= layer.GetOffsetX();
    rect.y -= layer.GetOffsetY();
  }
  return true;
}

void RecordLayerUndo(CEditHost* controller, IWindow*, const std::string& label) {
  CMangaEngine* document = controller ? controller->EditDocument() : nullptr;
  CMangaUndo* undo = controller ? controller->EditUndo() : nullptr;
  CMangaLayer* layer = document ? document->GetCurrentLayer() : nullptr;
  NRECT rect;
  if (!undo || !layer || !GetLayerFilterRect(*document, *layer, rect)) return;
  const int32_t index = document->GetCurrentLayerIndex();
  VisitLayerTiles(*layer, [&](const auto& tiles) {
    LayerTilesOf<decltype(tiles)>::PushRect(*undo, tiles, rect, index, label);
  });
}

void NotifyLayerEdited(CEditHost* controller) {
  CMangaEngine* document = controller ? controller->EditDocument() : nullptr;
  CMangaLayer* layer = document ? document->GetCurrentLayer() : nullptr;
  NRECT rect;
  if (!layer || !GetLayerFilterRect(*document, *layer, rect)) return;
  document->OnLayerRectChanged(layer, rect.x, rect.y, rect.width, rect.height);
}

EFilterApply ApplyLayerFilter(CEditHost* controller, IWindow* window, const TLayerFilter& filter) {
  CMangaEngine* document = controller ? controller->EditDocument() : nullptr;
  CMangaUndo* undo = controller ? controller->EditUndo() : nullptr;
  CMangaLayer* layer = document ? document->GetCurrentLayer() : nullptr;
  if (!undo || !layer) return EFilterApply::kNothing;
  const int32_t kind = layer->GetType();
  if (!((kind == kLayer32 && filter.run32) || (kind == kLayer8 && filter.run8) ||
        (kind == kLayer1 && filter.run1)))
    return EFilterApply::kNothing;
  const CImageTile8* mask = SelectionMask(*document);

  CProgressScope progress(false);
  const bool modifiedBefore = document->IsModified();
  try {
    if (filter.prepare && !filter.prepare(*layer)) return EFilterApply::kNoMemory;
  } catch (const std::bad_alloc&) {
    return EFilterApply::kNoMemory;
  }
  try {
    RecordLayerUndo(controller, window, filter.label);
  } catch (const std::bad_alloc&) {
    // No room for the step's copy: nothing has changed yet.
    return EFilterApply::kNoMemory;
  }
  TFilterArea area;
  CProgressWindow* progressWindow = GetProgressWindow();
  area.progress = progressWindow ? progressWindow->GetProgressCallback() : nullptr;
  GetLayerFilterRect(*document, *layer, area.rect);
  area.mask = mask;
  area.maskOffsetX = layer->GetOffsetX();
  area.maskOffsetY = layer->GetOffsetY();
  try {
    if (kind == kLayer32)
      filter.run32(area, layer->GetTile32());
    else if (kind == kLayer8)
      filter.run8(area, layer->GetTile8());
    else
      filter.run1(area, layer->GetTile1());
    // The pyramid and the before-edit copy may need tiles of their own for
    // the area the filter spread into.
    NotifyLayerEdited(controller);
  } catch (const std::bad_alloc&) {
    // Take the half-done filter back; no redo keeps its half-done pixels.
    // The pixels it restores fitted before, so this normally succeeds.
    try {
      undo->RevertNewestStep(*document, nullptr, modifiedBefore);
    } catch (const std::bad_alloc&) {
    }
    return EFilterApply::kNoMemory;
  }
  return EFilterApply::kApplied;
}

}  // namespace gesk
