#pragma once

// The editing operations the input controller, the menus and the panels run
// on the current document: shapes, fills, selections, the layer clipboard,
// moves and transforms, comic panel division and the filter frame
// (ops/FilterFrame.h). Each takes
// the document window's input controller and, where it has one, the document
// window. Those not built yet change nothing, answer no refresh flags
// (nothing found, for the queries) and record their calls (base/CallLog.h).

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
#include "ops/Gradation.h"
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

// Comic panel division on the current vector layer.
// True with the index of the frame rectangle (kind 6) containing the point.
bool FindPanelAt(CMangaEvent* controller, int32_t x, int32_t y, int32_t& index);
void SplitFrameAtPoint(CMangaEvent* controller, IWindow* window, int32_t x, int32_t y,
                       uint8_t horizontal);
// unit: 0 millimetres, 1 pixels.
void DivideFrameGrid(CMangaEvent* controller, IWindow* window, int32_t x, int32_t y, int32_t rows,
                     int32_t columns, int32_t marginX, int32_t marginY, int32_t unit);
void DivideFrameByDrag(CMangaEvent* controller, IWindow* window, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, uint8_t noGap);
// View pixels; mode 0 replace, 1 add, 2 toggle.
void SelectObjectsInRect(CMangaEvent* controller, IWindow* window, int32_t x, int32_t y, int32_t w,
                         int32_t h, int32_t mode);

// Selections and the fills through them (ops/SelectOps.h).

// The layer clipboard.
void CopyToClipboard(CMangaEvent* controller, IWindow* window);
void CopyMergedToClipboard(CMangaEvent* controller);
TRefreshFlags CutToClipboard(CMangaEvent* controller, IWindow* window);
TRefreshFlags PasteFromClipboard(CMangaEvent* controller, IWindow* window);

// Ends of the move, rotate and transform drags.
TRefreshFlags CommitLayerMove(CMangaEvent* controller, IWindow* window, uint8_t snap);
TRefreshFlags MoveSelectedPixels(CMangaEvent* controller, IWindow* window);
TRefreshFlags RotateLayer(CMangaEvent* controller, IWindow* window, double centreX, double centreY);
TRefreshFlags TransformLayer(CMangaEvent* controller, IWindow* window, uint8_t interpolate);
// The source rectangle of the view's floating transform; empty.
NRECT GetTransformSourceRect(const CMangaView* view);

}  // namespace gesk
