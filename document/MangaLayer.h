#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "base/Progress.h"
#include "document/ChangeJournal.h"
#include "document/MangaLayerProp.h"
#include "document/MangaVector.h"
#include "filters/HalftoneData.h"
#include "image/ClassArray.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageTile.h"
#include "image/Mipmap.h"
#include "image/NRect.h"
#include "image/ReusedImage32.h"

namespace gesk {

class CMangaCore;

// Layer kinds.
enum : int32_t { kLayer1 = 0, kLayer8 = 1, kLayer32 = 2, kLayerVector = 3 };

using CVectorList = class_array2<CMangaVector, 1024>;

// Bytes held by `count` present tiles of a layer kind: 65536 at 32bpp, 16384
// at 8bpp, 2048 at 1bpp. 64-bit: a dense 32760 x 32760 layer holds 4 GiB.
constexpr int64_t LayerTileBytes(int64_t count, int32_t kind) {
  return count * (kind == kLayer32 ? 65536 : kind == kLayer8 ? 16384 : 2048);
}

// Properties for a layer with, for an 8bpp layer with a screen, the halftone
// screen, its bits and their pyramid, built aside before anything of the
// layer changes (CMangaLayer::PrepareProperties, TakeProperties).
struct TPreparedProperties {
  TMangaLayerProp prop;
  bool screened = false;
  CHalftoneData screen;
  CImageTile1 bits;
  CMangaMipmap1 mipmap;
};

// One layer of a document: 1, 8 or 32 bits per pixel in sparse tiles, or a
// list of vector objects; with its properties and the caches derived from
// its pixels (thumbnails, pyramids, histograms, halftone screen, vector
// preview). Whoever changes the pixels refreshes the caches.
class CMangaLayer {
 public:
  CMangaLayer();
  ~CMangaLayer();
  CMangaLayer(const CMangaLayer&) = delete;
  CMangaLayer& operator=(const CMangaLayer&) = delete;

  // The document the layer belongs to, known by its core.
  CMangaCore* GetDocument() const { return document_; }
  void SetDocument(CMangaCore* document) { document_ = document; }
  int32_t GetType() const { return type_; }
  void SetKind(int32_t kind) { type_ = kind; }
  bool IsRaster() const { return type_ >= kLayer1 && type_ <= kLayer32; }

  TMangaLayerProp& GetProperties() { return prop_; }
  const TMangaLayerProp& GetProperties() const { return prop_; }
  void AssignProperties(const TMangaLayerProp& prop) { prop_ = prop; }
  int32_t GetMode() const { return prop_.mode; }
  bool IsVisible() const { return prop_.visible != 0; }
  uint8_t GetAlpha() const { return prop_.alpha; }
  uint32_t GetColor() const { return prop_.color; }
  void SetColor(uint32_t color) { prop_.color = color; }
  bool IsDraft() const { return prop_.draft != 0; }
  bool IsLocked() const { return prop_.locked != 0; }
  bool IsClipping() const { return prop_.clipping != 0; }
  bool IsMasking() const { return prop_.masking != 0; }
  int32_t GetMaskingType() const { return prop_.maskingType; }
  bool IsProtectAlpha() const { return prop_.protectAlpha != 0; }
  int32_t GetOffsetX() const { return prop_.ofsx; }
  int32_t GetOffsetY() const { return prop_.ofsy; }
  void SetOffset(int32_t x, int32_t y) { prop_.ofsx = x, prop_.ofsy = y; }
  int32_t GetHalftoneType() const { return prop_.halftoneType; }
  int32_t GetHalftoneLine() const { return prop_.halftoneLine; }
  int32_t GetAntiAliasMode() const { return prop_.antiAlias; }
  const std::string& GetNameString() const { return prop_.name; }
  void SetName(const std::string& name) { prop_.name = name; }

