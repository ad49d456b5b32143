#pragma once

// The preview road of the filter dialogs: the view's preview tiles started
// again from the untouched layer, then the filter run on the tiles of the
// layer's depth over a preview rectangle, with the mask and offsets at the
// view's mip level and the scale lengths are to be multiplied by.

#include <functional>

#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

class CMangaView;

struct TPreviewFilter {
  // True: the visible part clipped to the selection's bounds (the blurs and
  // the mosaic); false: the visible part of the layer.
  bool selectionRect = false;
  // A depth without a function shows the layer unchanged.
  std::function<void(const TFilterArea& area, CImageTile32& tiles, double scale)> run32;
  std::function<void(const TFilterArea& area, CImageTile8& tiles, double scale)> run8;
};

// False when no filter ran: no document or layer, or a depth the filter
// does not handle (the preview then shows the layer as it is). The caller
// repaints the view.
bool PreviewLayerFilter(CMangaView& view, const TPreviewFilter& filter);

}  // namespace gesk
