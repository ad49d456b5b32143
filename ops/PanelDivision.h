#pragma once

// Comic panel division on the current vector layer (by a point, into a
// grid, along a dragged line) and the object tool's marquee. Each division
// records the whole layer as one "Div Frame" step before its first change.

#include <cstdint>

namespace gesk {

class CEditHost;
class IWindow;

// True with the index of the first frame rectangle (kind 6) holding the
// canvas point; false with -1.
bool FindPanelAt(CEditHost* host, int32_t x, int32_t y, int32_t& index);
// horizontal: 1 splits into top and bottom at y, 0 into left and right at x.
void SplitFrameAtPoint(CEditHost* host, IWindow* window, int32_t x, int32_t y, uint8_t horizontal);
// unit: 0 millimetres, 1 pixels; the margins are whole gaps.
void DivideFrameGrid(CEditHost* host, IWindow* window, int32_t x, int32_t y, int32_t rows,
                     int32_t columns, int32_t marginX, int32_t marginY, int32_t unit);
// Cuts every frame the segment crosses twice; noGap leaves the parts
// touching.
void DivideFrameByDrag(CEditHost* host, IWindow* window, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, uint8_t noGap);
// View pixels; mode 0 replace, 1 add, 2 toggle. With no object hit the one
// whose outline point lies nearest the rect's centre is selected.
void SelectObjectsInRect(CEditHost* host, IWindow* window, int32_t x, int32_t y, int32_t w,
                         int32_t h, int32_t mode);

}  // namespace gesk
