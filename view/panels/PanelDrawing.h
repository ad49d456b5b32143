#pragma once

// Small drawing helpers the panel lists share: checkerboards of any cell
// size, labels, grid layouts, list rows and moving an entry of a list.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/Image32.h"

namespace gesk {

// Squares of `cell` pixels (any size, not only powers of two) over
// (x, y, w, h), clipped, counted from (x, y): colourA at the top left.
void FillCheckerCells(CImage32& image, int x, int y, int w, int h, uint32_t colourA,
                      uint32_t colourB, int cell);

// A label in the panels' font, `height` pixels high, drawn over what is there.
void DrawPanelText(CImage32& image, const std::string& text, int x, int y, int height, bool bold,
                   uint32_t colour);

// Cells of `cell` x `cellH` pixels (square when cellH is 0) laid out from
// the top left of an image `width` wide: after a cell at x the next goes to
// x + cell while x + 2 cell is less than the width, else to the start of the
// next row.
struct TGridLayout {
  int columns = 0;  // cells in the first row (every cell when they fit in one)
  int rows = 0;     // 1 + the row breaks followed by more cells
  std::vector<int> x, y;
};
TGridLayout LayoutGrid(int count, int cell, int width, int cellH = 0);

// Cell index under (x, y) in grid coordinates; -1 outside the grid or past
// the last of `count` cells.
int HitGrid(const TGridLayout& grid, int cell, int count, int x, int y, int cellH = 0);

// The visibility dot of the list rows: a dark disc of radius 5 under a
// light one of radius 2.5, centred at (cx, cy).
void DrawEye(CImage32& image, double cx, double cy, int darkOpacity, int lightOpacity);

// Lists of 40-pixel rows, topmost entry (the last index) first. The entry
// under y of a list `height` high scrolled by `scroll`; -1 outside the list
// or below the last row.
int ListRowAt(int scroll, int y, int height, int count);
// Where an entry dragged from `source`, pressed at pressY, would land with
// the pointer at y: -1 when the pointer is over the source's own row or less
// than 20 pixels from the press; otherwise the row half a row back towards
// the press.
int ListDropIndex(int scroll, int y, int pressY, int height, int count, int source);

// Moves the entry at `from` to `to`, the entries between shifting by one.
template <class T>
void MoveEntry(std::vector<T>& list, int from, int to) {
  if (from < to)
    std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
  else if (to < from)
    std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
}

}  // namespace gesk
