#pragma once

// The brush tools' operations outside the live stroke: a straight stroke
// between two canvas points on a raster layer, and a finished freehand
// stroke kept as a stroke object on a vector layer; and the aim at a
// layer's images that they share with the live stroke.

#include <cstdint>
#include <vector>

#include "document/MangaVector.h"

namespace gesk {

class CEditHost;
class CMangaBrush;
class CMangaEngine;
class CMangaLayer;
class IWindow;

// Aims the renderer at the layer's images of its depth (the layer, the
// document's before-edit copy, stroke masks and work images) with the
// layer's offset and alpha protection; selection may be null. False for a
// layer without pixels.
bool AimBrushAtLayer(CMangaBrush& brush, CMangaEngine& doc, CMangaLayer& layer,
                     CImageTile8* selection);

// One straight stroke of the current brush, eraser or stamp from (x0, y0)
// to (x1, y1), canvas pixels, at full pressure, recorded as
// "Brush (Straight)". The stroke's correction count is the same afterwards.
// Nothing happens while busy; a hidden or locked layer is left as it is.
void DrawStraightBrush(CEditHost* host, IWindow* window, double x0, double y0, double x1,
                       double y1);

// A stroke object (its name the layer's next number and "Stroke") made of
// the points as given, with the current brush's width, minimum ratio and
// pressure flag, recorded as "Add (Brush)", on a visible, unlocked vector
// layer. Past the busy test the list is always emptied and the view
// repainted into the window.
void AddBrushVector(CEditHost* host, IWindow* window, std::vector<CStrokePoint>& points,
                    uint32_t color, uint8_t alpha);

}  // namespace gesk
