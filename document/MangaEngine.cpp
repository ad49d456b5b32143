/*
 * Keeps one open document's layers, selections, canvas size and work images in step. New documents
 * go through ResetDocument and AppendCanvasLayer, are filled if an image was given, and end in
 * SetCurrentLayer, which takes the before-edit copies. Edits then change pixels first and report
 * through the On... and Notify... methods, which refresh caches, the dirty rect and the change
 * marks. The before-edit copies are shared state: two flags record whether the last attempt to
 * take each one succeeded, so code that reads them calls EnsureEditCopies first. Hit tests and
 * colour picking read the layers directly and change nothing.
 */
#include "document/MangaEngine.h"

#include <new>

#include "base/MessageText.h"
#include "base/TextHelpers.h"
#include "document/LayerTiles.h"
#include "document/MangaVector.h"
#include "document/VectorLayerView.h"
#include "image/BlendPixel.h"
#include "image/BltParam.h"
#include "image/TileBlit.h"
#include "image/TileImageCopy.h"

namespace gesk {

namespace {

constexpr int kLayerNameMessage = 81;

// The layer's store of its kind sized to w x h (emptied) unless only the
// pyramid levels are to follow the store's size; the levels come out sized
// and empty either way.
void SizeStore(CMangaLayer& layer, int32_t w, int32_t h, bool resize = true) {
  // The store visited depends on the layer's kind, so SetKind has to come before this call.
  VisitLayerTiles(layer, [&](auto& tiles) {
    if (resize) tiles.Resize(w, h);
    LayerTilesOf<decltype(tiles)>::Mipmap(layer).SetSource(&tiles);
  });
}

// The before-edit copy of one depth: a deep copy when the rect is the whole
// store, else the rect copied into place.
template <class TTile>
void RefreshCopyRect(TTile& copy, TTile& store, int32_t x, int32_t y, int32_t w, int32_t h) {
  // A rect copy leaves the rest of the copy as it was, so it is right only if the copy already
  // matched the store outside the rect.
  if (NRECT(x, y, w, h).IsImageRect(store.Width(), store.Height()))
    copy.Assign(store);
  else
    CopyRectInPlace(copy, store, x, y, w, h);
}

// A work store's table at a new size, made aside; Take then gives it to the
// store (or, at that size already, only empties the store), needing no
// memory.
template <class TTiles>
class CResizedStore {
 public:
  // Allocation happens here and only here: if it throws, the store has not been touched yet.
  CResizedStore(TTiles& store, int32_t w, int32_t h)
      : store_(store), same_(store.Width() == w && store.Height() == h) {
    if (!same_) fresh_.Resize(w, h);
  }
  void Take() noexcept {
    // After the swap fresh_ holds the old table, which is released with this object. Until then
    // old and new tables exist side by side.
    if (same_)
      store_.FreeAllTiles();
    else
      store_.Swap(fresh_);
  }

