#pragma once

// The document flattened into one image for combining layers and for raster
// copies, cut to the current selection when there is one, and the current
// layer turned by a quarter or a half turn.

#include <cstdint>

#include "base/Progress.h"
#include "document/ComposeOptions.h"
#include "image/ImageTile.h"

namespace gesk {

class CMangaEngine;
class CMangaLayer;

// The whole canvas, or, when the mask holds a tile, the bounding rect of its
// non-zero values with the mask applied (transparent outside it at 32 bits,
// cleared at 8). False, out untouched, when there is nothing to flatten: the
// mask holds tiles but no value, or another long operation holds the busy
// flag.
bool FlattenSelection32(CMangaEngine& document, const TComposeOptions& options, CImageTile8* mask,
                        CImageTile32& out, TProgressCallback progress);
bool FlattenSelection8(CMangaEngine& document, const TComposeOptions& options, CImageTile8* mask,
                       CImageTile8& out, TProgressCallback progress);

// Turns a raster layer's pixels and thumbnail (kind 0 clockwise, 1 counter-
// clockwise, 2 by 180 degrees) in place, re-cuts its tiles to the used area
// and rebuilds its pyramid and halftone screen. Vector layers and other
// kinds are left alone.
void TurnLayerQuarter(CMangaLayer& layer, int32_t kind);

}  // namespace gesk
