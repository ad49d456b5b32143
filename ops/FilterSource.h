#pragma once

// The source of a filter that reads the layer while writing it: a copy of
// the current layer's tiles of its depth, taken by the apply road's prepare
// step, before the undo step is recorded, so that a copy that cannot be had
// changes nothing.

#include <memory>

#include "image/ImageTile.h"
#include "ops/FilterFrame.h"

namespace gesk {

struct TLayerCopy {
  CImageTile32 tiles32;
  CImageTile8 tiles8;
  CImageTile1 tiles1;
};

// Sets the filter's prepare to fill the returned copy (only the current
// layer's depth).
std::shared_ptr<TLayerCopy> CopyLayerInPrepare(TLayerFilter& filter);

}  // namespace gesk