 private:
  TTiles& store_;
  bool same_;
  TTiles fresh_;
};

// The colour picker's blend of one layer sample into the result.
uint32_t PickBlend(uint32_t result, uint32_t color, int32_t mode, int h) {
  switch (mode) {
    case 0:
      return BlendPixelOverOpaque(result, color, h);
    case 1:
      return MultiplyPixelOverOpaque(result, color, h);
    case 2:
      return AddPixelScaled(result, color, h);
    default:
      return result;
  }
}

}  // namespace

CMangaEngine::CMangaEngine(CMangaAlign* align, CMangaSystem* system) : CMangaCore(align, system) {}

CMangaEngine::~CMangaEngine() {
  ClearMergedCache();
  ClearOverlays();
}

// other must be a different engine: this one's lists are cleared before other's counts are read.
// The before-edit copies stay empty here, as SetCanvasSize leaves them.
void CMangaEngine::CopyStructure(const CMangaEngine& other) {
  CopyProperties(other);
  SetCanvasSize(other.GetWidth(), other.GetHeight());
  layers_.Clear();
  for (int32_t i = 0; i < other.GetLayerCount(); ++i)
    if (CMangaLayer* layer = layers_.Add()) layer->SetDocument(this);
  selections_.Clear();
  for (int32_t i = 0; i < other.GetSelectionCount(); ++i)
    if (CMangaSelect* selection = selections_.Add()) selection->SetDocument(this);
}

CVectorList* CMangaEngine::GetCurrentVectorList() const {
  CMangaLayer* layer = GetCurrentLayer();
  return layer && layer->GetType() == kLayerVector ? &layer->GetVectorList() : nullptr;
}

CMangaVector* CMangaEngine::GetVectorObjectAt(int32_t layerIndex, int32_t objectIndex) const {
  CMangaLayer* layer = GetLayer(layerIndex);
  return layer ? layer->GetVectorList().GetItem(objectIndex) : nullptr;
}

// Only links the object to this document. Nothing is marked as modified here; that comes with
// NotifyVectorEdit or its preview form once the object is set up.
CMangaVector* CMangaEngine::InsertVectorObject(CMangaLayer* layer, int32_t index) {
  if (!layer || layer->GetType() != kLayerVector) return nullptr;
  CMangaVector* object = layer->GetVectorList().InsertAt(index);
  if (object) object->SetDocument(this);
  return object;
}

void CMangaEngine::ClearCutMarks() {
  for (int32_t i = 0; i < GetLayerCount(); ++i) {
    CMangaLayer* layer = GetLayer(i);
    if (!layer || layer->GetType() != kLayerVector) continue;
    CVectorList& objects = layer->GetVectorList();
    for (int32_t k = 0; k < objects.GetCount(); ++k) objects.GetItem(k)->SetCutMark(false);
  }
}

// One edit may raise the count more than once: OnLayerRectChanged adds one through AddDirtyRect
// and one here. Compare counts for equality, never by how far they moved.
void CMangaEngine::MarkModified() {
  ++changeCount_;
  SetModified();
  if (CMangaLayer* layer = GetCurrentLayer()) layer->MarkChanged();
}

// Takes canvas coordinates, so callers holding layer pixels add the layer's offset first. The rect
// only grows here, and nothing clips it to the canvas.
void CMangaEngine::AddDirtyRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  ++changeCount_;
  dirtyRect_.Union(NRECT(x, y, w, h));
}

void CMangaEngine::SetCanvasSize(int32_t width, int32_t height) {
  ClampCanvasSize(width, height);
  // Every store's new table is had before anything changes: memory that
  // runs out (std::bad_alloc) leaves the document at its size.
  CResizedStore<CImageTile32> merged(mergedTiles_, width, height);
  CResizedStore<CImageTile8> stroke(strokeMask_, width, height);
  CResizedStore<CImageTile8> stroke2(strokeMask2_, width, height);
  CResizedStore<CImageTile32> stroke32(strokeImage32_, width, height);
  CResizedStore<CImageTile8> work(maskWork_, width, height);
  CResizedStore<CImageTile32> before32(beforeEdit32_, width, height);
  CResizedStore<CImageTile8> before8(beforeEdit8_, width, height);
  CResizedStore<CImageTile1> before1(beforeEdit1_, width, height);
  CResizedStore<CImageTile8> beforeMask(beforeEditMask_, width, height);
  // All the tables exist by now, and each Take below only swaps or empties, so none of the stores
  // can be left at the old size while others have the new one.
  ++changeCount_;
  width_ = width;
  height_ = height;
  ClearMergedCache();
  merged.Take();
  stroke.Take();
  stroke2.Take();
  stroke32.Take();
  work.Take();
  before32.Take();
  before8.Take();
  before1.Take();
  beforeMask.Take();
  // Divides down, so 1001 x 50 gives 250 x 12. ResizePreview replaces this with a size fitted to
  // the navigator.
  previewImage_.Resize(width / 4, height / 4);
}

// Destroys every layer and selection, so pointers to them held by callers are dead afterwards.
bool CMangaEngine::ResetDocument(int32_t width, int32_t height) {
  SetCanvasSize(width, height);
  layers_.Clear();
  selections_.Clear();
  int32_t index;
  if (CMangaSelect* selection = AddSelection(index)) {
    // Uses width_ and height_, not the arguments, because SetCanvasSize may have clamped them. The
    // mask is sized before SetSource, since the pyramid levels take their size from it.
    selection->GetMask().Resize(width_, height_);
    selection->GetMipmap().SetSource(&selection->GetMask());
    selection->ResizePreview();
    selection->ClearPreview();
  }
  // The next layer gets the first id again, which its default name also shows.
  layerIdCounter_ = 0;
  return true;
}

