#pragma once

// The layer panel's commands that change one layer's properties (its mask
// setting and its colour) as the document sees them, and which of the
// panel's edit menu items may run.

#include <cstdint>
#include <string_view>

#include <string>

#include "base/Progress.h"
#include "document/RefreshFlags.h"

namespace gesk {

class CMangaControl;
class CMangaEngine;
class CMangaUndo;

// Mask (type 0) or inverse mask (type 1) of the layer below, on the current
// layer, recorded as "Mask": a layer that does not mask becomes a mask of
// that type, a mask of the other type changes type, a mask of that type stops
// masking. 0 without a current layer.
TRefreshFlags MaskLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t type);
// The layer's colour becomes the colour, recorded as "LayerColor"; 0 for an
// index without a layer.
TRefreshFlags ColorToLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t index,
                                  uint32_t colour);
// The layer's colour (made opaque) becomes the foreground colour; nothing
// is recorded. False for an index without a layer.
bool LayerColorToForeground(const CMangaEngine& doc, int32_t index, CMangaControl& control);

// The size the resize dialog gave, rounded half away from zero and held to
// the canvas limits.
void ResizeLayerTarget(double width, double height, int32_t& w, int32_t& h);
// The question asked before the current layer grows to w x h pixels (message
// 102 and the new size); empty when the area does not grow.
std::string ResizeLayerQuestion(const CMangaEngine& doc, int32_t w, int32_t h);
// The current layer scaled to w x h, recorded as "Layer (Resize)"; false,
// nothing recorded, without a layer or when the size is the same.
bool ResizeLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t w, int32_t h,
                        TProgressCallback progress);

// The density typed for homogenizing: held within 0..255, and 255 for a text
// that is not a number.
int32_t HomogenizeValueOf(std::string_view text);

// Which items of the panel's edit menu may run.
struct TEditMenuState {
  bool combine = false;
  bool rotate = false;  // the rotation submenu
  bool mirror = false, upsideDown = false;
  bool zoom = false;
  bool rotateByAngle = false, rotateRight = false, rotateLeft = false, rotate180 = false;
  bool extend = false, shrink = false;
  bool homogenize = false;
  bool foreToLayer = false, layerToFore = false;
};
TEditMenuState GetEditMenuState(const CMangaEngine* doc, bool transforming);

}  // namespace gesk