  int32_t GetId() const { return id_; }
  void SetId(int32_t id) { id_ = id; }
  int32_t GetGroup() const { return group_; }
  void SetGroup(int32_t group) { group_ = group; }
  int32_t GetVectorCount() const { return vectorCount_; }
  void SetVectorCount(int32_t count) { vectorCount_ = count; }
  // The layer's object counter, raised by one; new objects are named after it.
  int32_t NextObjectNumber() { return ++vectorCount_; }
  int32_t GetObjectScroll() const { return objectScroll_; }
  void SetObjectScroll(int32_t scroll) { objectScroll_ = scroll; }

  CImage32& GetThumbnail32() { return thumbnail32_; }
  CImage8& GetThumbnail8() { return thumbnail8_; }
  CImage32& GetVectorPreview() { return vectorPreview_; }
  // The view cache, with any fills left to paint into it painted first.
  // Safe to call from several threads at once.
  CReusedImage32& GetViewCache() {
    if (viewCacheFillsLeft_.load(std::memory_order_acquire)) PaintViewCacheFills();
    return viewCache_;
  }
  // The view cache as it stands, fills left to paint or not: for the view
  // that paints it, and for its size.
  CReusedImage32& GetViewCacheUnpainted() { return viewCache_; }
  // Leaves the fills to be painted into the view cache over `rects` (by
  // CMangaVector::PaintFlatFills, in order) until the cache is next read;
  // they replace any fills left before, so the rects must cover what those
  // would paint. Without memory it throws std::bad_alloc and nothing changes.
  void LeaveViewCacheFills(const std::vector<TFlatFill>& fills, const std::vector<NRECT>& rects);
  // Paints the fills left to the view cache now.
  void PaintViewCacheFills();
  // Forgets the fills left to the view cache: its painter draws it anew.
  void DropViewCacheFills();
  bool HasViewCacheFillsLeft() const { return viewCacheFillsLeft_.load(std::memory_order_acquire); }
  // Set by whoever last drew the view cache, so that a view can tell its own
  // picture is still there.
  uint64_t GetViewCacheMark() const { return viewCacheMark_; }
  void SetViewCacheMark(uint64_t mark) { viewCacheMark_ = mark; }
  CImageTile32& GetTile32() { return pixels32_; }
  CImageTile8& GetTile8() { return pixels8_; }
  CImageTile1& GetTile1() { return pixels1_; }
  const CImageTile32& GetTile32() const { return pixels32_; }
  const CImageTile8& GetTile8() const { return pixels8_; }
  const CImageTile1& GetTile1() const { return pixels1_; }
  CVectorList& GetVectorList() { return objects_; }
  const CVectorList& GetVectorList() const { return objects_; }
  CMangaMipmap32& GetMipmap32() { return mipmap32_; }
  CMangaMipmap8& GetMipmap8() { return mipmap8_; }
  CMangaMipmap1& GetMipmap1() { return mipmap1_; }
  CHalftoneData& GetHalftone() { return halftone_; }

  // Size of the pixel store of the layer's kind; a vector layer's own size.
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  void SetSize(int32_t width, int32_t height) { width_ = width, height_ = height; }
  bool IsOffsetTileAligned() const { return prop_.ofsx % 128 == 0 && prop_.ofsy % 128 == 0; }

  // The blend kind that composites the layer onto what lies below it, for
  // an ordinary layer and for a layer clipped to the one below.
  int32_t GetBlendOp() const;
  int32_t GetClipBlendOp() const;

  // The pending move of a drag in progress. With Shift held the smaller
  // axis reads 0, so the drag is constrained to one direction.
  void SetMoveOffset(double x, double y) { prop_.moveX = x, prop_.moveY = y; }
  void AddMoveOffset(double dx, double dy) { prop_.moveX += dx, prop_.moveY += dy; }
  double GetMoveOffsetX() const;
  double GetMoveOffsetY() const;

