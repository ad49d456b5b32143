/*
 * Runs a dialog's filter on the view's preview tiles: the preview is restarted, then mask,
 * offsets, rectangle and scale are gathered from the view and handed to the function for the
 * current layer's depth.
 */
#include "view/FilterPreview.h"

#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "view/MangaView.h"

namespace gesk {

bool PreviewLayerFilter(CMangaView& view, const TPreviewFilter& filter) {
  CMangaEngine* document = view.GetEngine();
  CMangaLayer* layer = document ? document->GetCurrentLayer() : nullptr;
  if (!layer) return false;
  // Each preview starts from the unfiltered pixels: previews never stack.
  view.BeginPreview();
  const int32_t kind = layer->GetType();
  // Tested only after the restart, so a depth without a function still drops what an earlier
  // preview left in the tiles.
  if (!((kind == kLayer32 && filter.run32) || (kind == kLayer8 && filter.run8))) return false;
  TFilterArea area;
  const CMangaSelect* selection = document->GetCurrentSelection();
  if (selection && selection->GetMask().HasAnyTile()) area.mask = view.GetSelectionMaskForPreview();
  view.GetLayerOffsetAtViewLevel(area.maskOffsetX, area.maskOffsetY);
  area.rect = filter.selectionRect ? view.GetPreviewSelectionRect() : view.GetPreviewRect();
  const double scale = view.GetPreviewScale();
  if (kind == kLayer32)
    filter.run32(area, view.GetPreviewTile32(), scale);
  else
    filter.run8(area, view.GetPreviewTile8(), scale);
  return true;
}

}  // namespace gesk
