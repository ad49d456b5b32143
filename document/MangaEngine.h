#pragma once

// One open document: the layer stack (index 0 at the bottom; the current
// layer is the list's current item), the selections (a document always has
// at least one once it holds content), the rectangle changed since the
// navigator last looked, the caches of the composited image, the saved snap
// guides and the reshaping flag.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Progress.h"
#include "document/ComposeOptions.h"
#include "document/MangaCore.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/SnapData.h"
#include "image/ClassArray.h"
#include "image/NRect.h"

namespace gesk {

class COverlayImage;
class CVectorLayerView;

// Whole-canvas turns and mirrors, by RotateCanvas's code. (The undo step of a
// turn records sub-codes of its own.)
enum : int32_t {
  kCanvasRotateCW = 0,
  kCanvasRotateCCW = 1,
  kCanvasMirror = 2,  // left to right
  kCanvasFlip = 3,    // top to bottom
  kCanvasRotate180 = 4,
};

class CMangaEngine : public CMangaCore {
 public:
  static constexpr int32_t kMaxLayers = 256;
  static constexpr int32_t kMaxSelections = 16;
  using CLayerList = class_array2<CMangaLayer, kMaxLayers>;
  using CSelectList = class_array2<CMangaSelect, kMaxSelections>;

  CMangaEngine(CMangaAlign* align, CMangaSystem* system);
  ~CMangaEngine();

  // The properties and canvas size of other, with as many empty default
  // layers and selections as it holds; the pixels follow separately.
  void CopyStructure(const CMangaEngine& other);

  CLayerList& GetLayers() { return layers_; }
  const CLayerList& GetLayers() const { return layers_; }
  CSelectList& GetSelections() { return selections_; }
  const CSelectList& GetSelections() const { return selections_; }
  int32_t GetLayerCount() const { return layers_.GetCount(); }
  int32_t GetSelectionCount() const { return selections_.GetCount(); }
  // Null outside 0..count - 1.
  CMangaLayer* GetLayer(int32_t index) const { return layers_.GetItem(index); }
  CMangaLayer* GetCurrentLayer() const { return layers_.GetCurrent(); }
  // -1 while there is no layer.
  int32_t GetCurrentLayerIndex() const { return layers_.GetCurrentIndex(); }
  CMangaSelect* GetSelection(int32_t index) const { return selections_.GetItem(index); }
  CMangaSelect* GetCurrentSelection() const { return selections_.GetCurrent(); }

  // Set while a whole-document resize, resample, rotation or layer kind
  // conversion runs; windows, views and the navigator wait meanwhile.
  bool IsReshaping() const { return reshaping_ != 0; }
  void SetReshaping(bool flag) { reshaping_ = flag ? 1 : 0; }

  // Floating images over the composite: nothing adds one, so there are none.
  COverlayImage* GetOverlay(int32_t) const { return nullptr; }
  int32_t GetOverlayCount() const { return 0; }
  void ClearOverlays() {}

  // The canvas rect changed since the navigator last refreshed; the
  // navigator clears it.
  NRECT* GetDirtyRect() { return &dirtyRect_; }
  std::vector<CSnapData>& GetSnapList() { return snaps_; }

  // The current layer's objects when it is a vector layer, else null.
  CVectorList* GetCurrentVectorList() const;
  // Null for a missing layer or object.
  CMangaVector* GetVectorObjectAt(int32_t layerIndex, int32_t objectIndex) const;
  // A new default object at index of a vector layer's list, owned by this
  // document; null for a null or non-vector layer or a full list.
  CMangaVector* InsertVectorObject(CMangaLayer* layer, int32_t index);
  // Clears the cut mark of every object of every vector layer.
  void ClearCutMarks();

  // Modified mark, and the current layer's changed mark.
  void MarkModified();
  void AddDirtyRect(int32_t x, int32_t y, int32_t w, int32_t h);
  void InvalidateAll() { AddDirtyRect(0, 0, width_, height_); }
  // Grows with every change marked through the two above and with each
  // canvas resize; views compare it (with the layers' and selections' own
  // counts) to know whether a picture they keep still shows the document.
  uint64_t GetChangeCount() const { return changeCount_; }

