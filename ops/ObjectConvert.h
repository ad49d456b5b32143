#pragma once

// The object panel's changes of one object's kind (line and stroke, polygon,
// frame and frame rectangle), the rectangle test they share with the panel's
// menu, and image objects added from a picture or a scanner. Each works on
// the current vector layer of a document and records its own undo step.

#include <cstdint>
#include <string>
#include <vector>

#include "document/RefreshFlags.h"
#include "image/Vector2.h"

namespace gesk {

class CImage1;
class CImage32;
class CImage8;
class CMangaEngine;
class CMangaUndo;

// Whether the path is exactly four points on an axis-parallel rectangle,
// compared exactly; the rectangle comes out with a positive size. Of the two
// orders of sides, the one that starts down wins when both hold.
bool IsAxisAlignedRectPath(const std::vector<CVector2<double>>& path, double& x, double& y,
                           double& width, double& height);

enum class EObjectConversion {
  ToLine,       // stroke -> line
  ToStroke,     // line -> stroke
  ToPolygon,    // frame -> polygon
  ToFrame,      // polygon or frame rectangle -> frame
  ToFrameRect,  // a rectangular frame -> frame rectangle
};

// Whether the conversion applies: a current vector layer with exactly one
// selected object, the current object of the conversion's source kind (and
// for ToFrameRect, a rectangular path).
bool CanConvertObject(const CMangaEngine& document, EObjectConversion conversion);
// Converts the current object ("Vector Convert"), keeping its name, colour,
// opacity, anti-aliasing and visibility. frameWidth is the tool settings'
// frame width, taken by a polygon turned into a frame. 0x88A0, or 0 when
// the conversion does not apply.
TRefreshFlags ConvertCurrentObject(CMangaEngine& document, CMangaUndo* undo,
                                   EObjectConversion conversion, double frameWidth);

// An image object at the current vector layer's insert position, current
// and only selected, from one of the pictures (the first given), named and
// at the resolution given; "Vector (Add)" and the document marked modified.
// -1 when the layer is not a vector layer or is full, else the new index.
int32_t AddImageObject(CMangaEngine& document, CMangaUndo* undo, const CImage32* image32,
                       const CImage8* image8, const CImage1* image1, const std::string& name,
                       int32_t dpi);

// Puts the pixels of the single selected image or text object on the
// clipboard as a layer image of its depth. False when there is none or the
// clipboard cannot be had.
bool CopyObjectImageToClipboard(CMangaEngine& document);

}  // namespace gesk
