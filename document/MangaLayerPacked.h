#pragma once

// A whole layer kept by the undo history: a copy of the layer without its
// pixels (properties, kind, id, link group, thumbnails, and the objects of
// a vector layer), and its pixel store packed whole.

#include <cstdint>
#include <memory>

#include "document/MangaLayer.h"
#include "document/TilePacker.h"
#include "image/ImageTile.h"
#include "image/Mipmap.h"

namespace gesk {

class CMangaCore;
class CMangaLayer;

// The pixels of a layer snapshot unpacked into stores of their own, with
// their pyramid and an 8-bit layer's screen, to go into the layer once
// everything that needs memory is had.
struct TUnpackedStores {
  CImageTile32 tiles32;
  CImageTile8 tiles8;
  CImageTile1 tiles1;
  CMangaMipmap32 mipmap32;
  CMangaMipmap8 mipmap8;
  CMangaMipmap1 mipmap1;
  TPreparedProperties screen;
};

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
  // std::bad_alloc when memory for the pixels runs out or a record of them
  // is damaged; the layer is then left as it was.
  void Unpack(CMangaLayer& layer, CMangaCore* document) const;
  // The two halves of Unpack: the pixels unpacked aside, touching no layer
  // (std::bad_alloc as above), then the layer turned into the snapshot with
  // them (taken from stores).
  void UnpackPixels(TUnpackedStores& stores, CMangaCore* document) const;
  void Unpack(CMangaLayer& layer, CMangaCore* document, TUnpackedStores& stores) const;
  // As Unpack, writing the pixels straight into the layer's own stores: no
  // memory beyond the tiles they fill, for putting back a change that ran
  // out part way while memory is short. What runs out here leaves the layer
  // part way; a damaged record leaves its cells empty.
  void UnpackInPlace(CMangaLayer& layer, CMangaCore* document) const;
  // The packed pixels' bytes; a vector layer's copy counts as its memory
  // use; 0 without a snapshot.
  int64_t GetSize() const;

  const CMangaLayer* GetLayerCopy() const { return copy_.get(); }
  // The packed pixels of the layer's kind; null for other kinds.
  const CTilePacker32* GetPacker32() const { return packer32_.get(); }
  const CTilePacker8* GetPacker8() const { return packer8_.get(); }
  const CTilePacker1* GetPacker1() const { return packer1_.get(); }

 private:
  // Unpack with the stores unpacked aside, or in place without them.
  void Put(CMangaLayer& layer, CMangaCore* document, TUnpackedStores* stores) const;

  std::unique_ptr<CMangaLayer> copy_;
  int32_t mode_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::unique_ptr<CTilePacker32> packer32_;
  std::unique_ptr<CTilePacker8> packer8_;
  std::unique_ptr<CTilePacker1> packer1_;
};

}  // namespace gesk