  // Before-edit copies of the current layer and selection, taken into the
  // core's stores (GetBeforeEditImage32 and the like). Without a current
  // layer or selection the copies are only emptied. When memory runs out
  // the copy is left empty and marked not whole (false); readers call
  // EnsureEditCopies first.
  bool TakeLayerCopy();
  // After the current layer changed in a rect of layer pixels.
  void RefreshLayerCopyRect(int32_t x, int32_t y, int32_t w, int32_t h);
  bool TakeMaskCopy();
  // Both copies hold what they copy; false while one could not be taken.
  bool EditCopiesWhole() const { return layerCopyWhole_ && maskCopyWhole_; }
  // Takes again a copy that is not whole; false when memory still runs out
  // (the caller tells the user and does nothing).
  bool EnsureEditCopies();
  void RefreshMaskCopyRect(int32_t x, int32_t y, int32_t w, int32_t h);
  // ResizeWorkTiles, and the layer's own pyramid levels sized, not built.
  void ResizeWorkTilesForLayer(CMangaLayer& layer);

  // Change notifications, called after pixels changed. The layer ones
  // refresh the layer's caches, the before-edit copy, the dirty rect and the
  // modified marks; the selection ones its caches and copy. A null layer or
  // selection changes nothing. Those that take a copy whole throw
  // std::bad_alloc when it cannot be taken, so that the edit calling them
  // is taken back as for any other allocation refused part way.
  void OnLayerRectChanged(CMangaLayer* layer, int32_t x, int32_t y, int32_t w, int32_t h);
  // OnLayerRectChanged for a change that stayed inside the given tile-grid
  // rects (layer pixels) within bounds, with the before-edit copy already
  // brought level by the caller: costs the tiles changed, not the bounds.
  void OnLayerCellsChanged(CMangaLayer* layer, const std::vector<NRECT>& cells,
                           const NRECT& bounds);
  void OnLayerChanged(CMangaLayer* layer) { OnLayerChangedEx(layer, true); }
  void OnLayerChangedEx(CMangaLayer* layer, bool retake);
  void OnLayerReset(CMangaLayer* layer);
  void OnSelectionRectChanged(CMangaSelect* selection, int32_t x, int32_t y, int32_t w, int32_t h);
  void OnSelectionReplaced(CMangaSelect* selection, int32_t x, int32_t y, int32_t w, int32_t h);
  void OnSelectionCleared(CMangaSelect* selection);
  void OnSelectAll(CMangaSelect* selection);
  // After a vector object was added or edited (object may be null).
  void NotifyVectorEditWithPreview(CVectorLayerView* event, CMangaLayer* layer,
                                   CMangaVector* object);
  // The same without re-rendering the layer's preview image.
  void NotifyVectorEdit(CVectorLayerView* event, CMangaLayer* layer, CMangaVector* object);

  // The only place the canvas size changes (clamped to 1..32760): empties
  // the composited caches, the work images and the before-edit copies.
  // Layers and selections are left to the caller.
  void SetCanvasSize(int32_t width, int32_t height);
  // An empty document with one canvas-sized empty selection; the layer ids
  // start again.
  bool ResetDocument(int32_t width, int32_t height);
  // A document of one layer of the kind (0 1bpp, 1 8bpp, 2 32bpp), named
  // "Layer1" in English. Sizes are taken as given (clamp them first).
  bool NewCanvas(int32_t width, int32_t height, int32_t kind);
  // A one-layer document holding a copy of the image.
  bool CreateFromImage32(const CImageTile32& tiles);
  bool CreateFromImage8(const CImageTile8& tiles);
  bool CreateFromImage1(const CImageTile1& tiles);
  bool CreateFromBitmap32(const CImage32& image);
  bool CreateFromBitmap8(const CImage8& image);
  bool CreateFromBitmap1(const CImage1& image);

  // Clamps the index to the stack, makes it the current and only marked
  // layer and takes the before-edit copies; the layer left behind gets its
  // histograms when it was changed.
  void SetCurrentLayer(int32_t index);
  // Removes and destroys a layer; the caller pushes the undo step and picks
  // the current layer.
  void DeleteLayer(int32_t index);
  // A new empty selection, or null when 16 are held.
  CMangaSelect* AddSelection(int32_t& outIndex);

