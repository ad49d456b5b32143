#pragma once

// A whole layer kept by the undo history: a copy of the layer without its
// pixels (properties, kind, id, link group, thumbnails, and the objects of
// a vector layer), and its pixel store packed whole.

#include <cstdint>
#include <memory>

#include "document/TilePacker.h"

namespace gesk {

class CMangaCore;
class CMangaLayer;

class CMangaLayerPacked {
 public:
  explicit CMangaLayerPacked(int32_t mode = kPackSnappy);
  ~CMangaLayerPacked();
  CMangaLayerPacked(const CMangaLayerPacked&) = delete;
  CMangaLayerPacked& operator=(const CMangaLayerPacked&) = delete;

  void Clear();
  // Replaces the snapshot by one of layer; document owns the copy. False,
  // holding nothing, when the pixels could not be packed.
  bool Pack(const CMangaLayer& layer, CMangaCore* document);
  // Turns layer (owned by document) back into the snapshot: properties and
  // kind, pixels, pyramid and halftone screen. The stores of other kinds
  // are emptied. Without a snapshot nothing happens.
  void Unpack(CMangaLayer& layer, CMangaCore* document) const;
  // The packed pixels' bytes; a vector layer's copy counts as its memory
  // use; 0 without a snapshot.
  int64_t GetSize() const;

  const CMangaLayer* GetLayerCopy() const { return copy_.get(); }

 private:
  std::unique_ptr<CMangaLayer> copy_;
  int32_t mode_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::unique_ptr<CTilePacker32> packer32_;
  std::unique_ptr<CTilePacker8> packer8_;
  std::unique_ptr<CTilePacker1> packer1_;
};

}  // namespace gesk