// width and height must already be within the canvas range: the canvas clamps its own copy, while
// the layer is sized with the values as passed. The result is null when no layer could be added.
// The before-edit copies are not taken here; callers finish with SetCurrentLayer.
CMangaLayer* CMangaEngine::AppendCanvasLayer(int32_t width, int32_t height, int32_t kind) {
  ResetDocument(width, height);
  CMangaLayer* layer = layers_.Add();
  if (layer) {
    layer->SetDocument(this);
    layer->SetSize(width, height);
    layer->SetKind(kind);
    SizeStore(*layer, width, height);
    layer->ResizeThumbnails();
    layer->ClearThumbnails();
    const int32_t id = NextLayerId();
    layer->SetId(id);
    layer->SetName(GetMessageText(kLayerNameMessage) + IntToString(id));
    layer->UpdateHistograms();
  }
  return layer;
}

bool CMangaEngine::NewCanvas(int32_t width, int32_t height, int32_t kind) {
  AppendCanvasLayer(width, height, kind);
  // Selecting the layer that is already current is deliberate: it takes the before-edit copies and
  // sizes the work tiles for the new document.
  SetCurrentLayer(GetCurrentLayerIndex());
  return true;
}

// fill must write the store that matches kind, because the pyramid and the before-edit copy are
// made from that one. It runs before SetCurrentLayer so that the copy taken there includes the
// filled pixels.
bool CMangaEngine::CreateFrom(int32_t width, int32_t height, int32_t kind,
                              const std::function<void(CMangaLayer&)>& fill) {
  if (CMangaLayer* layer = AppendCanvasLayer(width, height, kind)) {
    fill(*layer);
    // Passing false keeps the pixels just filled in; resizing here would empty them. The levels
    // come out empty and RefreshAll then builds them.
    SizeStore(*layer, layer->GetWidth(), layer->GetHeight(), false);
    layer->ResizeThumbnails();
    layer->RefreshAll();
    layer->UpdateHistograms();
  }
  SetCurrentLayer(GetCurrentLayerIndex());
  return true;
}

// tiles must not belong to this document, for instance its merged tiles or a layer's store: the
// old content is emptied or destroyed before the copy is made. The same holds for the 8- and 1-bit
// forms.
bool CMangaEngine::CreateFromImage32(const CImageTile32& tiles) {
  return CreateFrom(tiles.Width(), tiles.Height(), kLayer32,
                    [&](CMangaLayer& layer) { layer.GetTile32().Assign(tiles); });
}

bool CMangaEngine::CreateFromImage8(const CImageTile8& tiles) {
  return CreateFrom(tiles.Width(), tiles.Height(), kLayer8,
                    [&](CMangaLayer& layer) { layer.GetTile8().Assign(tiles); });
}

bool CMangaEngine::CreateFromImage1(const CImageTile1& tiles) {
  return CreateFrom(tiles.Width(), tiles.Height(), kLayer1,
                    [&](CMangaLayer& layer) { layer.GetTile1().Assign(tiles); });
}

bool CMangaEngine::CreateFromBitmap32(const CImage32& image) {
  return CreateFrom(image.Width(), image.Height(), kLayer32, [&](CMangaLayer& layer) {
    BlitImage(TBltParam32(), layer.GetTile32(), 0, 0, image);
  });
}

bool CMangaEngine::CreateFromBitmap8(const CImage8& image) {
  return CreateFrom(image.Width(), image.Height(), kLayer8, [&](CMangaLayer& layer) {
    BlitImage(TBltParam8(), layer.GetTile8(), 0, 0, image);
  });
}

bool CMangaEngine::CreateFromBitmap1(const CImage1& image) {
  return CreateFrom(image.Width(), image.Height(), kLayer1, [&](CMangaLayer& layer) {
    BlitImage(TBltParam1(), layer.GetTile1(), 0, 0, image);
  });
}

