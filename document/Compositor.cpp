#include "document/Compositor.h"

#include <algorithm>
#include <cstring>

#include "document/MangaEngine.h"
#include "image/BlendKinds.h"
#include "image/BltParam.h"
#include "image/BltTable.h"
#include "image/PixelValue.h"
#include "image/TileBlit.h"
#include "image/TileImageCopy.h"

namespace gesk {

namespace {

// What a layer draws: the tiles of one depth, or a picture of the band.
struct TLayerSource {
  CMangaLayer* layer;
  int32_t kind;  // kLayer1, kLayer8, kLayer32 or kLayerVector
  const CImage32* picture;
};

// Rows [top, bottom) of a picture that a draw may have written.
struct TRows {
  int32_t top = 0, bottom = 0;
  void Add(const TRows& r) {
    if (r.top >= r.bottom) return;
    if (top >= bottom) {
      *this = r;
    } else {
      top = std::min(top, r.top);
      bottom = std::max(bottom, r.bottom);
    }
  }
};

TRows BoundsRows(bool drawn) {
  if (!drawn) return {};
  const NRECT& b = GetBltBounds();
  return {b.y, b.y + b.height};
}

void FillBackground(CImage32& target, uint32_t color) { target.Fill(color); }
void FillBackground(CImageTile32& target, uint32_t color) { target.FillAll(color); }

// Draws a source onto a flat picture; the rows it wrote.
TRows Draw(CImage32& target, const TBltParam32& param, int32_t x, int32_t y,
           const TLayerSource& s) {
  switch (s.kind) {
    case kLayer32:
      return BoundsRows(DrawInto32(param, target, x, y, s.layer->GetTile32()));
    case kLayer8:
      return BoundsRows(DrawInto32(param, target, x, y, s.layer->GetTile8()));
    case kLayer1:
      return BoundsRows(DrawInto32(param, target, x, y, s.layer->GetTile1()));
    default:
      target.BlitImage(param, 0, 0, *s.picture);
      return {0, target.Height()};
  }
}

void Draw(CImageTile32& target, const TBltParam32& param, int32_t x, int32_t y,
          const TLayerSource& s) {
  switch (s.kind) {
    case kLayer32:
      BlitFrom(target, param, x, y, s.layer->GetTile32());
      break;
    case kLayer8:
      BlendTile8(target, param, x, y, s.layer->GetTile8());
      break;
    case kLayer1:
      BlendTile1IntoTiles(target, param, x, y, s.layer->GetTile1());
      break;
    default:
      BlitImageToTiles32(param, target, 0, 0, *s.picture);
      break;
  }
}

// The picture a clip group is drawn into before it reaches the band. Only
// the rows its layers wrote are cleared and flushed: every other row is
// transparent, and a transparent source changes nothing in the modes that
// flush a group.
class CGroupPicture {
 public:
  void Begin(int32_t w, int32_t h) {
    if (image_.Width() != w || image_.Height() != h || !sized_) {
      sized_ = image_.Resize(w, h);
      image_.Fill(0);
    } else if (rows_.top < rows_.bottom) {
      std::memset(image_.RowAddress(rows_.top), 0,
                  size_t(rows_.bottom - rows_.top) * size_t(w) * sizeof(uint32_t));
    }
    rows_ = {};
  }
  void Draw(const TBltParam32& param, int32_t x, int32_t y, const TLayerSource& s) {
    if (sized_) rows_.Add(gesk::Draw(image_, param, x, y, s));
  }
  void FlushOnto(CImage32& target, const TBltParam32& param) {
    if (rows_.top < rows_.bottom)
      target.BlitRect(param, 0, rows_.top, image_, 0, rows_.top, image_.Width(),
                      rows_.bottom - rows_.top);
  }
  void FlushOnto(CImageTile32& target, const TBltParam32& param) {
    if (rows_.top < rows_.bottom)
      BlitImage32Rect(param, target, 0, rows_.top, image_, 0, rows_.top, image_.Width(),
                      rows_.bottom - rows_.top);
  }

