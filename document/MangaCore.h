#pragma once

// The base part of every open document: its name, times and revision, the
// canvas size and resolution, the layer id counter, the navigator images,
// the work images the tools share while they edit the current layer, the
// before-edit copies of the current layer and selection mask, and the change
// notifications through which every edit reports what it changed.

#include <cstdint>
#include <string>
#include <vector>

#include "image/Image32.h"
#include "image/ImageTile.h"

namespace gesk {

class CMangaAlign;
class CMangaEngine;
class CMangaLayer;
class CMangaSelect;
class CMangaSystem;
class CMangaUndo;
class CMangaVector;
class CVectorLayerView;

// Keeps a canvas size inside 1..32760 per side.
void ClampCanvasSize(int32_t& width, int32_t& height);

// A core is only ever made as the first part of a CMangaEngine, whose
// layers and selections the copy routines and notifications work on.
class CMangaCore {
 public:
  CMangaCore(const CMangaCore&) = delete;
  CMangaCore& operator=(const CMangaCore&) = delete;

  // The identity and size of another document: modified mark, name, times,
  // revision, layer id counter, canvas size and resolution. No pixels; no
  // image is resized.
  void CopyProperties(const CMangaCore& other);

  CMangaAlign* GetAlign() const { return align_; }
  CMangaSystem* GetSystem() const { return system_; }
  CMangaSystem* GetSettings() const { return system_; }

  // The file path, or "Untitled" until the document has one.
  std::string GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  bool IsModified() const { return modified_ != 0; }
  void SetModified() { modified_ = 1; }
  void ClearModified() { modified_ = 0; }
  // Seconds since 1970 (UTC); 0 until the document file sets it. 64-bit,
  // so documents made after January 2038 keep their time.
  int64_t GetCreateTime() const { return createTime_; }
  void SetCreateTime(int64_t seconds) { createTime_ = seconds; }
  // Save counter kept by the document file.
  int32_t GetRevision() const { return revision_; }
  void SetRevision(int32_t revision) { revision_ = revision; }
  void IncrementRevision() { ++revision_; }
  // The last layer id handed out (not the number of layers).
  int32_t GetLayerIdCounter() const { return layerIdCounter_; }
  void SetLayerIdCounter(int32_t counter) { layerIdCounter_ = counter; }
  int32_t NextLayerId() { return ++layerIdCounter_; }

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetDpi() const { return dpi_; }
  // 0 or less stores 600.
  void SetDpi(int32_t dpi) { dpi_ = dpi <= 0 ? 600 : dpi; }

  // The navigator's picture of the document, and the document rendered at
  // the preview scale (a power of two, at most 1).
  CImage32& GetWorkImage1() { return naviImage_; }
  CImage32& GetWorkImage2() { return previewImage_; }
  double GetPreviewScale() const { return previewScale_; }

  CImageTile8& GetStrokeMask() { return strokeMask_; }
  CImageTile8& GetStrokeMask2() { return strokeMask2_; }
  CImageTile32& GetStrokeImage32() { return strokeImage32_; }
  CImageTile32& GetBeforeEditImage32() { return beforeEdit32_; }
  CImageTile8& GetBeforeEditImage8() { return beforeEdit8_; }
  CImageTile1& GetBeforeEditImage1() { return beforeEdit1_; }
  CImageTile8& GetBeforeEditMask() { return beforeEditMask_; }
  CImageTile32& GetEffectImage32() { return effectImage32_; }
  CImageTile8& GetEffectImage8() { return effectImage8_; }
  CImageTile8& GetMaskWorkTile() { return maskWork_; }

  // Before-edit copies of the current layer and selection. Without a
  // current layer or selection the copies are only emptied. When memory
  // runs out the copy is left empty and marked not whole (false); readers
  // call EnsureEditCopies first.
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
  // The stroke images sized to the canvas, empty.
  void ResizeWorkTiles();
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

  // Mask painters: a canvas-sized coverage painted in one colour into the
  // document's current layer (the painter of its kind), through the current
  // selection when its mask has tiles. Each records the undo step of the
  // layer's depth under the label, frees the tiles the paint left empty and
  // returns the rect it may have changed, in layer pixels, for the caller's
  // OnLayerRectChanged; the all-zero rect (and no step) when nothing can
  // change. 32 bits: the colour blended by coverage (alpha kept on a layer
  // that protects it). 8 bits: the colour's darkness as density. 1 bit: ink
  // set for a dark colour, cleared for a light one, where coverage is 128 or
  // more, or where a screen of the given lines at the dpi inks it.
  static NRECT PaintMask32(uint32_t colour, CImageTile8& coverage, CMangaEngine& document,
                           CMangaUndo& undo, std::string label);
  static NRECT PaintMask8(uint32_t colour, CImageTile8& coverage, CMangaEngine& document,
                          CMangaUndo& undo, std::string label);
  static NRECT PaintMask1(uint32_t colour, CImageTile8& coverage, CMangaEngine& document,
                          CMangaUndo& undo, std::string label);
  static NRECT PaintMaskHalftone1(uint32_t colour, CImageTile8& coverage, int32_t lines,
                                  int32_t dpi, CMangaEngine& document, CMangaUndo& undo,
                                  std::string label);

 protected:
  CMangaCore(CMangaAlign* align, CMangaSystem* system) : align_(align), system_(system) {}
  ~CMangaCore() = default;

  CMangaEngine& Engine();

  CMangaAlign* align_;
  CMangaSystem* system_;
  uint8_t modified_ = 0;
  std::string name_ = "Untitled";
  int64_t createTime_ = 0;
  int32_t revision_ = 0;
  int32_t layerIdCounter_ = 0;
  int32_t width_ = 10;
  int32_t height_ = 10;
  int32_t dpi_ = 600;
  CImage32 naviImage_;
  CImage32 previewImage_;
  double previewScale_ = 0.25;
  CImageTile8 strokeMask_;
  CImageTile8 strokeMask2_;
  CImageTile32 strokeImage32_;
  CImageTile32 beforeEdit32_;
  CImageTile8 beforeEdit8_;
  CImageTile1 beforeEdit1_;
  CImageTile8 beforeEditMask_;
  bool layerCopyWhole_ = true;
  bool maskCopyWhole_ = true;
  CImageTile32 effectImage32_;
  CImageTile8 effectImage8_;
  CImageTile8 maskWork_;

 private:
  void VectorEdited(CVectorLayerView* event, CMangaLayer* layer, CMangaVector* object,
                    bool preview);
};

}  // namespace gesk
