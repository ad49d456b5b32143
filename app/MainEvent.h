#pragma once

// The document window's export helpers: the image writers ask for the
// export options and a flattened picture of the document through them, and
// take the current layer's tiles placed on a canvas-sized grid; and the
// runner of recorded changes that takes the step back when memory runs out.

#include <cstdint>
#include <functional>

#include "image/Image32.h"
#include "image/ImageTile.h"

namespace gesk {

class TMDIChild;

// width and height receive the canvas size. alphaAllowed: the format keeps
// transparency; jpegQuality is 0 for formats other than JPEG. With neither
// there is nothing to ask: true at once. False when the dialog was
// cancelled.
bool ExportAskOptions(TMDIChild* window, int32_t& width, int32_t& height, bool alphaAllowed,
                      bool& keepAlpha, int32_t& jpegQuality);
// The document composited into the image (resized to the canvas) over
// transparency when keepAlpha, else over opaque white. False when the
// dialog was cancelled, the image could not be allocated (reported) or the
// flattening was refused.
bool ExportFlattenToImage32(TMDIChild* window, CImage32& target, bool alphaAllowed, bool& keepAlpha,
                            int32_t& jpegQuality);
bool ExportFlattenToTile32(TMDIChild* window, CImageTile32& target, bool alphaAllowed,
                           bool& keepAlpha, int32_t& jpegQuality);
// The current layer's tiles of that depth in a canvas-sized image.
void ExportCurrentLayerTiles32(TMDIChild* window, CImageTile32& target);
void ExportCurrentLayerTiles8(TMDIChild* window, CImageTile8& target);
void ExportCurrentLayerTiles1(TMDIChild* window, CImageTile1& target);

// Runs a change whose undo step was just recorded; when it runs out of
// memory half-way the step is taken back, restoring the document. False then.
bool RunRecordedChange(TMDIChild* window, const std::function<void()>& change);

}  // namespace gesk