  // Layer management. The callers push their undo steps first.
  // A new canvas-sized layer of the kind above the current one, named
  // "Layer" and its new id, made current; null (nothing changed) when 256
  // layers are held. outIndex is where it goes either way.
  CMangaLayer* InsertLayer32(int32_t& outIndex);
  CMangaLayer* InsertLayer8(int32_t& outIndex);
  CMangaLayer* InsertLayer1(int32_t& outIndex);
  CMangaLayer* InsertVectorLayer(int32_t& outIndex);
  // A full copy of the current layer above it with a new id, named "Copy at"
  // and the old name unless that already says so; made current.
  CMangaLayer* DuplicateLayer(int32_t& outIndex);
  // Whether the current layer can be combined into the one below: both
  // unlocked raster layers of one kind and mode; a clipping or masking
  // layer only at 32 bits onto a clip base.
  bool CanMergeDown() const;
  // Combines layer index into the one below at their relative offset, as
  // the upper layer's opacity, clipping or masking says; the lower layer
  // becomes current.
  void MergeDown(int32_t index);
  // The same for 1- and 8-bit layers whose ink colour is not black: the
  // colour's darkness is kept as density, or as ink set or cleared.
  bool CanMergeDownByColour() const;
  void MergeDownByColour(int32_t index);
  // Kind conversions of the current layer (nothing when it already has the
  // kind or cannot be converted); progress once per row.
  void ConvertToMono(TProgressCallback progress);
  void ConvertToGray(bool useColour, TProgressCallback progress);
  void ConvertToColor(TProgressCallback progress);
  // 32-bit current layer: every pixel over opaque white; or every pixel the
  // colour, as opaque as it was dark.
  void MakeOpaqueOnWhite(TProgressCallback progress);
  void LumaToAlpha(uint32_t colour, TProgressCallback progress);
  // 8-bit current layer with a halftone: the screen becomes the densities
  // (255 or 0) and the halftone is turned off.
  void FixHalftone(TProgressCallback progress);
  bool CanClipLayer(int32_t index) const;
  bool CanMaskLayer(int32_t index) const;
  // Links the layer with the current one, or unlinks it; a group left with
  // one layer is dissolved.
  void ToggleLayerLink(int32_t index);
  bool HasHalftoneLayers() const;
  bool HasColouredInkLayers() const;
  // 32 when a visible layer or object shows colour other than black and
  // white, else 8.
  int32_t GetRequiredBitDepth() const;
  int32_t CountComicGuides() const;
  // Appends the face of every text object not in the list yet.
  void CollectFontNames(std::vector<std::string>& names) const;
  // Clears the mark a pending cut leaves on every object (an undo or redo
  // cancels it); the objects marked in the object panel stay marked.
  void DeselectAllObjects();
  // After the resolution changed: halftone screens and text images again.
  void RefreshHalftonesAndText();
  // Estimated bytes of the work images, caches, layers and selections.
  int64_t GetMemoryUse() const;

  // Whole-document transforms: every layer and selection, with the
  // reshaping flag set meanwhile. Sizes are clamped to the canvas range; a
  // resample scales by the sizes as asked. Each returns true.
  bool ResampleDocument(int32_t width, int32_t height, TProgressCallback progress);
  // The old canvas placed in the new one by the anchor (0..8, rows of three
  // from the top left).
  bool ResizeCanvas(int32_t width, int32_t height, int32_t anchor, TProgressCallback progress);
  // The new canvas is the rect, in old canvas coordinates.
  bool ResizeCanvasToRect(const NRECT& rect, TProgressCallback progress);
  // Crops the canvas, every layer and every selection to the rect (old
  // canvas coordinates). An empty rect would leave no canvas: false, nothing
  // changed.
  bool TrimToRect(const NRECT& rect, TProgressCallback progress);
  bool RotateCanvas(int32_t code, TProgressCallback progress);

  // The colour the visible layers give at a canvas point over opaque white,
  // for the colour picker; white outside the canvas.
  uint32_t PickColorAt(int32_t x, int32_t y) const;
  // The visible layers with content at a canvas point, top layer first.
  bool GetLayersAt(int32_t x, int32_t y, std::vector<int32_t>& outIndexes) const;

  // Sizes the navigator image and picks the preview scale: the smallest of
  // 1/32 .. 1 at which the canvas is at least as wide as the navigator.
  void ResizePreview(int32_t w, int32_t h);

