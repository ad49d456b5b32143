/*
 * Draws a line by walking it in steps much smaller than a pixel and painting a square when the
 * walk reaches a new pixel. StampLine8 and StampLine1 supply the pixel write; WalkStamps clips and
 * steps, and StampSquare applies the selection. The history and `first` carry over from one
 * segment to the next and decide whether a position is stamped, so a new stroke needs both reset.
 */
#include "brush/StampLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/MaskRow.h"
#include "image/BlitClip.h"
#include "image/PolyScan.h"
#include "image/TilePolyFill.h"

namespace gesk {

void TStampHistory::ClearColumnSlots() { std::memset(columnSlots, 0, sizeof columnSlots); }
void TStampHistory::ClearRowSlots() { std::memset(rowSlots, 0, sizeof rowSlots); }
// A slot passed twice counts once, since the walk only sets it to 1.
int TStampHistory::CountColumnSlots() const {
  return static_cast<int>(
      std::count_if(columnSlots, columnSlots + kSlots, [](uint8_t s) { return s != 0; }));
}
int TStampHistory::CountRowSlots() const {
  return static_cast<int>(
      std::count_if(rowSlots, rowSlots + kSlots, [](uint8_t s) { return s != 0; }));
}

namespace {

// One step is one slot wide (1 / kSlots), so change the two together: longer steps would skip
// slots and keep the count below a high threshold.
constexpr double kStep = 0.05;

// stamp(x, y, opacity) for every pixel of the square at (left, top) inside
// the image, the opacity scaled by the selection; pixels it brings to 0 are
// left out.
template <class TTile, class Stamp>
void StampSquare(const TTile& target, int left, int top, int size, int opacity,
                 const CImageTile8* selection, int selX, int selY, Stamp&& stamp) {
  NRECT square(left, top, size, size);
  if (!ClipRectToSize({target.Width(), target.Height()}, square)) return;
  for (int y = square.y; y < square.y + square.height; ++y) {
    for (int x = square.x; x < square.x + square.width; ++x) {
      int o = opacity;
      // The division truncates: opacity 128 under mask value 128 gives 64, and opacity 1 under 254
      // gives 0.
      if (selection) o = o * MaskAt(*selection, int64_t(x) + selX, int64_t(y) + selY) / 255;
      if (o != 0) stamp(x, y, o);
    }
  }
}

// The false returns come before the history and `first` are touched, so a segment that misses
// leaves the stroke's state as it was.
template <class TTile, class Stamp>
bool WalkStamps(TTile& target, double x0, double y0, double x1, double y1, int size, int opacity,
                TStampHistory& h, bool& first, const CImageTile8* selection, int selX, int selY,
                Stamp&& stamp) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    return false;
  bool swapped, xMajor;
  if (!ClipLineToRect(x0, y0, x1, y1, NRECT(0, 0, target.Width(), target.Height()), swapped,
                      xMajor)) {
    return false;
  }
  const double extent = xMajor ? x1 - x0 : y1 - y0;
  const double minor = xMajor ? y1 - y0 : x1 - x0;
  const double slope = extent == 0 ? 0.0 : minor / extent;
  // Length 1 gives 21 positions, length 0 gives one. The loop only adds to the major coordinate,
  // so the clipped ends must ascend along that axis.
  const int count = TruncToPixel(std::fabs(extent) / kStep) + 1;
  double x = x0, y = y0;
  for (int i = 0; i < count; ++i) {
    const double along = xMajor ? x : y;
    const int cell = TruncToPixel(along);
    int32_t& current = xMajor ? h.column : h.row;
    uint8_t* slots = xMajor ? h.columnSlots : h.rowSlots;
    // Slots describe one column or row. A segment that resumes in the same cell keeps them, so its
    // passes add to the earlier ones.
    if (cell != current) {
      xMajor ? h.ClearColumnSlots() : h.ClearRowSlots();
      current = cell;
    }
    // Position 7.5 lies in cell 7, slot 10.
    const int slot = std::clamp(TruncToPixel((along - cell) * TStampHistory::kSlots), 0,
                                TStampHistory::kSlots - 1);
    slots[slot] = 1;
    const int marked = xMajor ? h.CountColumnSlots() : h.CountRowSlots();
    const int px = TruncToPixel(x), py = TruncToPixel(y);
    // The slot just set makes `marked` at least 1, so threshold 1 holds nothing back; a higher one
    // delays the stamp until that many twentieths of the cell are passed.
    if ((first || marked >= h.threshold) && (first || px != h.lastX || py != h.lastY)) {
      StampSquare(target, px, py, size, opacity, selection, selX, selY, stamp);
      h.lastX = px;
      h.lastY = py;
      first = false;
    }
    if (xMajor) {
      x += kStep;
      y += kStep * slope;
    } else {
      y += kStep;
      x += kStep * slope;
    }
  }
  return true;
}

}  // namespace

bool StampLine8(CImageTile8& target, double x0, double y0, double x1, double y1, int size,
                int value, int opacity, TStampHistory& history, bool& first,
                const CImageTile8* selection, int selX, int selY) {
  const uint8_t v = static_cast<uint8_t>(value);
  // Only the low eight bits of the opacity count: 256 acts as 0, which paints nothing while the
  // history still advances.
  return WalkStamps(target, x0, y0, x1, y1, size, opacity & 255, history, first, selection, selX,
                    selY, [&](int x, int y, int o) { LerpPixel(target, x, y, v, o); });
}

bool StampLine1(CImageTile1& target, double x0, double y0, double x1, double y1, int size,
                int value, int opacity, TStampHistory& history, bool& first,
                const CImageTile8* selection, int selX, int selY) {
  const int bit = value & 1;
  return WalkStamps(target, x0, y0, x1, y1, size, opacity & 255, history, first, selection, selX,
                    selY, [&](int x, int y, int o) { SetBitIfOpaque(target, x, y, bit, o); });
}

}  // namespace gesk