  // Marks the layer changed now; the histograms follow a few seconds later.
  // What is drawn of the layer changes only through the refreshes below,
  // which note where (MarkChanged notes a change of nothing drawn).
  void MarkChanged();
  // Notes a change made to the stores and pyramids directly, which may
  // have changed what is drawn anywhere.
  void NoteRedrawn() { changes_.NoteAll(); }
  bool IsChanged() const { return changed_ != 0; }
  uint32_t GetChangeTick() const { return changeTick_; }
  // Grows with every change the layer's caches were told of (pixels
  // refreshed, levels or halftone rebuilt, marked changed); views compare it
  // to know whether a picture they keep still shows the layer, and ask the
  // journal where it changed since (in layer pixels).
  uint64_t GetChangeCount() const { return changes_.Count(); }
  const CChangeJournal& GetChanges() const { return changes_; }

  // This layer becomes a pixel-less copy of source, owned by document.
  void CopyProperties(const CMangaLayer& source, CMangaCore* document);
  // CopyProperties, then the pixels and pyramids, then the histograms.
  void CopyFrom(const CMangaLayer& source, CMangaCore* document);

  // Vector objects.
  int32_t GetVectorInsertIndex() const;
  void SetMarkedObjects(const std::vector<int32_t>& indexes);
  void DeleteMarkedObjects();
  bool GetMarkedObjectsKind(int32_t& kind) const;
  int32_t GetMarkedPathCentre(double& x, double& y) const;
  void RotateMarkedObjects(double angle, double cx, double cy);
  void ScaleObjects(double sx, double sy, bool onlyMarked, int32_t mode);
  bool CanMove() const;
  bool HasMarkedPathObject() const;

  // Bytes held by the pixels, pyramids, view cache (its whole buffer) and
  // object bitmaps.
  int64_t GetMemoryUse() const;

  // Thumbnails of the layer panel.
  void ResizeThumbnails();
  void ClearThumbnails();
  void UpdateThumbnail();
  void RenderThumbnail(CImage32& target32, CImage8& target8);
  void RenderThumbnailRect(CImage32& target32, CImage8& target8, int32_t x, int32_t y, int32_t w,
                           int32_t h);
  void RefreshThumbnailRect(int32_t x, int32_t y, int32_t w, int32_t h);

  // Vector layers.
  void UpdateVectorPreview();
  void ClearVectorPreview();
  void RasterizeVectors(CImageTile32& target, TProgressCallback progress);

  // Halftone screen of an 8bpp layer, kept in the 1bpp store. Without memory
  // for the screen or the store's size it throws std::bad_alloc and the
  // layer stays as it was.
  void SetHalftone(int32_t type, int32_t lines, bool prepare);
  // The screen an 8bpp layer takes for type and lines (lines below 5 count
  // as 5), built into `screen`; nothing for type 0 or another layer. Without
  // memory it throws std::bad_alloc and leaves `screen` as it was.
  void BuildHalftoneScreen(int32_t type, int32_t lines, CHalftoneData& screen) const;
  // SetHalftone without prepare, from a screen built aside for type and
  // lines (lines below 5 count as 5): it is swapped in, allocating nothing,
  // and `screen` takes the one the layer had.
  void SwapHalftone(CHalftoneData& screen, int32_t type, int32_t lines) noexcept;
  void SetHalftoneFromProperties();
  void RebuildHalftone();
  void RebuildHalftoneRect(int32_t x, int32_t y, int32_t w, int32_t h);
  // Takes on every property, with an 8bpp layer's screen and its bits built
  // anew; without memory for them (std::bad_alloc) the layer stays as it was.
  void ReplaceProperties(const TMangaLayerProp& prop);
  // ReplaceProperties in two steps: everything it allocates built into
  // `out` (may throw std::bad_alloc; the layer is left alone), then taken
  // over without allocating.
  void PrepareProperties(const TMangaLayerProp& prop, TPreparedProperties& out) const;
  void TakeProperties(TPreparedProperties& prepared) noexcept;

