#include "document/MangaEnginePacked.h"

#include <new>
#include <string>

#include "document/MangaEngine.h"

namespace gesk {

CMangaEnginePacked::CMangaEnginePacked(int32_t mode) : mode_(mode) {}

CMangaEnginePacked::~CMangaEnginePacked() = default;

void CMangaEnginePacked::Clear() {
  layers_.clear();
  mask_.reset();
  structure_.reset();
  current_ = maskWidth_ = maskHeight_ = shapeKind_ = 0;
}

bool CMangaEnginePacked::Pack(const CMangaEngine& document) {
  Clear();
  auto structure = std::make_unique<CMangaEngine>(document.GetAlign(), document.GetSystem());
  structure->CopyStructure(document);
  const int32_t count = document.GetLayerCount();
  layers_.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    layers_.push_back(std::make_unique<CMangaLayerPacked>(mode_));
    if (!layers_.back()->Pack(*document.GetLayer(i), structure.get())) {
      Clear();
      return false;
    }
  }
  current_ = document.GetCurrentLayerIndex();
  auto mask = std::make_unique<CTilePacker8>(mode_);
  if (const CMangaSelect* selection = document.GetCurrentSelection()) {
    const CImageTile8& tiles = selection->GetMask();
    if (!mask->Pack(tiles, tiles.GetTileBounds())) {
      Clear();
      return false;
    }
    maskWidth_ = tiles.Width();
    maskHeight_ = tiles.Height();
    shapeKind_ = selection->GetShapeKind();
  } else {
    mask->Pack(CImageTile8(), NRECT());
  }
  mask_ = std::move(mask);
  structure_ = std::move(structure);
  return true;
}

void CMangaEnginePacked::Unpack(CMangaEngine& document, bool inPlace) const {
  if (!structure_ || !mask_) return;
  // Every layer's pixels and the mask are unpacked aside first: memory that
  // runs out, or a damaged record, leaves the document as it was.
  std::vector<TUnpackedStores> stores(inPlace ? 0 : layers_.size());
  CImageTile8 mask;
  if (!inPlace) {
    for (size_t i = 0; i < layers_.size(); ++i)
      layers_[i]->UnpackPixels(stores[i], structure_.get());
    mask.Resize(maskWidth_, maskHeight_);
    if (!mask_->Unpack(mask)) throw std::bad_alloc();
  }
  const std::string name = document.GetName();
  const int64_t createTime = document.GetCreateTime();
  const int32_t revision = document.GetRevision();
  document.CopyStructure(*structure_);
  document.SetName(name);
  document.SetCreateTime(createTime);
  document.SetRevision(revision);
  for (int32_t i = 0; i < int32_t(layers_.size()); ++i)
    if (CMangaLayer* layer = document.GetLayer(i)) {
      if (inPlace)
        layers_[size_t(i)]->UnpackInPlace(*layer, &document);
      else
        layers_[size_t(i)]->Unpack(*layer, &document, stores[size_t(i)]);
    }
  if (CMangaSelect* selection = document.GetCurrentSelection()) {
    CImageTile8& tiles = selection->GetMask();
    if (inPlace) {
      tiles.Resize(maskWidth_, maskHeight_);
      mask_->Unpack(tiles);
    } else {
      tiles.Swap(mask);
    }
    selection->GetMipmap().SetSource(&tiles);
    selection->ResizePreview();
    selection->RebuildCaches();
    selection->GetAnts().Clear();
    selection->GetAnts().Build(tiles);
    selection->SetShapeKind(shapeKind_);
  }
  document.SetCurrentLayer(current_);
}

int64_t CMangaEnginePacked::GetSize() const {
  if (!structure_ || !mask_) return 0;
  int64_t bytes = structure_->GetMemoryUse() + mask_->GetSize();
  for (const auto& layer : layers_) bytes += layer->GetSize();
  return bytes;
}

}  // namespace gesk
