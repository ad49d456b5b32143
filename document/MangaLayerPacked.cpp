#include "document/MangaLayerPacked.h"

#include <new>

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

// The store of one kind back at its size, unpacked where it is, with its
// pyramid bound (what a damaged record leaves out stays empty).
template <class TPacker, class TTiles, class TMip>
void UnpackStore(const TPacker* packer, TTiles& store, TMip& mip, int32_t w, int32_t h) {
  store.Resize(w, h);
  if (packer) packer->Unpack(store);
  mip.SetSource(&store);
}

// The store of one kind at its size, unpacked aside; a snapshot that cannot
// be written back whole is refused as memory running out is.
template <class TPacker, class TTiles>
void UnpackAside(const TPacker* packer, TTiles& aside, int32_t w, int32_t h) {
  aside.Resize(w, h);
  if (packer && !packer->Unpack(aside)) throw std::bad_alloc();
}

// The store of one kind takes the pixels unpacked aside, with the pyramid
// built for them.
template <class TTiles, class TMip>
void PutStore(TTiles& aside, TMip& built, TTiles& store, TMip& mip) {
  store.Swap(aside);
  aside.FreeAllTiles();
  mip.SetSource(&store);
  SwapLevels(mip, built);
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

void CMangaLayerPacked::UnpackPixels(TUnpackedStores& stores, CMangaCore* document) const {
  if (!copy_) return;
  switch (copy_->GetType()) {
    case kLayer1:
      UnpackAside(packer1_.get(), stores.tiles1, width_, height_);
      stores.mipmap1.SetSource(&stores.tiles1);
      stores.mipmap1.BuildLevels();
      break;
    case kLayer8: {
      UnpackAside(packer8_.get(), stores.tiles8, width_, height_);
      stores.mipmap8.SetSource(&stores.tiles8);
      stores.mipmap8.BuildAll();
      // The screen and its bits, built by a layer of the snapshot's kind
      // lent the pixels.
      CMangaLayer lender;
      lender.SetDocument(document);
      lender.SetKind(kLayer8);
      lender.GetTile8().Swap(stores.tiles8);
      try {
        lender.PrepareProperties(copy_->GetProperties(), stores.screen);
      } catch (...) {
        lender.GetTile8().Swap(stores.tiles8);
        throw;
      }
      lender.GetTile8().Swap(stores.tiles8);
      break;
    }
    case kLayer32:
      UnpackAside(packer32_.get(), stores.tiles32, width_, height_);
      stores.mipmap32.SetSource(&stores.tiles32);
      stores.mipmap32.BuildAll();
      break;
    default:
      break;
  }
}

void CMangaLayerPacked::Unpack(CMangaLayer& layer, CMangaCore* document) const {
  TUnpackedStores stores;
  UnpackPixels(stores, document);
  Unpack(layer, document, stores);
}

void CMangaLayerPacked::Unpack(CMangaLayer& layer, CMangaCore* document,
                               TUnpackedStores& stores) const {
  Put(layer, document, &stores);
}

void CMangaLayerPacked::UnpackInPlace(CMangaLayer& layer, CMangaCore* document) const {
  Put(layer, document, nullptr);
}

void CMangaLayerPacked::Put(CMangaLayer& layer, CMangaCore* document,
                            TUnpackedStores* stores) const {
  if (!copy_) return;
  if (!stores && layer.GetType() == kLayer8) {
    // In place the screen and its bits are made anew: the old ones go
    // first, so that the two are never held together.
    CHalftoneData none;
    layer.SwapHalftone(none, 0, layer.GetHalftoneLine());
    EmptyStore(layer.GetTile1(), layer.GetMipmap1());
  }
  layer.CopyProperties(*copy_, document);
  // A layer holds the pixels of its own kind only (an 8-bit layer keeps its
  // halftone screen in the 1-bit store).
  switch (layer.GetType()) {
    case kLayer1:
      EmptyStore(layer.GetTile32(), layer.GetMipmap32());
      EmptyStore(layer.GetTile8(), layer.GetMipmap8());
      if (stores) {
        PutStore(stores->tiles1, stores->mipmap1, layer.GetTile1(), layer.GetMipmap1());
      } else {
        UnpackStore(packer1_.get(), layer.GetTile1(), layer.GetMipmap1(), width_, height_);
        layer.GetMipmap1().BuildLevels();
      }
      break;
    case kLayer8:
      EmptyStore(layer.GetTile32(), layer.GetMipmap32());
      if (stores) {
        PutStore(stores->tiles8, stores->mipmap8, layer.GetTile8(), layer.GetMipmap8());
        layer.TakeProperties(stores->screen);
      } else {
        UnpackStore(packer8_.get(), layer.GetTile8(), layer.GetMipmap8(), width_, height_);
        layer.GetMipmap8().BuildAll();
        // The screen CopyProperties set up stays (a second one built now
        // would need room beside it); its bits take the store's size.
        if (layer.GetHalftoneType() != 0) {
          layer.GetTile1().Resize(width_, height_);
          layer.GetMipmap1().SetSource(&layer.GetTile1());
        }
        layer.RebuildHalftone();
      }
      break;
    case kLayer32:
      EmptyStore(layer.GetTile8(), layer.GetMipmap8());
      EmptyStore(layer.GetTile1(), layer.GetMipmap1());
      if (stores) {
        PutStore(stores->tiles32, stores->mipmap32, layer.GetTile32(), layer.GetMipmap32());
      } else {
        UnpackStore(packer32_.get(), layer.GetTile32(), layer.GetMipmap32(), width_, height_);
        layer.GetMipmap32().BuildAll();
      }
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
