// Checkerboards, grid layouts and entry moves of the panel lists.
#include "view/panels/PanelDrawing.h"

#include <cstdlib>

#include "image/Dab.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"

namespace gesk {

namespace {

// Rounds toward minus infinity for a positive b. FloorDiv(-1, 40) is -((1 + 39) / 40) = -1, while
// plain division gives 0 and would put a point just outside the grid into its first cell.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void FillCheckerCells(CImage32& image, int x, int y, int w, int h, uint32_t colourA,
                      uint32_t colourB, int cell) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, image.Width()), y1 = std::min(y + h, image.Height());
  for (int py = y0; py < y1; ++py) {
    uint32_t* row = image.RowAddress(py);
    // Counted from the unclipped y, as the column is from x, so the squares keep their phase when
    // the top or left is cut off.
    const int cy = (py - y) / cell;
    for (int px = x0; px < x1; ++px) row[px] = (((px - x) / cell + cy) & 1) ? colourB : colourA;
  }
}

TGridLayout LayoutGrid(int count, int cell, int width, int cellH) {
  if (cellH <= 0) cellH = cell;
  TGridLayout grid;
  if (count <= 0) return grid;
  grid.x.resize(size_t(count));
  grid.y.resize(size_t(count));
  int x = 0, y = 0;
  grid.rows = 1;
  for (int i = 0; i < count; ++i) {
    grid.x[size_t(i)] = x;
    grid.y[size_t(i)] = y;
    if (grid.rows == 1) grid.columns = i + 1;
    // With cell 10 and width 30, x goes from 0 to 10, then 10 + 20 < 30 fails and the row ends at
    // two columns, although a third cell would just fit.
    if (x + 2 * cell < width) {
      x += cell;
    } else if (i + 1 < count) {
      x = 0;
      y += cellH;
      ++grid.rows;
    }
  }
  return grid;
}

int HitGrid(const TGridLayout& grid, int cell, int count, int x, int y, int cellH) {
  if (cellH <= 0) cellH = cell;
  const int column = FloorDiv(x, cell), row = FloorDiv(y, cellH);
  // A point left of or above the grid is outside it, not in the row before.
  if (column < 0 || row < 0 || column >= grid.columns || row >= grid.rows) return -1;
  // The last row may be partly filled, so a column and row inside the grid can still give an index
  // past the last cell.
  const int index = column + row * grid.columns;
  return index < count ? index : -1;
}

void DrawPanelText(CImage32& image, const std::string& text, int x, int y, int height, bool bold,
                   uint32_t colour) {
  CTextTarget dc(image);
  CTextRender render;
  render.SetHeight(height);
  render.SetBold(bold);
  render.SetColors(colour, 0xFFFFFFFF);
  NRECT rect;
  render.DrawString(dc, text, x, y, rect, true);
}

void DrawEye(CImage32& image, double cx, double cy, int darkOpacity, int lightOpacity) {
  TDabParam dab;
  dab.color = 0xFF000000;
  dab.opacity = uint8_t(darkOpacity);
  DrawDab32(image, cx, cy, 5.0, dab);
  dab.color = 0xFFFFFFFF;
  dab.opacity = uint8_t(lightOpacity);
  DrawDab32(image, cx, cy, 2.5, dab);
}

int ListRowAt(int scroll, int y, int height, int count) {
  if (y < 0 || y >= height) return -1;
  const int b = scroll + y;
  if (b < 0) return -1;
  // With 5 entries, b = 85 is row 2 and so entry 2; row 0 is entry 4.
  const int row = b / 40;
  return row < count ? count - 1 - row : -1;
}

int ListDropIndex(int scroll, int y, int pressY, int height, int count, int source) {
  if (ListRowAt(scroll, y, height, count) == source) return -1;
  if (std::abs(y - pressY) < 20) return -1;
  if (y < 0 || y >= height) return -1;
  // A row is reached only once the pointer passes its middle. With scroll 0, 5 entries and a press
  // at 10, y = 65 gives b = 45, row 1, entry 3, while y = 55 gives b = 35 and the source entry 4
  // itself, which MoveEntry leaves in place.
  const int b = scroll + y + (y < pressY ? 20 : -20);
  if (b < 0) return -1;
  const int row = b / 40;
  return row < count ? count - 1 - row : -1;
}

}  // namespace gesk
