#pragma once

// The texture fill: a repeating texture, placed by the caller's record,
// mapped into the current layer through the current selection.

#include "image/ImageTile.h"
#include "image/TextureMap.h"

namespace gesk {

class CEditHost;
class IWindow;

// Each given texture (32, 8 and 1 bits, in that order; null for none) is
// mapped into the current raster layer, over the selection's tiles or the
// whole canvas, recorded first as "Fill (Texture)". The record's mask
// offsets are set to the layer's offset. Nothing happens while busy or on a
// hidden, locked or vector layer.
void FillTexture(CEditHost* host, IWindow* window, const CImageTile32* texture32,
                 const CImageTile8* texture8, const CImageTile1* texture1, TTextureMapParam& param);

}  // namespace gesk