 private:
  CImage32 image_;
  bool sized_ = false;
  TRows rows_;
};

// The visible objects of a vector layer, drawn as in the finished picture
// into a transparent picture of the band.
void RenderVectorLayer(const CMangaLayer& layer, CImage32& picture, int32_t w, int32_t h,
                       int32_t dx, int32_t y0) {
  if (picture.Width() != w || picture.Height() != h) picture.Resize(w, h);
  picture.Fill(0);
  TVectorRenderParam param;
  param.offsetX = dx;
  param.offsetY = y0;
  param.antiAlias = layer.GetAntiAliasMode();
  param.output = 1;
  const CVectorList& objects = layer.GetVectorList();
  for (int32_t k = 0; k < objects.GetCount(); ++k) {
    const CMangaVector* object = objects.GetItem(k);
    if (object->IsVisible()) object->Render(picture, param);
  }
}

}  // namespace

struct CComposeScratch::TPictures {
  CGroupPicture group;
  CImage32 vector;
};

CComposeScratch::CComposeScratch() : pictures_(std::make_unique<TPictures>()) {}

CComposeScratch::~CComposeScratch() = default;

namespace {

template <class TTarget>
void CompositeBand(CMangaEngine& document, TTarget& target, const TComposeOptions& options,
                   int32_t band, int32_t dx, CComposeScratch* scratch) {
  const int32_t w = target.Width(), h = target.Height();
  // The canvas row the band starts at, held where it cannot overflow: a
  // band that far outside shows no layer anyway.
  const int64_t top = std::clamp<int64_t>(int64_t(band) * h, -(1 << 30), 1 << 30);
  const int32_t y0 = int32_t(-top);
  FillBackground(target, options.background);

  std::unique_ptr<CComposeScratch> local;
  if (!scratch) scratch = (local = std::make_unique<CComposeScratch>()).get();
  CComposeScratch::TPictures& pictures = scratch->Pictures();
  CGroupPicture& group = pictures.group;
  CImage32& vectorPicture = pictures.vector;
  bool pending = false;  // the group picture holds a drawn base
  TBltParam32 flush;     // the group onto the band
  TBltParam32 base;      // the base into the group picture
  base.kind = BltKind::kNormal;

  const int32_t count = document.GetLayerCount();
  for (int32_t i = 0; i < count; ++i) {
    CMangaLayer& layer = *document.GetLayer(i);
    const bool groupBreak = IsGroupBreak(layer);
    bool isBase = false;
    if (groupBreak) {
      if (pending) {
        group.FlushOnto(target, flush);
        pending = false;
      }
      if (IsClipBase(document, i)) {
        group.Begin(w, h);
        isBase = true;
        flush.kind = layer.GetBlendOp();
        flush.opacity = layer.GetAlpha();
        base.color = layer.GetColor();
      }
    }
    const bool shown = layer.IsVisible() && (!layer.IsDraft() || options.includeDraft);
    const int32_t kind = layer.GetType();
    if (shown && kind >= kLayer1 && kind <= kLayerVector) {
      int32_t px = dx + layer.GetOffsetX(), py = layer.GetOffsetY() + y0;
      TBltParam32 mask;
      mask.kind = layer.GetMaskingType() == 1 ? BltKind::kEraseOutside : BltKind::kErase;
      mask.opacity = layer.GetAlpha();
      TBltParam32 draw;
      draw.kind = layer.GetBlendOp();
      draw.opacity = layer.GetAlpha();
      draw.color = layer.GetColor();
      if (options.monochrome) draw.color = ToMonochromeColor(draw.color);
      if (options.blackInk) draw.color = 0xFF000000u;

      TLayerSource source{&layer, kind, nullptr};
      if (kind == kLayer8 && layer.GetHalftoneType() != 0 && !options.plainGray)
        source.kind = kLayer1;  // its screen-tone bits
      // Clipping and masking layers only matter to a group whose base was
      // drawn: any other group picture never reaches the band.
      const bool intoGroup = !groupBreak && pending;
      if (kind == kLayerVector && (groupBreak || intoGroup)) {
        RenderVectorLayer(layer, vectorPicture, w, h, dx, y0);
        source.picture = &vectorPicture;
        px = py = 0;
      }
      if (layer.IsClipping() && intoGroup) {
        draw.kind = layer.GetClipBlendOp();
        group.Draw(draw, px, py, source);
      }
      if (layer.IsMasking() && intoGroup) group.Draw(mask, px, py, source);
      if (groupBreak && !isBase) Draw(target, draw, px, py, source);
      if (isBase) {
        group.Draw(base, px, py, source);
        pending = true;
      }
    }
    if (!groupBreak && pending && i == count - 1) {
      group.FlushOnto(target, flush);
      pending = false;
    }
  }
}

}  // namespace

uint32_t ToMonochromeColor(uint32_t color) {
  return LumaOfPixel(color) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

bool IsGroupBreak(const CMangaLayer& layer) { return !layer.IsClipping() && !layer.IsMasking(); }

bool IsClipBase(const CMangaEngine& document, int32_t index) {
  const CMangaLayer* layer = document.GetLayer(index);
  if (!layer || !IsGroupBreak(*layer)) return false;
  for (int32_t i = index + 1; i < document.GetLayerCount(); ++i) {
    const CMangaLayer& above = *document.GetLayer(i);
    if (IsGroupBreak(above)) break;
    if (above.IsVisible()) return true;
  }
  return false;
}

void CompositeRows(CMangaEngine& document, CImage32& target, const TComposeOptions& options,
                   int32_t band, int32_t dx, CComposeScratch* scratch) {
  CompositeBand(document, target, options, band, dx, scratch);
}

void CompositeTiles(CMangaEngine& document, CImageTile32& target, const TComposeOptions& options,
                    int32_t band, int32_t dx, CComposeScratch* scratch) {
  CompositeBand(document, target, options, band, dx, scratch);
}

}  // namespace gesk