  // Cache refresh after pixels changed.
  void RefreshAll();
  void RefreshRect(int32_t x, int32_t y, int32_t w, int32_t h);
  // RefreshRect for a change that stayed inside the given tile-grid rects:
  // the pyramids and the halftone are redone only there, the thumbnail
  // under bounds (which holds them all).
  void RefreshCells(const std::vector<NRECT>& cells, const NRECT& bounds);
  void RefreshMipmapsRect(int32_t x, int32_t y, int32_t w, int32_t h);
  void ResetCaches();

  // Histograms: 0 combined (32bpp) or density (8bpp), 1..3 red, green, blue.
  // UpdateHistograms counts them now. DeferHistograms leaves the counting to
  // the first GetHistogram, for a document being opened: it has many layers
  // and shows the histograms of one at most. Both clear the changed mark.
  void UpdateHistograms();
  void DeferHistograms();
  // Counts saturate at 2^32 - 1 instead of wrapping on very large stores.
  const uint32_t* GetHistogram(int32_t i) const;

  // Whole-layer transforms.
  void ShiftAndTrim(int32_t dx, int32_t dy);
  void Scale(double sx, double sy, bool fit, TProgressCallback progress);
  void CropToRect(const NRECT& rect);
  void Rotate(double angle, bool interpolate, TProgressCallback progress);
  bool ReduceBitDepth();

 private:
  int32_t CanvasWidth() const;
  int32_t CanvasHeight() const;
  int32_t ThumbnailBox() const;
  int32_t DocumentDpi() const;
  void RebuildPyramid();
  // After the store of the layer's kind was resized: levels sized for it
  // (empty), and for 8bpp the halftone screen prepared for its size; the
  // caller's RefreshAll builds them.
  void SizeStorePyramid();
  void CountHistograms() const;

  CMangaCore* document_ = nullptr;
  int32_t type_ = kLayer32;
  TMangaLayerProp prop_;
  int32_t id_ = 0;
  int32_t group_ = -1;
  CImage32 thumbnail32_;
  CImage8 thumbnail8_;
  CImage32 vectorPreview_;
  CImageTile32 pixels32_;
  CImageTile8 pixels8_;
  CImageTile1 pixels1_;
  CVectorList objects_;
  int32_t vectorCount_ = 0;
  CChangeJournal changes_;
  CHalftoneData halftone_;
  int32_t width_ = 1, height_ = 1;
  mutable uint32_t histograms_[4][256] = {};
  mutable bool histogramsDeferred_ = false;
  uint8_t changed_ = 0;
  uint32_t changeTick_ = 0;
  CMangaMipmap32 mipmap32_;
  CMangaMipmap8 mipmap8_;
  CMangaMipmap1 mipmap1_;
  CReusedImage32 viewCache_;
  uint64_t viewCacheMark_ = 0;
  // Fills still to paint into the view cache, and where.
  std::atomic<bool> viewCacheFillsLeft_{false};
  std::mutex viewCacheLock_;
  std::vector<TFlatFill> viewCacheFills_;
  std::vector<NRECT> viewCacheRects_;
  int32_t objectScroll_ = 0;
};

// Calls f with the layer's tile store of its kind (CImageTile32, CImageTile8
// or CImageTile1, const for a const layer) and returns what f returns. A
// vector layer calls nothing and returns the value-initialised result.
template <class TLayer, class F>
requires std::is_same_v<std::remove_const_t<TLayer>, CMangaLayer>
auto VisitLayerTiles(TLayer& layer, F&& f) {
  using R = decltype(f(layer.GetTile32()));
  switch (layer.GetType()) {
    case kLayer32:
      return f(layer.GetTile32());
    case kLayer8:
      return f(layer.GetTile8());
    case kLayer1:
      return f(layer.GetTile1());
    default:
      return R();
  }
}

}  // namespace gesk
