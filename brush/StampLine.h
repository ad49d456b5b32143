#pragma once

// Line stamps of the dot pen and dot eraser: squares stamped along a line
// once per pixel step, with a memory of the stamps already made so that a
// stroke drawn segment by segment stamps each pixel once.

#include <cstdint>

#include "image/ImageTile.h"

namespace gesk {

// Which twentieths of the current column (x-major lines) or row (y-major
// lines) the walk has passed, and where the last square went.
struct TStampHistory {
  static constexpr int kSlots = 20;

  uint8_t columnSlots[kSlots] = {};
  uint8_t rowSlots[kSlots] = {};
  int32_t column = -99999;
  int32_t row = -99999;
  int32_t threshold = 1;
  int32_t lastX = -99999;
  int32_t lastY = -99999;

  void Init() { *this = TStampHistory(); }
  void ClearColumnSlots();
  int CountColumnSlots() const;
  void ClearRowSlots();
  int CountRowSlots() const;
};

// Walks the line, clipped to the image along its major axis, in steps of
// 0.05 pixel (both ends included) and stamps a size x size square with its
// top-left corner at each new whole-pixel position: at the first position
// when `first` is set, then wherever the position differs from the last
// stamp. Each pixel moves toward value (StampLine8) or takes the bit
// (StampLine1, where the opacity reaches 128) by the opacity times the
// selection at (x + selX, y + selY) / 255. Clears `first` once it stamped.
// False when the line misses the image or an end is not finite.
bool StampLine8(CImageTile8& target, double x0, double y0, double x1, double y1, int size,
                int value, int opacity, TStampHistory& history, bool& first,
                const CImageTile8* selection, int selX, int selY);
bool StampLine1(CImageTile1& target, double x0, double y0, double x1, double y1, int size,
                int value, int opacity, TStampHistory& history, bool& first,
                const CImageTile8* selection, int selX, int selY);

}  // namespace gesk
