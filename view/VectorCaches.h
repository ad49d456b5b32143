#pragma once

// What a canvas view knows of the vector layers' caches it drew: a copy of
// each as last drawn (or the flat fills it was drawn from), the marks that
// tell this view's drawing from another's, and where they changed since a
// composite last read them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/MangaVector.h"
#include "image/Image32.h"
#include "image/NRect.h"
#include "image/ReusedImage32.h"

namespace gesk {

class CMangaLayer;
struct TBltParam32;

// Holds: per vector layer drawn (told by the layer and its journal) the
// cache's place, scale, size and mark as last drawn, with a copy of its
// pixels, or, when every shown object is a flat rectangle, the fills instead;
// the canvas position of the caches' top-left pixel (the origin); the canvas
// rects where the caches changed since the changes were last taken, or that
// they changed anywhere.
// Stale: a copy serves pixels only while the layer's cache still bears the
// mark this room left on it (another view's draw, or a draw cut short,
// leaves another or none); a cache drawn at another scale, or moved off
// whole mip pixels, changed anywhere. A copy not drawn in a whole render is
// forgotten by the sweep around it.
// Written by: the view's vector-layer draw (Note, RedrawFlat), its whole
// render (the sweep, the origin), the kept composite (the changes) and the
// sizing of the render images (the reserve).
class CVectorCaches {
 public:
  CVectorCaches();
  CVectorCaches(const CVectorCaches&) = delete;
  CVectorCaches& operator=(const CVectorCaches&) = delete;

  // A layer's cache as this view last drew it.
  struct TCopy {
    const CMangaLayer* layer = nullptr;
    uint64_t journal = 0;
    int x = 0, y = 0;
    double s = 0;
    bool seen = false;
    CReusedImage32 image;
    // image holds the cache as last drawn (the flat path keeps none).
    bool imageValid = false;
    // The cache's mark and size as last drawn, and the fills it was drawn
    // from when every shown object is a flat rectangle.
    uint64_t mark = 0;
    int w = 0, h = 0;
    bool flat = false;
    std::vector<TFlatFill> fills;
  };
  TCopy* Find(const CMangaLayer& layer);

  // Canvas position of the caches' top-left pixel, set before a draw.
  void SetOrigin(int x, int y) { originX_ = x, originY_ = y; }
  int OriginX() const { return originX_; }
  int OriginY() const { return originY_; }

  // The composite size every cache and copy reserves (each copy at once).
  void SetReserve(int w, int h);
  void Reserve(CReusedImage32& image) const { image.Reserve(reserveW_, reserveH_); }

  // A cache just drawn whole at scale s (with its flat fills, when it was
  // told by them): the changes against the copy noted, the copy brought up
  // to date and the cache marked as this view's.
  void Note(CMangaLayer& layer, const CImage32& cache, double s,
            const std::vector<TFlatFill>* fills);
  // Redraws a cache of flat fills from its last picture (this view's, at the
  // same scale): the part still in view is kept, and only what the view
  // newly shows and where the fills differ is drawn again. False, changing
  // nothing, when the last picture cannot serve.
  bool RedrawFlat(CMangaLayer& layer, CReusedImage32& cache, int w, int h, double s,
                  const std::vector<TFlatFill>& fills);
  // A composite band's vector layer: what blitting the layer's cache at
  // (x, y) of `onto` with param, within clip, draws, drawn from the fills
  // the cache holds when it holds this view's picture of flat rectangles
  // and few of them meet the clip; false, drawing nothing, otherwise.
  bool ComposeFlat(CImage32& onto, const TBltParam32& param, CMangaLayer& layer, int x, int y,
                   const NRECT& clip);
  // The layer's cache was drawn last by another view.
  bool IsFromOtherView(const CMangaLayer& layer) const;

  // Where the caches changed since the changes were last taken, in canvas
  // pixels; ChangedAll when that is anywhere.
  const std::vector<NRECT>& Changed() const { return changed_; }
  bool ChangedAll() const { return changedAll_; }
  void MarkAllChanged() { changedAll_ = true; }
  // A composite read them: nothing has changed since.
  void ForgetChanges() {
    changed_.clear();
    changedAll_ = false;
  }

  // Around a whole render's draw of the layers: copies of layers it did not
  // draw are forgotten.
  void BeginSweep();
  void EndSweep();

  // The flat fills a draw gathers, kept from draw to draw.
  std::vector<TFlatFill>& FillScratch() { return fillScratch_; }
  int64_t CapacityBytes() const;

  // Flat caches drawn into a composite straight from their fills (on by
  // default); off, blitted from the caches. The same pixels either way.
  void SetFillsStraight(bool on) { fillsStraight_ = on; }
  int64_t GetFillComposeCount() const { return fillComposeCount_.load(); }
  int64_t GetKeptCount() const { return keptCount_; }
  int64_t GetFlatCellPaintCount() const { return flatCellPaintCount_; }
  int64_t GetRepaintCount() const { return repaintCount_; }

 private:
  void Mark(CMangaLayer& layer, TCopy& copy) const;
  // A redrawn flat cache's fills left with its layer to paint the pieces
  // RedrawFlat found (or the whole cache, when they are many or large),
  // painted now where the cache is read before its fills are.
  void LeaveFlatFills(CMangaLayer& layer, const std::vector<TFlatFill>& fills, bool reuse,
                      bool repaint, int w, int h);
  // Records a changed cache rect d (cache pixels at scale s) in canvas pixels.
  void NoteChange(const NRECT& d, double s);

  std::vector<std::unique_ptr<TCopy>> copies_;
  std::vector<NRECT> changed_;
  bool changedAll_ = true;
  int originX_ = 0, originY_ = 0;
  int reserveW_ = 0, reserveH_ = 0;
  // The marks this view leaves on the vector layers' caches carry its own
  // number in their top bits, by which it tells a cache another view of the
  // document drew last (at its own zoom and place).
  static constexpr int kMarkViewShift = 40;
  const uint64_t markView_;
  std::vector<TFlatFill> fillScratch_;
  std::vector<NRECT> rectScratch_, flatDirty_, flatChanged_;
  bool fillsStraight_ = true;
  std::atomic<int64_t> fillComposeCount_{0};
  int64_t keptCount_ = 0;
  int64_t flatCellPaintCount_ = 0;
  int64_t repaintCount_ = 0;
};

}  // namespace gesk
