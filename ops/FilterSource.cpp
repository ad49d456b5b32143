/*
 * Hooks a copy of the layer's tiles into the filter's prepare, which ApplyLayerFilter runs before
 * recording the step.
 */
#include "ops/FilterSource.h"

#include "document/MangaLayer.h"

namespace gesk {

std::shared_ptr<TLayerCopy> CopyLayerInPrepare(TLayerFilter& filter) {
  auto copy = std::make_shared<TLayerCopy>();
  // The capture shares ownership, so the copy lives as long as the filter or the caller holds it.
  filter.prepare = [copy](CMangaLayer& layer) {
    switch (layer.GetType()) {
      case kLayer32:
        copy->tiles32.Assign(layer.GetTile32());
        break;
      case kLayer8:
        copy->tiles8.Assign(layer.GetTile8());
        break;
      case kLayer1:
        copy->tiles1.Assign(layer.GetTile1());
        break;
      default:
        break;
    }
    return true;
  };
  return copy;
}

}  // namespace gesk
