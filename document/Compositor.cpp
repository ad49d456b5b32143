#include "document/Compositor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "document/LayerStack.h"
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

// The rows a draw onto a flat picture may have written, as a rect of its
// whole width.
NRECT BoundsRows(bool drawn, int32_t width) {
  if (!drawn) return NRECT();
  const NRECT& b = GetBltBounds();
  return NRECT(0, b.y, width, b.height);
}

void FillBackground(CImage32& target, uint32_t color) { target.Fill(color); }
void FillBackground(CImageTile32& target, uint32_t color) { target.FillAll(color); }

// Draws a source onto a flat picture; the rows it wrote.
NRECT Draw(CImage32& target, const TBltParam32& param, int32_t x, int32_t y,
           const TLayerSource& s) {
  const int32_t w = target.Width();
  switch (s.kind) {
    case kLayer32:
      return BoundsRows(DrawInto32(param, target, x, y, s.layer->GetTile32()), w);
    case kLayer8:
      return BoundsRows(DrawInto32(param, target, x, y, s.layer->GetTile8()), w);
    case kLayer1:
      return BoundsRows(DrawInto32(param, target, x, y, s.layer->GetTile1()), w);
    default:
      target.BlitImage(param, 0, 0, *s.picture);
      return NRECT(0, 0, w, target.Height());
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
      BlitImage(param, target, 0, 0, *s.picture);
      break;
  }
}

// The visible objects of a vector layer, drawn as in the finished picture
// into a transparent picture of the band.
void RenderVectorLayer(const CMangaLayer& layer, CImage32& picture, int32_t w, int32_t h,
                       int32_t dx, int32_t y0) {
  // Without its picture the layer would be left out of the result unseen.
  if ((picture.Width() != w || picture.Height() != h) && !picture.Resize(w, h))
    throw std::bad_alloc();
  picture.Fill(0);
  TVectorDrawParam param;
  param.offsetX = dx;
  param.offsetY = y0;
  param.aaMode = layer.GetAntiAliasMode();
  param.output = 1;
  const CVectorList& objects = layer.GetVectorList();
  for (int32_t k = 0; k < objects.GetCount(); ++k) {
    const CMangaVector* object = objects.GetItem(k);
    if (object->IsVisible()) object->Render(picture, param);
  }
}

}  // namespace

struct CComposeScratch::TPictures {
  CImage32 groupImage;
  CGroupPicture group{groupImage};
  CImage32 vector;
};

CComposeScratch::CComposeScratch() : pictures_(std::make_unique<TPictures>()) {}

CComposeScratch::~CComposeScratch() = default;

namespace {

// Draws the layers of a band: tiles at the band's offset, vector layers
// through a picture of the band.
template <class TTarget>
class CBandSink {
 public:
  CBandSink(TTarget& target, CComposeScratch::TPictures& pictures, int32_t dx, int32_t y0)
      : target_(target), pictures_(pictures), dx_(dx), y0_(y0) {}

  void BeginGroup() {
    if (!pictures_.group.Begin(target_.Width(), target_.Height())) throw std::bad_alloc();
  }
  void Draw(const TLayerDraw& d) {
    CMangaLayer& layer = *d.layer;
    int32_t px = dx_ + layer.GetOffsetX(), py = layer.GetOffsetY() + y0_;
    TLayerSource source{&layer, d.depth, nullptr};
    if (d.depth == kLayerVector) {
      // A layer both clipping and masking is drawn twice: render it once.
      if (rendered_ != d.index)
        RenderVectorLayer(layer, pictures_.vector, target_.Width(), target_.Height(), dx_, y0_);
      rendered_ = d.index;
      source.picture = &pictures_.vector;
      px = py = 0;
    }
    if (!d.intoGroup) {
      gesk::Draw(target_, d.param, px, py, source);
    } else if (pictures_.group.IsReady()) {
      pictures_.group.AddDirty(gesk::Draw(pictures_.group.Image(), d.param, px, py, source));
    }
  }
  void FlushGroup(const TBltParam32& param) { pictures_.group.FlushOnto(target_, param); }
  void AfterLayer(int32_t) {}

 private:
  TTarget& target_;
  CComposeScratch::TPictures& pictures_;
  int32_t dx_, y0_;
  int32_t rendered_ = -1;
};

template <class TTarget>
void CompositeBand(CMangaEngine& document, TTarget& target, const TComposeOptions& options,
                   int32_t band, int32_t dx, CComposeScratch* scratch) {
  const int32_t h = target.Height();
  // The canvas row the band starts at, held where it cannot overflow: a
  // band that far outside shows no layer anyway.
  const int64_t top = std::clamp<int64_t>(int64_t(band) * h, -(1 << 30), 1 << 30);
  FillBackground(target, options.background);

  std::unique_ptr<CComposeScratch> local;
  if (!scratch) scratch = (local = std::make_unique<CComposeScratch>()).get();
  CBandSink<TTarget> sink(target, scratch->Pictures(), dx, int32_t(-top));
  WalkLayerStack(document, options, sink);
}

}  // namespace

uint32_t ToMonochromeColor(uint32_t color) {
  return LumaOfPixel(color) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

bool CGroupPicture::Begin(int32_t w, int32_t h) {
  if (image_.Width() != w || image_.Height() != h || !sized_) {
    sized_ = image_.Resize(w, h);
    if (sized_) image_.Fill(0);
  } else if (!dirty_.IsEmpty()) {
    for (int32_t y = dirty_.y; y < dirty_.y + dirty_.height; ++y)
      std::memset(image_.RowAddress(y) + dirty_.x, 0, size_t(dirty_.width) * sizeof(uint32_t));
  }
  dirty_.Clear();
  return sized_;
}

void CGroupPicture::AddDirty(const NRECT& rect) {
  NRECT r;
  r.Intersect(rect, NRECT(0, 0, image_.Width(), image_.Height()));
  dirty_.Union(r);
}

void CGroupPicture::FlushOnto(CImage32& target, const TBltParam32& param) {
  if (sized_ && !dirty_.IsEmpty())
    target.BlitRect(param, dirty_.x, dirty_.y, image_, dirty_.x, dirty_.y, dirty_.width,
                    dirty_.height);
}

void CGroupPicture::FlushOnto(CImageTile32& target, const TBltParam32& param) {
  if (sized_ && !dirty_.IsEmpty())
    BlitImage32Rect(param, target, dirty_.x, dirty_.y, image_, dirty_.x, dirty_.y, dirty_.width,
                    dirty_.height);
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
