#pragma once

// Merges the layers of a document, bottom first, into one 32-bit picture of
// a band of canvas rows, flat or tiled. Layers that are neither clipping nor
// masking break the stack into groups; a group whose base has a visible
// clipping or masking layer above it is drawn into a group picture first
// and reaches the band with the base's mode and opacity.

#include <cstdint>
#include <memory>

#include "document/ComposeOptions.h"
#include "image/Image32.h"
#include "image/ImageTile.h"

namespace gesk {

class CMangaEngine;

// The pictures clip groups and vector layers are drawn into. Callers that
// composite band after band keep one, so the pictures are allocated once.
class CComposeScratch {
 public:
  CComposeScratch();
  ~CComposeScratch();
  CComposeScratch(const CComposeScratch&) = delete;
  CComposeScratch& operator=(const CComposeScratch&) = delete;

  struct TPictures;
  TPictures& Pictures() { return *pictures_; }

 private:
  std::unique_ptr<TPictures> pictures_;
};

// The target shows canvas rows band * height .. band * height + height - 1
// and canvas columns -dx .. -dx + width - 1.
void CompositeRows(CMangaEngine& document, CImage32& target, const TComposeOptions& options,
                   int32_t band, int32_t dx, CComposeScratch* scratch = nullptr);
// The same into a tiled target, which ends up with every tile present.
void CompositeTiles(CMangaEngine& document, CImageTile32& target, const TComposeOptions& options,
                    int32_t band, int32_t dx, CComposeScratch* scratch = nullptr);

}  // namespace gesk
