#pragma once

// Commands of the layer panel on the current layer as a whole: mirror left
// to right and upside down, widen and narrow the ink of a 1- or 8-bit
// layer, and give every inked pixel of an 8-bit layer one density. Each
// records one undo step before it changes the layer. The window is not
// used.

#include <cstdint>
#include <string>

#include "base/Progress.h"
#include "document/RefreshFlags.h"
#include "image/NRect.h"

namespace gesk {

class CEditHost;
class CMangaLayer;
class CMangaUndo;
class IWindow;

// One undo step of the layer's pixels in the rect (layer pixels), by its
// depth; nothing for a vector layer.
void PushLayerRectStep(CMangaUndo& undo, const CMangaLayer& layer, int32_t index, const NRECT& rect,
                       const std::string& label);

// The layer, or with a selection only the selection's bounding rect, turned
// over; on a vector layer the marked objects turn across the canvas (no
// step: the object panel records its own). 0x121, or 0 when refused: a
// selection that is not a rectangle or the whole canvas could not be
// turned by its rect. No busy, hidden or locked test.
TRefreshFlags MirrorLayer(CEditHost* host, IWindow* window);
TRefreshFlags FlipLayerVertical(CEditHost* host, IWindow* window);

// Every inked pixel grows into the (2n + 1) square around it, or stays only
// where that square is inked, over the whole layer (pixels beyond it count
// as empty). 1- and 8-bit layers; nothing while the busy flag is held.
void ExtendLayer(CEditHost* host, IWindow* window, int32_t pixels, TProgressCallback progress);
void ShrinkLayer(CEditHost* host, IWindow* window, int32_t pixels, TProgressCallback progress);
// Every non-zero value of an 8-bit layer becomes the density, through the
// selection when there is one.
void HomogenizeLayer(CEditHost* host, IWindow* window, uint8_t density, TProgressCallback progress);

}  // namespace gesk