// With no layers the index ends at 0, finds nothing and the call returns without any change.
// Failed copies are not reported here; the flags keep that for EnsureEditCopies.
void CMangaEngine::SetCurrentLayer(int32_t index) {
  const int32_t count = layers_.GetCount();
  if (index >= count) index = count - 1;
  if (index < 0) index = 0;
  // Read before SetCurrent, or the layer being left could no longer be found. It may be the same
  // layer as the new one when a caller reselects.
  CMangaLayer* old = GetCurrentLayer();
  if (!layers_.GetItem(index)) return;
  layers_.SetCurrent(index);
  TakeLayerCopy();
  TakeMaskCopy();
  ResizeWorkTiles();
  // Histograms wait until a changed layer is left, which spares recomputing them on every edit.
  if (old && old->IsChanged()) {
    old->UpdateHistograms();
    if (old->GetType() == kLayerVector) old->RefreshAll();  // its preview first
  }
}

// The layer is destroyed, so no pointer to it may be used afterwards. The copy is retaken because
// the old one may have shown the deleted layer. No dirty rect or modified mark is set here.
void CMangaEngine::DeleteLayer(int32_t index) {
  if (index < 0 || index >= layers_.GetCount()) return;
  layers_.Delete(index);
  TakeLayerCopy();
}

CMangaSelect* CMangaEngine::AddSelection(int32_t& outIndex) {
  CMangaSelect* selection = selections_.Add(outIndex);
  if (selection) selection->SetDocument(this);
  return selection;
}

// Blends from the bottom layer up, starting with opaque white, so the order of the loop decides
// the colour.
uint32_t CMangaEngine::PickColorAt(int32_t x, int32_t y) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return 0xFFFFFFFFu;
  uint32_t result = 0xFFFFFFFFu;
  for (int32_t i = 0; i < layers_.GetCount(); ++i) {
    const CMangaLayer& layer = *layers_.GetItem(i);
    const int a = layer.GetAlpha();
    if (!layer.IsVisible() || a == 0) continue;
    const int32_t lx = x - layer.GetOffsetX(), ly = y - layer.GetOffsetY();
    uint32_t color = layer.GetColor();
    int h = 0;
    switch (layer.GetType()) {
      case kLayer32:
        color = layer.GetTile32().GetPixel(lx, ly);
        // Pixel alpha times layer opacity, rounded down: alpha 128 on a layer at 128 gives 16384 /
        // 255 = 64. A very faint pixel can reach 0 and is then skipped: alpha 1 at 128 gives 128 /
        // 255 = 0.
        h = int(color >> 24) * a / 255;
        break;
      case kLayer8:
        // The tile holds density only; the colour is the layer's own. Density 200 on a layer at
        // 128 gives 25600 / 255 = 100.
        h = layer.GetTile8().GetPixel(lx, ly) * a / 255;
        break;
      case kLayer1:
        h = layer.GetTile1().GetPixel(lx, ly) ? a : 0;
        break;
      default:
        break;
    }
    if (h > 0) result = PickBlend(result, color, layer.GetMode(), h);
  }
  return result;
}

// Appends to outIndexes without clearing it, and the result tells whether this call added
// anything. Any content above 0 counts as a hit, even a pixel too faint for PickColorAt to blend.
bool CMangaEngine::GetLayersAt(int32_t x, int32_t y, std::vector<int32_t>& outIndexes) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return false;
  const size_t before = outIndexes.size();
  for (int32_t i = layers_.GetCount() - 1; i >= 0; --i) {
    const CMangaLayer& layer = *layers_.GetItem(i);
    if (!layer.IsVisible() || layer.GetAlpha() == 0) continue;
    const int32_t lx = x - layer.GetOffsetX(), ly = y - layer.GetOffsetY();
    bool hit = false;
    switch (layer.GetType()) {
      case kLayer32:
        hit = (layer.GetTile32().GetPixel(lx, ly) >> 24) > 0;
        break;
      case kLayer8:
        hit = layer.GetTile8().GetPixel(lx, ly) > 0;
        break;
      case kLayer1:
        hit = layer.GetTile1().GetPixel(lx, ly) != 0;
        break;
      case kLayerVector: {
        // A single row is enough to test one point. The offset of -y brings row y of the drawing
        // to row 0, and all objects are drawn into it before its alpha is read.
        CImage32 row(width_, 1);
        row.Fill(0);
        TVectorDrawParam param;
        param.offsetY = -y;
        param.aaMode = layer.GetAntiAliasMode();
        const CVectorList& objects = layer.GetVectorList();
        for (int32_t k = 0; k < objects.GetCount(); ++k) objects.GetItem(k)->Render(row, param);
        hit = lx >= 0 && lx < width_ && (row.GetPixel(lx, 0) >> 24) > 0;
        break;
      }
      default:
        break;
    }
    if (hit) outIndexes.push_back(i);
  }
  return outIndexes.size() > before;
}

