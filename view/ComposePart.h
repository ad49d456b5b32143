#pragma once

// Which part of the layer stack a composite of the canvas takes, and the
// hand-over of each band of rows as it is made.

#include <functional>

#include "image/Image32.h"

namespace gesk {

// The layers [first, end) (first a group break, end the count or a group
// break) over what the target holds, or over the background first; with
// finish the checker, the selection and the overlays after them. With
// `under` (a picture of the target's size) and no background, the layers go
// over its pixels, copied into the target band by band.
struct TComposePart {
  int first = 0;
  int end = 0;
  const CImage32* under = nullptr;
  bool background = true;
  bool finish = true;
  bool drawFloating = true;
  bool skipVectors = false;
};

// Handed each band of the last picture made, its rows [first, end), on the
// thread that made it while the band is in that core's cache.
using TBandDone = std::function<void(const CImage32& picture, int first, int end)>;

}  // namespace gesk
