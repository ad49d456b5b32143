#include "document/MangaLayerPacked.h"

#include "document/MangaLayer.h"
#include "document/PyramidLevels.h"

namespace gesk {

namespace {

template <class TPacker, class TTiles>
std::unique_ptr<TPacker> PackStore(int32_t mode, const TTiles& store) {
  auto packer = std::make_unique<TPacker>(mode);
  if (!packer->Pack(store, store.GetTileBounds())) return nullptr;
  return packer;
}

// The store of one kind back at its size, unpacked, with its pyramid.
template <class TPacker, class TTiles, class TMip>
void UnpackStore(const TPacker* packer, TTiles& store, TMip& mip, int32_t w, int32_t h) {
  store.Resize(w, h);
  if (packer) packer->Unpack(store);
  mip.SetSource(&store);
}

template <class TTiles, class TMip>
void EmptyStore(TTiles& store, TMip& mip) {
  store.FreeAllTiles();
  FreeLevels(mip);
}

}  // namespace

CMangaLayerPacked::CMangaLayerPacked(int32_t mode) : mode_(mode) {}

CMangaLayerPacked::~CMangaLayerPacked() = default;

void CMangaLayerPacked::Clear() {
  copy_.reset();
  packer32_.reset();
  packer8_.reset();
  packer1_.reset();
  width_ = height_ = 0;
}

bool CMangaLayerPacked::Pack(const CMangaLayer& layer, CMangaCore* document) {
  Clear();
  auto copy = std::make_unique<CMangaLayer>();
  copy->CopyProperties(layer, document);  // an 8-bit copy takes the halftone setting too
  bool packed = true;
  switch (layer.GetType()) {
    case kLayer1:
      packer1_ = PackStore<CTilePacker1>(mode_, layer.GetTile1());
      packed = packer1_ != nullptr;
      break;
    case kLayer8:
      packer8_ = PackStore<CTilePacker8>(mode_, layer.GetTile8());
      packed = packer8_ != nullptr;
      break;
    case kLayer32:
      packer32_ = PackStore<CTilePacker32>(mode_, layer.GetTile32());
      packed = packer32_ != nullptr;
      break;
    default:
      break;
  }
  if (!packed) {
    Clear();
    return false;
  }
  copy_ = std::move(copy);
  width_ = layer.GetWidth();
  height_ = layer.GetHeight();
  return true;
}

void CMangaLayerPacked::Unpack(CMangaLayer& layer, CMangaCore* document) const {
  if (!copy_) return;
  layer.CopyProperties(*copy_, document);
  // A layer holds the pixels of its own kind only (an 8-bit layer keeps its
  // halftone screen in the 1-bit store).
  switch (layer.GetType()) {
    case kLayer1:
      EmptyStore(layer.GetTile32(), layer.GetMipmap32());
      EmptyStore(layer.GetTile8(), layer.GetMipmap8());
      UnpackStore(packer1_.get(), layer.GetTile1(), layer.GetMipmap1(), width_, height_);
      layer.GetMipmap1().BuildLevels();
      break;
    case kLayer8:
      EmptyStore(layer.GetTile32(), layer.GetMipmap32());
      UnpackStore(packer8_.get(), layer.GetTile8(), layer.GetMipmap8(), width_, height_);
      layer.GetMipmap8().BuildAll();
      layer.SetHalftoneFromProperties();
      layer.RebuildHalftone();
      break;
    case kLayer32:
      EmptyStore(layer.GetTile8(), layer.GetMipmap8());
      EmptyStore(layer.GetTile1(), layer.GetMipmap1());
      UnpackStore(packer32_.get(), layer.GetTile32(), layer.GetMipmap32(), width_, height_);
      layer.GetMipmap32().BuildAll();
      break;
    default:
      EmptyStore(layer.GetTile32(), layer.GetMipmap32());
      EmptyStore(layer.GetTile8(), layer.GetMipmap8());
      EmptyStore(layer.GetTile1(), layer.GetMipmap1());
      break;
  }
}

int64_t CMangaLayerPacked::GetSize() const {
  if (packer1_) return packer1_->GetSize();
  if (packer8_) return packer8_->GetSize();
  if (packer32_) return packer32_->GetSize();
  return copy_ ? copy_->GetMemoryUse() : 0;
}

}  // namespace gesk