void CMangaEngine::ResizePreview(int32_t w, int32_t h) {
  naviImage_.Resize(w, h);
  // Doubles from 1/32 at most five times, so the scale never passes 1. For a canvas 4000 wide and
  // a navigator 200 wide, 1/32 gives 125, which is too narrow, and 1/16 gives 250, which is kept.
  double e = 1.0 / 32;
  for (int k = 0; k < 5; ++k)
    if (w > width_ * e) e *= 2;
  const int32_t pw = int32_t(width_ * e), ph = int32_t(height_ * e);
  previewImage_.Resize(pw, ph);
  previewScale_ = e;
  for (int32_t i = 0; i < layers_.GetCount(); ++i) {
    CMangaLayer& layer = *layers_.GetItem(i);
    if (layer.GetType() != kLayerVector) continue;
    // Vector previews share the exact size of previewImage_, so both must be resized together
    // whenever the scale changes.
    layer.GetVectorPreview().Resize(pw, ph);
    layer.UpdateVectorPreview();
  }
}

bool CMangaEngine::TakeLayerCopy() {
  // The old copy is released before the new one is made, so the two never need memory at the same
  // time.
  beforeEdit32_.FreeAllTiles();
  beforeEdit8_.FreeAllTiles();
  beforeEdit1_.FreeAllTiles();
  // Without a current layer the empty copy counts as whole, so EnsureEditCopies does not keep
  // retrying.
  layerCopyWhole_ = true;
  CMangaLayer* layer = GetCurrentLayer();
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

// Works on the current layer, whichever layer the caller edited. It does not set layerCopyWhole_:
// after a failed take, a copied rect does not make the copy complete, and EnsureEditCopies still
// retakes it.
void CMangaEngine::RefreshLayerCopyRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (CMangaLayer* layer = GetCurrentLayer()) {
    VisitLayerTiles(*layer, [&](auto& tiles) {
      using D = LayerTilesOf<decltype(tiles)>;
      RefreshCopyRect(D::BeforeEdit(*this), tiles, x, y, w, h);
    });
  }
  effectImage32_.FreeAllTiles();
  effectImage8_.FreeAllTiles();
}

bool CMangaEngine::TakeMaskCopy() {
  beforeEditMask_.FreeAllTiles();
  maskCopyWhole_ = true;
  if (CMangaSelect* selection = GetCurrentSelection()) {
    try {
      beforeEditMask_.Assign(selection->GetMask());
    } catch (const std::bad_alloc&) {
      beforeEditMask_.FreeAllTiles();
      maskCopyWhole_ = false;
    }
  }
  return maskCopyWhole_;
}

// Retakes only what is missing, and tries the mask even when the layer copy fails again.
bool CMangaEngine::EnsureEditCopies() {
  if (!layerCopyWhole_) TakeLayerCopy();
  if (!maskCopyWhole_) TakeMaskCopy();
  return EditCopiesWhole();
}

void CMangaEngine::RefreshMaskCopyRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (CMangaSelect* selection = GetCurrentSelection())
    RefreshCopyRect(beforeEditMask_, selection->GetMask(), x, y, w, h);
}

void CMangaEngine::ResizeWorkTilesForLayer(CMangaLayer& layer) {
  ResizeWorkTiles();
  VisitLayerTiles(
      layer, [&](auto& tiles) { LayerTilesOf<decltype(tiles)>::Mipmap(layer).SetSource(&tiles); });
}

void CMangaEngine::OnLayerRectChanged(CMangaLayer* layer, int32_t x, int32_t y, int32_t w,
                                      int32_t h) {
  if (!layer) return;
  layer->RefreshRect(x, y, w, h);
  RefreshLayerCopyRect(x, y, w, h);
  // The rect arrives in layer pixels: with the layer at (100, 50), a change at (10, 20) dirties
  // the canvas from (110, 70).
  AddDirtyRect(x + layer->GetOffsetX(), y + layer->GetOffsetY(), w, h);
  MarkModified();
  // MarkModified marks the current layer, which need not be the one passed in, so this one is
  // marked as well.
  layer->MarkChanged();
}

