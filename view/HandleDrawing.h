#pragma once

// The handles a canvas view draws over its picture: those of the selected
// vector objects and of the free transform's box, at the places a given
// mapping from the canvas puts them, and the pixels they may reach.

#include <functional>

#include "image/Image32.h"
#include "image/NRect.h"
#include "image/Vector2.h"

namespace gesk {

class CMangaLayer;
class CMangaVector;
class CShape;

// Where a canvas point lies in the picture the handles are drawn on.
using TCanvasToPicture = std::function<Vector2d(double x, double y)>;

// An object's handles (see COverlayClip::DrawHandle; the colours exchanged
// when swapped), joined by edges first unless its kind shows them alone:
// a box shape (kinds 1, 5 and 6) never joins them, a polygon (kind 2) only
// when it is drawn as a curve.
void DrawObjectHandles(CImage32& picture, const CMangaVector& object, bool swapped,
                       const TCanvasToPicture& at);
// The handles of the layer's flagged objects, swapped while more than one
// is flagged.
void DrawFlaggedHandles(CImage32& picture, const CMangaLayer& layer, const TCanvasToPicture& at);
// The transform box's outline (its corners and edge midpoints, on the
// canvas): a closed ring of edges, then a handle at each point.
void DrawBoxHandles(CImage32& picture, const CShape& box, const TCanvasToPicture& at);
// The pixels of a w x h picture that the handles of the layer's flagged
// objects (none for a null layer) and of the box (none for a null one) may
// draw on (see COverlayClip::TReach).
NRECT HandlesReach(int w, int h, const CMangaLayer* layer, const CShape* box,
                   const TCanvasToPicture& at);

}  // namespace gesk
