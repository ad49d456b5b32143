#include "document/MangaCore.h"

#include <new>

#include "base/SysHelpers.h"
#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/VectorLayerView.h"
#include "image/TileBlit.h"

namespace gesk {

namespace {

// The before-edit copy of one depth: a deep copy when the rect is the whole
// store, else the rect copied into place.
template <class TParam, class TTile>
void RefreshCopyRect(TTile& copy, TTile& store, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (NRECT(x, y, w, h).IsImageRect(store.Width(), store.Height()))
    copy.Assign(store);
  else
    BlitRect(copy, TParam(), x, y, store, x, y, w, h);
}

}  // namespace

void ClampCanvasSize(int32_t& width, int32_t& height) {
  ClampIntInPlace(width, 1, 32760);
  ClampIntInPlace(height, 1, 32760);
}

CMangaEngine& CMangaCore::Engine() { return static_cast<CMangaEngine&>(*this); }

void CMangaCore::CopyProperties(const CMangaCore& other) {
  modified_ = other.modified_;
  name_ = other.name_;
  createTime_ = other.createTime_;
  revision_ = other.revision_;
  layerIdCounter_ = other.layerIdCounter_;
  width_ = other.width_;
  height_ = other.height_;
  dpi_ = other.dpi_;
}

bool CMangaCore::TakeLayerCopy() {
  beforeEdit32_.FreeAllTiles();
  beforeEdit8_.FreeAllTiles();
  beforeEdit1_.FreeAllTiles();
  layerCopyWhole_ = true;
  CMangaLayer* layer = Engine().GetCurrentLayer();
  if (!layer) {
    effectImage32_.FreeAllTiles();
    effectImage8_.FreeAllTiles();
    return true;
  }
  try {
    VisitLayerTiles(*layer, [&](const auto& tiles) {
      LayerTilesOf<decltype(tiles)>::BeforeEdit(*this).Assign(tiles);
    });
    effectImage32_.Resize(layer->GetWidth(), layer->GetHeight());
    effectImage8_.Resize(layer->GetWidth(), layer->GetHeight());
  } catch (const std::bad_alloc&) {
    // A half-taken copy goes: its room may be what the user needs next.
    beforeEdit32_.FreeAllTiles();
    beforeEdit8_.FreeAllTiles();
    beforeEdit1_.FreeAllTiles();
    effectImage32_.FreeAllTiles();
    effectImage8_.FreeAllTiles();
    layerCopyWhole_ = false;
  }
  return layerCopyWhole_;
}

void CMangaCore::RefreshLayerCopyRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (CMangaLayer* layer = Engine().GetCurrentLayer()) {
    VisitLayerTiles(*layer, [&](auto& tiles) {
      using D = LayerTilesOf<decltype(tiles)>;
      RefreshCopyRect<typename D::BltParam>(D::BeforeEdit(*this), tiles, x, y, w, h);
    });
  }
  effectImage32_.FreeAllTiles();
  effectImage8_.FreeAllTiles();
}

bool CMangaCore::TakeMaskCopy() {
  beforeEditMask_.FreeAllTiles();
  maskCopyWhole_ = true;
  if (CMangaSelect* selection = Engine().GetCurrentSelection()) {
    try {
      beforeEditMask_.Assign(selection->GetMask());
    } catch (const std::bad_alloc&) {
      beforeEditMask_.FreeAllTiles();
      maskCopyWhole_ = false;
    }
  }
  return maskCopyWhole_;
}

bool CMangaCore::EnsureEditCopies() {
  if (!layerCopyWhole_) TakeLayerCopy();
  if (!maskCopyWhole_) TakeMaskCopy();
  return EditCopiesWhole();
}

void CMangaCore::RefreshMaskCopyRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (CMangaSelect* selection = Engine().GetCurrentSelection())
    RefreshCopyRect<TBltParam8>(beforeEditMask_, selection->GetMask(), x, y, w, h);
}

void CMangaCore::ResizeWorkTiles() {
  strokeMask_.Resize(width_, height_);
  strokeMask2_.Resize(width_, height_);
  strokeImage32_.Resize(width_, height_);
}

