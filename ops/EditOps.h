#pragma once

// The editing operations the input controller, the menus and the panels run
// on the current document: shapes, fills, selections, the layer clipboard,
// moves and transforms, comic panel division and the filter frame
// (ops/FilterFrame.h). Each takes
// the document window's input controller and, where it has one, the document
// window.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Progress.h"
#include "document/MangaVector.h"
#include "document/RefreshFlags.h"
#include "image/NRect.h"
#include "image/Vector2.h"
#include "ops/BrushOps.h"
#include "ops/FilterFrame.h"
#include "ops/FloodFill.h"
#include "ops/FreeTransform.h"
#include "ops/Gradation.h"
#include "ops/LayerClipboard.h"
#include "ops/LayerCommands.h"
#include "ops/MoveOps.h"
#include "ops/PanelDivision.h"
#include "ops/SelectOps.h"
#include "ops/ShapeOps.h"
#include "ops/TextureFill.h"

namespace gesk {

class CMangaEvent;
class CMangaView;
class IWindow;

// Shapes on raster layers, or added as objects on vector layers
// (ops/ShapeOps.h), the bucket fill (ops/FloodFill.h), the gradation
// (ops/Gradation.h), the straight brush and vector strokes (ops/BrushOps.h)
// and the texture fill (ops/TextureFill.h).

// Comic panel division and the object marquee (ops/PanelDivision.h).

// Selections and the fills through them (ops/SelectOps.h).

// The layer clipboard (ops/LayerClipboard.h) and the layer panel's
// commands on the whole layer (ops/LayerCommands.h).

// Ends of the move, rotate and transform drags (ops/MoveOps.h,
// ops/FreeTransform.h).

}  // namespace gesk
