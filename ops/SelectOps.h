#pragma once

// The selection operations on the current selection's mask: the commands
// on the whole selection (clear, all, inverse, widen, narrow, blur, to a
// rectangle, from a layer's pixels, crop the canvas to it), the shape, wand
// and colour-range selections, and the fills of the current layer through
// the selection (fill, border band, clear). Each records one undo step
// before it changes anything. The window is not used.

#include <cstdint>

#include "base/Progress.h"
#include "document/RefreshFlags.h"
#include "image/ImageTile.h"
#include "image/NRect.h"
#include "ops/ShapeOps.h"

namespace gesk {

class CEditHost;
class IWindow;

// Whole-selection commands. Nothing happens while another operation holds
// the busy flag. Widen, narrow and blur take N >= 1 pixels.
void SelectClear(CEditHost* host, IWindow* window);
void SelectAll(CEditHost* host, IWindow* window);
void SelectInverse(CEditHost* host, IWindow* window);
void SelectExtend(CEditHost* host, IWindow* window, int32_t pixels, TProgressCallback progress);
void SelectShrink(CEditHost* host, IWindow* window, int32_t pixels, TProgressCallback progress);
void SelectGauss(CEditHost* host, IWindow* window, int32_t pixels, TProgressCallback progress);
void SelectToRect(CEditHost* host, IWindow* window);
// The layer's coverage (alpha, density or ink) as the mask; add keeps the
// larger of the two values. A missing or vector layer changes nothing.
void SelectLayerPixels(CEditHost* host, IWindow* window, int32_t layerIndex, uint8_t add,
                       TProgressCallback progress);
// Cuts the canvas to the selection's content bounds (a rectangular
// selection is emptied first, as it would cover the whole new canvas).
// 0x11, or 0 when busy or when the mask holds no non-zero value, which
// would leave no canvas.
TRefreshFlags TrimToSelection(CEditHost* host, IWindow* window, TProgressCallback progress);

// Every pixel becomes the smallest value of the (2n + 1) x (2n + 1) square
// around it, the area outside the mask counting as 0. n beyond the larger
// side works as that side; n <= 0 changes nothing. False when the progress
// listener asked to stop; the mask is then as it was.
bool ErodeMask(CImageTile8& mask, int32_t n, TProgressCallback progress);
// True when every tile of the (2k + 1) x (2k + 1) block of tile positions
// centred on (col, row) exists and holds only the value; positions outside
// the grid count as missing.
bool IsTileBlockFull(const CImageTile8& image, int32_t col, int32_t row, int32_t k, uint8_t value);

// Shape selections. Modes: 0 replace, 1 add, 2 subtract. Boxes are the
// dragged canvas box (w, h may be negative) and the shape's sides in the
// rotated view.
void SelectRect(CEditHost* host, IWindow* window, double x, double y, double w, double h, double sw,
                double sh, int32_t mode);
void SelectEllipse(CEditHost* host, IWindow* window, double x, double y, double w, double h,
                   double sw, double sh, int32_t mode);
// The list is emptied.
void SelectPolygon(CEditHost* host, IWindow* window, TPointList& points, int32_t mode);
// The magic wand: the region of the seed's exact colour in the merged image
// or the active layer, widened by the extension.
void SelectAuto(CEditHost* host, IWindow* window, int32_t x, int32_t y, int32_t mode,
                int32_t extension, TProgressCallback progress);
// Values moved beyond the canvas are lost.
void MoveSelection(CEditHost* host, IWindow* window, int32_t dx, int32_t dy);
// Marks the pixels of the merged colour at (x, y) in the document's range
// work mask: a plain click starts a new range, a held key extends it, Ctrl
// removes the colour.
void PickColorRange(CEditHost* host, IWindow* window, int32_t x, int32_t y,
                    TProgressCallback progress);
// The range work mask becomes the selection.
void SelectRange(CEditHost* host, IWindow* window);

// The box made positive, truncated and clipped to [0, width) x [0, height);
// false when nothing is left.
bool ClipSelectionRect(int32_t width, int32_t height, double& x, double& y, double& w, double& h);
// The cells of the truncated points, grown by 1 on every side.
NRECT GetPointListBounds(const TPointList& points);

// Fills of the current layer through the selection (the whole layer
// without one). 0x221, or 0 when refused: hidden or locked layer, mouse
// held (fill, clear), vector layer or no selection (border).
TRefreshFlags FillSelected(CEditHost* host, IWindow* window, uint32_t color);
TRefreshFlags FillSelectedForeground(CEditHost* host, IWindow* window);
// position: 0 inside, 1 outside, 2 on the border; width >= 1.
TRefreshFlags FillBorder(CEditHost* host, IWindow* window, uint32_t color, int32_t position,
                         int32_t width, TProgressCallback progress);
TRefreshFlags ClearSelected(CEditHost* host, IWindow* window);
// The colour over each pixel of the rect at the opacity, target alpha kept.
void FillRectColor32(CImageTile32& image, int32_t x, int32_t y, int32_t w, int32_t h,
                     uint32_t color, uint8_t opacity);

}  // namespace gesk
