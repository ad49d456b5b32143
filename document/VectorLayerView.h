#pragma once

// What the document's vector-object notifications ask of the canvas input
// controller that reports them: its view re-renders the object caches of a
// vector layer. The controller implements it; tests pass a fake.

#include <cstdint>

namespace gesk {

class CVectorLayerView {
 public:
  virtual ~CVectorLayerView() = default;
  // Re-renders the vector layer at the index (every layer for -1) into its
  // view cache for the visible part of the canvas.
  virtual void UpdateVectorLayers(int32_t layerIndex) = 0;
};

}  // namespace gesk
