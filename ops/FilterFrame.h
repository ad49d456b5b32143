#pragma once

// The frame around a filter that writes the current layer's pixels with its
// own code: one undo step of the region before it writes and the same
// region reported as changed after, and the apply road of the filter
// dialogs that runs a filter between the two under the progress window.

#include <cstdint>
#include <functional>
#include <string>

#include "filters/FilterArea.h"
#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

class CEditHost;
class CMangaEngine;
class CMangaLayer;
class IWindow;

// The region a filter works on, in layer pixels: the whole tile image of the
// layer's depth, or, when the current selection's mask has a tile, the cells
// of the mask's tiles moved into layer space. False (and the empty rect) for
// a vector layer or without a layer.
bool GetLayerFilterRect(const CMangaEngine& document, const CMangaLayer& layer, NRECT& rect);

// One rect step of the current layer's depth with that region under the
// label. No busy, visibility or lock test: the caller decides. Nothing
// without a document or on a vector layer. The window is passed through.
void RecordLayerUndo(CEditHost* controller, IWindow* window, const std::string& label);
// Reports that region of the current layer as changed.
void NotifyLayerEdited(CEditHost* controller);

// What a filter dialog's apply runs on the current layer. A depth without a
// function is one the filter does not handle: nothing happens on it.
struct TLayerFilter {
  std::string label;
  // Takes what the filter needs beyond the layer (a copy of it, say) before
  // the step is recorded; false when it cannot be had.
  std::function<bool(CMangaLayer& layer)> prepare;
  std::function<void(const TFilterArea& area, CImageTile32& tiles)> run32;
  std::function<void(const TFilterArea& area, CImageTile8& tiles)> run8;
  std::function<void(const TFilterArea& area, CImageTile1& tiles)> run1;
};

enum class EFilterApply {
  kApplied,   // one step recorded, the filter ran
  kNothing,   // no document or layer, or a depth the filter does not handle
  kNoMemory,  // prepare failed, or the filter ran out of memory: see below
};

// The apply road: the selection's mask when it has a tile, the progress
// window without Cancel, the step, the area (the region above, the mask and
// the layer's offset, the progress callback), the filter on the layer's
// tiles of its depth, the notification. A prepare that fails records
// nothing and changes nothing. A filter that runs out of memory part way
// is undone again (the step taken back), so the layer is as it was.
EFilterApply ApplyLayerFilter(CEditHost* controller, IWindow* window, const TLayerFilter& filter);

}  // namespace gesk