void CMangaEngine::OnLayerCellsChanged(CMangaLayer* layer, const std::vector<NRECT>& cells,
                                       const NRECT& bounds) {
  if (!layer) return;
  layer->RefreshCells(cells, bounds);
  // Dropped here because RefreshLayerCopyRect, which otherwise does it, is not called on this
  // path.
  effectImage32_.FreeAllTiles();
  effectImage8_.FreeAllTiles();
  AddDirtyRect(bounds.x + layer->GetOffsetX(), bounds.y + layer->GetOffsetY(), bounds.width,
               bounds.height);
  MarkModified();
  layer->MarkChanged();
}

// With retake false neither the before-edit copy nor the dirty rect is touched; a caller choosing
// that has to see to both itself.
void CMangaEngine::OnLayerChangedEx(CMangaLayer* layer, bool retake) {
  if (!layer) return;
  layer->ResizeThumbnails();
  layer->ClearThumbnails();
  layer->RefreshAll();
  if (retake) {
    // Throws before the document is marked, so a refused copy leaves the dirty rect and the change
    // count as they were. The layer's caches have already been rebuilt by then.
    if (!TakeLayerCopy()) throw std::bad_alloc();
    InvalidateAll();
  }
  MarkModified();
  layer->MarkChanged();
}

void CMangaEngine::OnLayerReset(CMangaLayer* layer) {
  if (!layer) return;
  layer->ResetCaches();
  if (!TakeLayerCopy()) throw std::bad_alloc();
  InvalidateAll();
  MarkModified();
  layer->MarkChanged();
}

// The selection methods raise only the selection's own mark, not the document's modified state or
// change count. Views therefore have to compare the selection's count too.
void CMangaEngine::OnSelectionRectChanged(CMangaSelect* selection, int32_t x, int32_t y, int32_t w,
                                          int32_t h) {
  if (!selection) return;
  selection->RefreshRect(x, y, w, h);
  RefreshMaskCopyRect(x, y, w, h);
  selection->MarkChanged();
}

// The rect limits only the cache reset; the mask copy is taken again in full.
void CMangaEngine::OnSelectionReplaced(CMangaSelect* selection, int32_t x, int32_t y, int32_t w,
                                       int32_t h) {
  if (!selection) return;
  selection->ResetRect(x, y, w, h);
  if (!TakeMaskCopy()) throw std::bad_alloc();
  selection->MarkChanged();
}

void CMangaEngine::OnSelectionCleared(CMangaSelect* selection) {
  if (!selection) return;
  selection->ClearCaches();
  if (!TakeMaskCopy()) throw std::bad_alloc();
  selection->MarkChanged();
}

// Mirrors OnSelectionCleared, with the caches filled instead of cleared. In both, the mask itself
// must already be changed, because TakeMaskCopy reads it.
void CMangaEngine::OnSelectAll(CMangaSelect* selection) {
  if (!selection) return;
  selection->FillCaches();
  if (!TakeMaskCopy()) throw std::bad_alloc();
  selection->MarkChanged();
}

// event, layer and object may each be null, and the parts that need them are then skipped. The
// before-edit copy is not refreshed here.
void CMangaEngine::VectorEdited(CVectorLayerView* event, CMangaLayer* layer, CMangaVector* object,
                                bool preview) {
  if (event) event->UpdateVectorLayers(GetCurrentLayerIndex());
  if (object) {
    object->ResetThumbnail();
    object->UpdateThumbnail();
  }
  if (layer) {
    layer->MarkChanged();
    if (preview) layer->UpdateVectorPreview();
  }
  // The edited area is not passed in, so the whole canvas is marked dirty.
  InvalidateAll();
  MarkModified();
}

void CMangaEngine::NotifyVectorEditWithPreview(CVectorLayerView* event, CMangaLayer* layer,
                                               CMangaVector* object) {
  VectorEdited(event, layer, object, true);
}

void CMangaEngine::NotifyVectorEdit(CVectorLayerView* event, CMangaLayer* layer,
                                    CMangaVector* object) {
  VectorEdited(event, layer, object, false);
}

}  // namespace gesk
