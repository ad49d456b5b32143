#include "document/MangaEnginePacked.h"

#include <new>
#include <string>

#include "document/MangaEngine.h"

namespace gesk {

void CMangaEnginePacked::FinishSelection(CMangaSelect& selection) const {
  CImageTile8& tiles = selection.GetMask();
  selection.GetMipmap().SetSource(&tiles);
  selection.ResizePreview();
  selection.RebuildCaches();
  selection.GetAnts().Clear();
  selection.GetAnts().Build(tiles);
  selection.SetShapeKind(shapeKind_);
}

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
  if (inPlace) {
    UnpackInPlace(document);
    return;
  }
  // The whole document is built aside first (every layer with its pixels,
  // properties and objects, the selections with the mask), owned meanwhile
  // by the snapshot's structure, which has the document's size and
  // resolution: memory that runs out, or a damaged record, leaves the
  // document as it was. Then the lists are swapped in, needing no memory.
  CMangaEngine::CLayerList layers;
  for (int32_t i = 0; i < structure_->GetLayerCount(); ++i)
    if (CMangaLayer* layer = layers.Add()) layer->SetDocument(structure_.get());
  for (int32_t i = 0; i < int32_t(layers_.size()); ++i)
    if (CMangaLayer* layer = layers.GetItem(i)) {
      TUnpackedStores stores;
      layers_[size_t(i)]->UnpackPixels(stores, structure_.get());
      layers_[size_t(i)]->Unpack(*layer, structure_.get(), stores);
    }
  CMangaEngine::CSelectList selections;
  for (int32_t i = 0; i < structure_->GetSelectionCount(); ++i)
    if (CMangaSelect* selection = selections.Add()) selection->SetDocument(&document);
  if (CMangaSelect* selection = selections.GetCurrent()) {
    CImageTile8& tiles = selection->GetMask();
    tiles.Resize(maskWidth_, maskHeight_);
    if (!mask_->Unpack(tiles)) throw std::bad_alloc();
    FinishSelection(*selection);
  }
  // Its name, create time and revision stay the document's own.
  document.SetCanvasSize(structure_->GetWidth(), structure_->GetHeight());
  document.SetDpi(structure_->GetDpi());
  document.SetLayerIdCounter(structure_->GetLayerIdCounter());
  if (structure_->IsModified())
    document.SetModified();
  else
    document.ClearModified();
  document.GetLayers().Swap(layers);
  document.GetSelections().Swap(selections);
  for (int32_t i = 0; i < document.GetLayerCount(); ++i) {
    CMangaLayer* layer = document.GetLayer(i);
    layer->SetDocument(&document);
    CVectorList& objects = layer->GetVectorList();
    for (int32_t k = 0; k < objects.GetCount(); ++k) objects.GetItem(k)->SetDocument(&document);
  }
  // The page swapped out goes before the current layer's copies are taken,
  // so the two pages are never held beside those copies.
  layers.Clear();
  selections.Clear();
  // (What the current layer's change asks of its caches follows when memory
  // allows, else at their next refresh: the document is whole either way.)
  try {
    document.SetCurrentLayer(current_);
  } catch (const std::bad_alloc&) {
  }
}

void CMangaEnginePacked::UnpackInPlace(CMangaEngine& document) const {
  const std::string name = document.GetName();
  const int64_t createTime = document.GetCreateTime();
  const int32_t revision = document.GetRevision();
  document.CopyStructure(*structure_);
  document.SetName(name);
  document.SetCreateTime(createTime);
  document.SetRevision(revision);
  for (int32_t i = 0; i < int32_t(layers_.size()); ++i)
    if (CMangaLayer* layer = document.GetLayer(i))
      layers_[size_t(i)]->UnpackInPlace(*layer, &document);
  if (CMangaSelect* selection = document.GetCurrentSelection()) {
    CImageTile8& tiles = selection->GetMask();
    tiles.Resize(maskWidth_, maskHeight_);
    mask_->Unpack(tiles);
    FinishSelection(*selection);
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
