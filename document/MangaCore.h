#pragma once

// The base part of every open document: its name, times and revision, the
// canvas size and resolution, the layer id counter, the navigator images,
// and the work images the tools share while they edit the current layer,
// among them the stores of the before-edit copies of the current layer and
// selection mask, which the document takes (MangaEngine.h).

#include <cstdint>
#include <string>

#include "image/Image32.h"
#include "image/ImageTile.h"

namespace gesk {

class CMangaAlign;
class CMangaEngine;
class CMangaSystem;
class CMangaUndo;

// Keeps a canvas size inside 1..32760 per side.
void ClampCanvasSize(int32_t& width, int32_t& height);

// A core is only ever made as the first part of a CMangaEngine. The layers
// and objects of a document know it by its core: they ask it for the canvas
// size, resolution, settings and alignment.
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

  // The stroke images sized to the canvas, empty.
  void ResizeWorkTiles();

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
  CImageTile32 effectImage32_;
  CImageTile8 effectImage8_;
  CImageTile8 maskWork_;
};

}  // namespace gesk
