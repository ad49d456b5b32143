#pragma once

// The walk over a document's layers that every picture of the whole stack
// shares (the flatten, the canvas view): bottom first, which layers are
// drawn, with which descriptor, into the group picture or onto the target,
// and when a clip group reaches the target. The caller's sink does the
// drawing from whatever store and scale it shows.

#include <algorithm>
#include <cstdint>

#include "document/ComposeOptions.h"
#include "document/MangaEngine.h"
#include "image/BlendKinds.h"
#include "image/BltParam.h"
#include "image/Image32.h"
#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

// A layer that is neither clipping nor masking.
bool IsGroupBreak(const CMangaLayer& layer);
// A group break with a visible clipping or masking layer above it before
// the next group break.
bool IsClipBase(const CMangaEngine& document, int32_t index);

// One draw of a layer.
struct TLayerDraw {
  CMangaLayer* layer = nullptr;
  int32_t index = 0;
  // The store to draw: the layer's kind, or kLayer1 for an 8-bit layer
  // shown through its halftone screen.
  int32_t depth = 0;
  TBltParam32 param;
  bool intoGroup = false;  // into the group picture, else onto the target
};

// The sink is asked, in stack order:
//   BeginGroup()            a group base comes: empty the group picture;
//   Draw(const TLayerDraw&) draw a layer as described;
//   FlushGroup(param)       the group picture onto the target;
//   AfterLayer(index)       layer `index` is done (group flushed if needed).
// Clipping and masking layers are drawn only into a group whose base was
// drawn: any other group never reaches the target. A hidden layer draws
// nothing but still starts and ends groups.
//
// WalkLayerRange walks the layers [first, end) alone, where first is 0 or a
// group break and end the count or a group break: the calls are those the
// whole walk makes for these layers, so walking the stack in such parts
// onto one target draws what the whole walk draws.
template <class TSink>
void WalkLayerRange(const CMangaEngine& document, const TComposeOptions& options, TSink& sink,
                    int32_t first, int32_t end) {
  bool pending = false;  // the group picture holds a drawn base
  TBltParam32 flush;     // the group onto the target
  TBltParam32 base;      // the base into the group picture
  base.kind = BltKind::kNormal;

  const int32_t count = std::min(end, document.GetLayerCount());
  for (int32_t i = std::max(first, 0); i < count; ++i) {
    CMangaLayer& layer = *document.GetLayer(i);
    const bool groupBreak = IsGroupBreak(layer);
    bool isBase = false;
    if (groupBreak) {
      if (pending) {
        sink.FlushGroup(flush);
        pending = false;
      }
      if (IsClipBase(document, i)) {
        sink.BeginGroup();
        isBase = true;
        flush.kind = layer.GetBlendOp();
        flush.opacity = layer.GetAlpha();
        // The base takes the black-or-white choice as every other layer
        // does, so that a monochrome picture keeps no colour of it; black
        // ink leaves it its own colour.
        base.color = options.monochrome ? ToMonochromeColor(layer.GetColor()) : layer.GetColor();
      }
    }
    const bool shown = layer.IsVisible() && (!layer.IsDraft() || options.includeDraft);
    const int32_t kind = layer.GetType();
    if (shown && kind >= kLayer1 && kind <= kLayerVector) {
      TLayerDraw d;
      d.layer = &layer;
      d.index = i;
      d.depth = kind;
      if (kind == kLayer8 && layer.GetHalftoneType() != 0 && !options.plainGray)
        d.depth = kLayer1;  // its screen-tone bits
      TBltParam32 draw;
      draw.kind = layer.GetBlendOp();
      draw.opacity = layer.GetAlpha();
      draw.color = layer.GetColor();
      if (options.monochrome) draw.color = ToMonochromeColor(draw.color);
      if (options.blackInk) draw.color = 0xFF000000u;

      const bool intoGroup = !groupBreak && pending;
      if (layer.IsClipping() && intoGroup) {
        d.param = draw;
        d.param.kind = layer.GetClipBlendOp();
        d.intoGroup = true;
        sink.Draw(d);
      }
      if (layer.IsMasking() && intoGroup) {
        d.param = TBltParam32();
        d.param.kind = layer.GetMaskingType() == 1 ? BltKind::kEraseOutside : BltKind::kErase;
        d.param.opacity = layer.GetAlpha();
        d.intoGroup = true;
        sink.Draw(d);
      }
      if (groupBreak && !isBase) {
        d.param = draw;
        d.intoGroup = false;
        sink.Draw(d);
      }
      if (isBase) {
        d.param = base;
        d.intoGroup = true;
        sink.Draw(d);
        pending = true;
      }
    }
    if (!groupBreak && pending && i == count - 1) {
      sink.FlushGroup(flush);
      pending = false;
    }
    sink.AfterLayer(i);
  }
}

template <class TSink>
void WalkLayerStack(const CMangaEngine& document, const TComposeOptions& options, TSink& sink) {
  WalkLayerRange(document, options, sink, 0, document.GetLayerCount());
}

// The picture a clip group is drawn into before it reaches the target. It
// keeps the bounds its layers may have written: only they are cleared and
// flushed, since every other pixel is transparent, and a transparent source
// changes nothing in the modes that flush a group.
class CGroupPicture {
 public:
  explicit CGroupPicture(CImage32& image) : image_(image) {}

  // Sized to w x h and wholly transparent; false (and every draw skipped)
  // when the picture cannot be allocated.
  bool Begin(int32_t w, int32_t h);
  bool IsReady() const { return sized_; }
  CImage32& Image() { return image_; }
  // Grows the written bounds (clipped to the picture).
  void AddDirty(const NRECT& rect);
  void FlushOnto(CImage32& target, const TBltParam32& param);
  void FlushOnto(CImageTile32& target, const TBltParam32& param);

 private:
  CImage32& image_;
  bool sized_ = false;
  NRECT dirty_;
};

}  // namespace gesk