void CMangaCore::ResizeWorkTilesForLayer(CMangaLayer& layer) {
  ResizeWorkTiles();
  VisitLayerTiles(
      layer, [&](auto& tiles) { LayerTilesOf<decltype(tiles)>::Mipmap(layer).SetSource(&tiles); });
}

void CMangaCore::OnLayerRectChanged(CMangaLayer* layer, int32_t x, int32_t y, int32_t w,
                                    int32_t h) {
  if (!layer) return;
  layer->RefreshRect(x, y, w, h);
  RefreshLayerCopyRect(x, y, w, h);
  Engine().AddDirtyRect(x + layer->GetOffsetX(), y + layer->GetOffsetY(), w, h);
  Engine().MarkModified();
  layer->MarkChanged();
}

void CMangaCore::OnLayerCellsChanged(CMangaLayer* layer, const std::vector<NRECT>& cells,
                                     const NRECT& bounds) {
  if (!layer) return;
  layer->RefreshCells(cells, bounds);
  effectImage32_.FreeAllTiles();
  effectImage8_.FreeAllTiles();
  Engine().AddDirtyRect(bounds.x + layer->GetOffsetX(), bounds.y + layer->GetOffsetY(),
                        bounds.width, bounds.height);
  Engine().MarkModified();
  layer->MarkChanged();
}

void CMangaCore::OnLayerChangedEx(CMangaLayer* layer, bool retake) {
  if (!layer) return;
  layer->ResizeThumbnails();
  layer->ClearThumbnails();
  layer->RefreshAll();
  if (retake) {
    if (!TakeLayerCopy()) throw std::bad_alloc();
    Engine().InvalidateAll();
  }
  Engine().MarkModified();
  layer->MarkChanged();
}

void CMangaCore::OnLayerReset(CMangaLayer* layer) {
  if (!layer) return;
  layer->ResetCaches();
  if (!TakeLayerCopy()) throw std::bad_alloc();
  Engine().InvalidateAll();
  Engine().MarkModified();
  layer->MarkChanged();
}

void CMangaCore::OnSelectionRectChanged(CMangaSelect* selection, int32_t x, int32_t y, int32_t w,
                                        int32_t h) {
  if (!selection) return;
  selection->RefreshRect(x, y, w, h);
  RefreshMaskCopyRect(x, y, w, h);
  selection->MarkChanged();
}

void CMangaCore::OnSelectionReplaced(CMangaSelect* selection, int32_t x, int32_t y, int32_t w,
                                     int32_t h) {
  if (!selection) return;
  selection->ResetRect(x, y, w, h);
  if (!TakeMaskCopy()) throw std::bad_alloc();
  selection->MarkChanged();
}

void CMangaCore::OnSelectionCleared(CMangaSelect* selection) {
  if (!selection) return;
  selection->ClearCaches();
  if (!TakeMaskCopy()) throw std::bad_alloc();
  selection->MarkChanged();
}

void CMangaCore::OnSelectAll(CMangaSelect* selection) {
  if (!selection) return;
  selection->FillCaches();
  if (!TakeMaskCopy()) throw std::bad_alloc();
  selection->MarkChanged();
}

void CMangaCore::VectorEdited(CVectorLayerView* event, CMangaLayer* layer, CMangaVector* object,
                              bool preview) {
  if (event) event->UpdateVectorLayers(Engine().GetCurrentLayerIndex());
  if (object) {
    object->ResetThumbnail();
    object->UpdateThumbnail();
  }
  if (layer) {
    layer->MarkChanged();
    if (preview) layer->UpdateVectorPreview();
  }
  Engine().InvalidateAll();
  Engine().MarkModified();
}

void CMangaCore::NotifyVectorEditWithPreview(CVectorLayerView* event, CMangaLayer* layer,
                                             CMangaVector* object) {
  VectorEdited(event, layer, object, true);
}

void CMangaCore::NotifyVectorEdit(CVectorLayerView* event, CMangaLayer* layer,
                                  CMangaVector* object) {
  VectorEdited(event, layer, object, false);
}

}  // namespace gesk