  // Flattening: the whole document merged strip by strip. Each returns 0
  // without touching the target while another long operation holds the busy
  // flag, else 1. The tiled forms composite only the 256-row bands that meet
  // [firstRow, firstRow + rowCount) into a freshly sized, empty target.
  int32_t FlattenToImage32(CImage32& target, const TComposeOptions& options,
                           TProgressCallback progress);
  int32_t FlattenToTile32(CImageTile32& target, const TComposeOptions& options, int32_t firstRow,
                          int32_t rowCount, TProgressCallback progress);
  int32_t FlattenToTile8(CImageTile8& target, const TComposeOptions& options, int32_t firstRow,
                         int32_t rowCount, TProgressCallback progress);
  // Band index of 256 rows into tiles of the canvas width; whether the band
  // starts inside (or at the end of) the canvas.
  bool CompositeStrip(CImageTile32& tiles, int32_t band, const TComposeOptions& options);

  // One merged canvas pixel, uncached; 0 outside the canvas's columns.
  uint32_t GetMergedPixel(int32_t x, int32_t y);
  uint32_t GetMergedPixelEx(int32_t x, int32_t y, bool blackInk, bool skipDraft);
  uint32_t GetMergedPixelOn(int32_t x, int32_t y, uint32_t background, bool blackInk);
  // Through the 128 x 128 tile cache (transparent background, halftones as
  // densities); 0 outside the canvas.
  uint32_t GetMergedPixelCached(int32_t x, int32_t y);
  // Fills the cache tiles of tile row `row` that are missing, the band
  // composited once (the pixels GetMergedPixelCached would make).
  void FillMergedTileRow(int32_t row);
  // A merged canvas row through the row cache, composited 64 rows at a time;
  // with tintSelection the selection shows in it. Null outside the canvas.
  // The cache keeps whichever form filled it: clear it before switching.
  const uint32_t* GetMergedRow(int32_t row, bool tintSelection);
  // Layer edits leave the caches as they are: callers clear them before a
  // run that reads them, wholly or under the canvas rect they changed.
  void ClearMergedCache();
  void ClearMergedCacheRect(int32_t x, int32_t y, int32_t w, int32_t h);
  CImageTile32& GetMergedTiles() { return mergedTiles_; }

 private:
  void VectorEdited(CVectorLayerView* event, CMangaLayer* layer, CMangaVector* object,
                    bool preview);
  uint32_t MergedPixel(int32_t x, int32_t y, const TComposeOptions& options);
  CMangaLayer* AppendCanvasLayer(int32_t width, int32_t height, int32_t kind);
  // NewCanvas, the pixels filled in, then the layer's caches.
  bool CreateFrom(int32_t width, int32_t height, int32_t kind,
                  const std::function<void(CMangaLayer&)>& fill);
  CMangaLayer* InsertNewLayer(int32_t kind, int32_t& outIndex);
  // The size, id, stores, thumbnails and name of a layer just inserted.
  void SetUpNewLayer(CMangaLayer& layer, int32_t kind);
  // Takes out a layer just inserted that memory could not make, the layer
  // at current (held to the list) current again.
  void RemoveInsertedLayer(int32_t index, int32_t current);
  void MergeLayers(int32_t index, bool byColour);
  // The frame of the whole-layer conversions: reshaping set, the kind set
  // (unless negative), the work, then the before-edit copy and every cache.
  void ReshapeCurrentLayer(int32_t kind, const std::function<void(CMangaLayer&)>& work);

  uint8_t reshaping_ = 0;
  bool layerCopyWhole_ = true;
  bool maskCopyWhole_ = true;
  CLayerList layers_;
  CSelectList selections_;
  NRECT dirtyRect_;
  uint64_t changeCount_ = 0;
  CImageTile32 mergedTiles_;
  std::vector<std::unique_ptr<uint32_t[]>> rowCache_;
  std::vector<CSnapData> snaps_;
};

// Where the top left of a new canvas of w x h lies in the old canvas for an
// anchor (0..8); halves are truncated per side.
void GetCanvasAnchorOffset(const CMangaCore& canvas, int32_t w, int32_t h, int32_t anchor,
                           int32_t& x, int32_t& y);

}  // namespace gesk
