// Transforms of a whole layer: shift with re-allocation of the store,
// scaling, cropping to a new canvas, free rotation and bit-depth reduction.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/SysHelpers.h"
#include "document/LayerStretch.h"
#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "image/RectHelpers.h"
#include "image/TileBlit.h"
#include "image/TileSampler.h"
#include "image/Vector2.h"

namespace gesk {

namespace {

// Frees the tiles of a store that hold nothing.
void FreeEmpty(CImageTile32& s) { FreeTransparentTiles32(s); }
void FreeEmpty(CImageTile8& s) { s.FreeEmptyTiles(); }
void FreeEmpty(CImageTile1& s) { FreeClearTiles1(s); }

template <class TTile>
struct TBlitOr;
template <>
struct TBlitOr<CImageTile32> {
  static TBltParam32 Make() { return TBltParam32{.kind = 2}; }
};
template <>
struct TBlitOr<CImageTile8> {
  static TBltParam8 Make() { return TBltParam8{.kind = 2}; }
};
template <>
struct TBlitOr<CImageTile1> {
  static TBltParam1 Make() { return TBltParam1{.kind = 2}; }
};

// One axis of ShiftAndTrim: from the content's new document position o,
// its size and the canvas size, the store size, the new offset (0 or a
// negative multiple of 128) and where the content lands in the store.
struct TShiftAxis {
  int32_t size, offset, place;
};

TShiftAxis ShiftAxis(int32_t o, int32_t content, int32_t canvas) {
  const int32_t keep = std::max(o, 0);
  int32_t f = std::min(o, 0), pad = 0;
  if (-f % 128 != 0) {
    pad = 128 - (-f % 128);
    f -= pad;
  }
  int32_t n = canvas;
  if (o < 0) n = canvas + pad - o;
  if (o + content + pad >= canvas) n = std::abs(o) + content + pad;
  n = std::max(n, canvas - f);
  return {n, f, keep + pad};
}

// Moves the content of a store by (dx, dy) and re-allocates it so that it
// covers the canvas and the content. False when the store holds nothing.
// The moved store is made whole before it replaces the old one: when memory
// runs out (std::bad_alloc) the store and its offset stay as they were.
template <class TTile>
bool ShiftStore(TTile& store, int32_t& ofsx, int32_t& ofsy, int32_t W, int32_t H, int32_t dx,
                int32_t dy) {
  const NRECT u = store.GetContentBounds();
  if (u.IsEmpty()) return false;
  const TShiftAxis ax = ShiftAxis(u.x + ofsx + dx, u.width, W);
  const TShiftAxis ay = ShiftAxis(u.y + ofsy + dy, u.height, H);
  // Nothing lies outside the content, so the whole store goes over.
  TTile shifted;
  shifted.Resize(ax.size, ay.size);
  BlitFrom(shifted, TBlitOr<TTile>::Make(), ax.place - u.x, ay.place - u.y, store);
  FreeEmpty(shifted);
  store.Swap(shifted);
  ofsx = ax.offset;
  ofsy = ay.offset;
  return true;
}

// Scales a store to round(w sx) x round(h sy). With fit clear the store
// never shrinks below its old size, keeping the content in its top left.
// (Like every store change below, the new store is made whole before it
// replaces the old one, which memory that runs out leaves as it was.)
template <class TTile, class Stretch>
void ScaleStore(TTile& store, double sx, double sy, bool fit, Stretch stretch) {
  const int32_t w = store.Width(), h = store.Height();
  // A factor that rounds a side to 0 keeps one pixel.
  const int32_t f = std::max(1, int32_t(RoundToNearestInt(w * sx)));
  const int32_t g = std::max(1, int32_t(RoundToNearestInt(h * sy)));
  TTile scaled;
  scaled.Resize(f, g);
  stretch(scaled, store, store.GetTileBounds());
  if (!fit) {
    TTile padded;
    padded.Resize(std::max(f, w), std::max(g, h));
    CopyFrom(padded, 0, 0, scaled);
    scaled.Swap(padded);
  }
  FreeEmpty(scaled);
  store.Swap(scaled);
}

template <class TTile>
void CropStore(TTile& store, const NRECT& rect, int32_t ofsx, int32_t ofsy) {
  TTile cropped;
  cropped.Resize(rect.width, rect.height);
  CopyFrom(cropped, ofsx - rect.x, ofsy - rect.y, store);
  FreeEmpty(cropped);
  store.Swap(cropped);
}

// Writes every pixel of the rotated store: the target offset from the new
// centre, rotated by the angle, gives the source position in 16.16, stepped
// along the row. Positions are 64-bit, so stores wider than 32767 pixels do
// not wrap; samples that lie wholly outside the source read 0 and are
// skipped.
// One sample of the source at a 16.16 position: bilinear or nearest; 1-bit
// stores are never smoothed.
uint32_t SampleAt(const CImageTile32& s, int64_t u, int64_t v, bool smooth) {
  return smooth ? SampleTile32Bilinear(s, u, v) : s.GetPixel(int32_t(u >> 16), int32_t(v >> 16));
}
uint8_t SampleAt(const CImageTile8& s, int64_t u, int64_t v, bool smooth) {
  return smooth ? SampleTile8Bilinear(s, u, v) : s.GetPixel(int32_t(u >> 16), int32_t(v >> 16));
}
uint8_t SampleAt(const CImageTile1& s, int64_t u, int64_t v, bool) {
  return SampleTile1Nearest(s, u, v);
}

// A non-zero sample goes onto the target at full opacity.
void PutSample(CImageTile32& t, int32_t x, int32_t y, uint32_t p) { t.BlendPixel(x, y, p, 255); }
void PutSample(CImageTile8& t, int32_t x, int32_t y, uint8_t p) { t.BlendPixel(x, y, p, 255); }
void PutSample(CImageTile1& t, int32_t x, int32_t y, uint8_t) { t.SetPixel(x, y, 1); }

template <class TTile>
void RotateStore(TTile& store, int32_t RW, int32_t RH, double angle, bool smooth,
                 TProgressCallback progress) {
  const int32_t w = store.Width(), h = store.Height();
  const TTile& source = store;
  TTile rotated;
  rotated.Resize(RW, RH);
  CVector2<double> step(1.0, 0.0);
  step.Rotate(angle);
  const int64_t du = int64_t(step.x * 65536), dv = int64_t(step.y * 65536);
  const double cx = w / 2 + 0.5, cy = h / 2 + 0.5;
  for (int32_t y = 0; y < RH; ++y) {
    CVector2<double> start(-(RW / 2), y - RH / 2);
    start.Rotate(angle);
    int64_t u = int64_t((start.x + cx) * 65536), v = int64_t((start.y + cy) * 65536);
    for (int32_t x = 0; x < RW; ++x, u += du, v += dv) {
      const int64_t px = u >> 16, py = v >> 16;
      if (px < -1 || py < -1 || px >= w || py >= h) continue;
      const auto value = SampleAt(source, u, v, smooth);
      if (value) PutSample(rotated, x, y, value);
    }
    ReportProgressRatio(progress, y, RH);
  }
  FreeEmpty(rotated);
  store.Swap(rotated);
}

}  // namespace

void CMangaLayer::SizeStorePyramid() {
  VisitLayerTiles(
      *this, [&](auto& tiles) { LayerTilesOf<decltype(tiles)>::Mipmap(*this).SetSource(&tiles); });
  if (type_ == kLayer8) SetHalftoneFromProperties();
}

void CMangaLayer::ShiftAndTrim(int32_t dx, int32_t dy) {
  const int32_t W = CanvasWidth(), H = CanvasHeight();
  const bool shifted = VisitLayerTiles(*this, [&](auto& tiles) {
    if (!ShiftStore(tiles, prop_.ofsx, prop_.ofsy, W, H, dx, dy)) return false;
    LayerTilesOf<decltype(tiles)>::Mipmap(*this).SetSource(&tiles);
    return true;
  });
  // The 1-bit store of an 8bpp layer holds its halftone screen.
  if (shifted && type_ == kLayer8) {
    pixels1_.Resize(pixels8_.Width(), pixels8_.Height());
    mipmap1_.SetSource(&pixels1_);
  }
}

void CMangaLayer::Scale(double sx, double sy, bool fit, TProgressCallback progress) {
  switch (type_) {
    case kLayer32:
      ScaleStore(pixels32_, sx, sy, fit, [&](auto& t, auto& s, const NRECT& r) {
        StretchTileRegion32(t, s, r, 1, progress);
      });
      break;
    case kLayer8:
      ScaleStore(pixels8_, sx, sy, fit, [&](auto& t, auto& s, const NRECT& r) {
        StretchTileRegion8(t, s, r, 1, progress);
      });
      break;
    case kLayer1:
      ScaleStore(pixels1_, sx, sy, fit,
                 [&](auto& t, auto& s, const NRECT& r) { StretchTileRegion1(t, s, r, progress); });
      break;
    default:
      break;
  }
  SizeStorePyramid();
  prop_.ofsx = int32_t(sx * prop_.ofsx);
  prop_.ofsy = int32_t(sy * prop_.ofsy);
  if (type_ == kLayerVector) ScaleObjects(sx, sy, false, 0);
  if (IsRaster()) SetSize(GetWidth(), GetHeight());
  ResizeThumbnails();
  RefreshAll();
}

void CMangaLayer::CropToRect(const NRECT& rect) {
  VisitLayerTiles(*this, [&](auto& tiles) { CropStore(tiles, rect, prop_.ofsx, prop_.ofsy); });
  SizeStorePyramid();
  if (IsRaster()) prop_.ofsx = prop_.ofsy = 0;
  for (int32_t i = 0; i < objects_.GetCount(); ++i) {
    CMangaVector* object = objects_.GetItem(i);
    object->Offset(-rect.x, -rect.y);
    object->ResetThumbnail();
    object->UpdateThumbnail();
  }
  SetSize(rect.width, rect.height);
  ResizeThumbnails();
  RefreshAll();
}

void CMangaLayer::Rotate(double angle, bool interpolate, TProgressCallback progress) {
  if (!IsRaster()) return;
  constexpr double kHalfPi = 1.5707963267948966, kPi = 3.141592653589793;
  if (angle == kHalfPi || angle == -kHalfPi || angle == kPi || angle == -kPi) interpolate = false;
  const int32_t w = GetWidth(), h = GetHeight();
  double rw = 0.0, rh = 0.0;
  RotatedRectExtent(NRECT(0, 0, w, h), angle, rw, rh);
  rw += 4.0;
  rh += 4.0;
  const int32_t sx = int32_t((rw - w) * 0.5), sy = int32_t((rh - h) * 0.5);
  const int32_t RW = int32_t(rw), RH = int32_t(rh);
  VisitLayerTiles(*this, [&](auto& tiles) {
    using D = LayerTilesOf<decltype(tiles)>;
    // Bits are never interpolated.
    RotateStore(tiles, RW, RH, angle, interpolate && D::kKind != kLayer1, progress);
    D::Mipmap(*this).SetSource(&tiles);
  });
  prop_.ofsx -= sx;
  prop_.ofsy -= sy;
  ShiftAndTrim(0, 0);
  ResizeThumbnails();
  RefreshAll();
}

bool CMangaLayer::ReduceBitDepth() {
  if (type_ == kLayer32) {
    bool oneColour = true, opaque = true, seen = false;
    uint32_t rgb = 0;
    for (int32_t row = 0; row < pixels32_.TileRows() && oneColour; ++row)
      for (int32_t col = 0; col < pixels32_.TileCols() && oneColour; ++col) {
        const CImage32* t = pixels32_.GetTile(col, row);
        if (!t) continue;
        for (int32_t y = 0; y < 128 && oneColour; ++y)
          for (int32_t x = 0; x < 128; ++x) {
            const uint32_t p = uint32_t(t->GetPixel(x, y));
            if ((p >> 24) == 0) continue;
            if (!seen) seen = true, rgb = p & 0x00FFFFFF;
            if ((p & 0x00FFFFFF) != rgb) {
              oneColour = opaque = false;
              break;
            }
            if ((p >> 24) != 255) opaque = false;
          }
      }
    if (!oneColour) return false;

    const int32_t w = pixels32_.Width(), h = pixels32_.Height();
    if (opaque) {
      type_ = kLayer1;
      pixels1_.Resize(w, h);
    } else {
      type_ = kLayer8;
      pixels8_.Resize(w, h);
    }
    for (int32_t row = 0; row < pixels32_.TileRows(); ++row)
      for (int32_t col = 0; col < pixels32_.TileCols(); ++col) {
        const CImage32* t = pixels32_.GetTile(col, row);
        if (!t) continue;
        for (int32_t y = 0; y < 128; ++y)
          for (int32_t x = 0; x < 128; ++x) {
            const uint32_t alpha = uint32_t(t->GetPixel(x, y)) >> 24;
            if (opaque) {
              if (alpha == 255) pixels1_.SetPixel(col * 128 + x, row * 128 + y, 1);
            } else {
              pixels8_.SetPixel(col * 128 + x, row * 128 + y, uint8_t(alpha));
            }
          }
        pixels32_.FreeTile(col, row);
      }
    if (opaque)
      mipmap1_.SetSource(&pixels1_);
    else
      mipmap8_.SetSource(&pixels8_);
    if (seen) prop_.color = 0xFF000000 | rgb;
    ResizeThumbnails();
    RefreshAll();
    UpdateHistograms();
    pixels32_.FreeAllTiles();
    return true;
  }
  if (type_ == kLayer8) {
    for (int32_t row = 0; row < pixels8_.TileRows(); ++row)
      for (int32_t col = 0; col < pixels8_.TileCols(); ++col) {
        const CImage8* t = pixels8_.GetTile(col, row);
        if (!t) continue;
        for (int32_t y = 0; y < 128; ++y) {
          const uint8_t* p = t->PixelAddress(0, y);
          for (int32_t x = 0; x < 128; ++x)
            if (p[x] != 0 && p[x] != 255) return false;
        }
      }
    type_ = kLayer1;
    pixels1_.Resize(pixels8_.Width(), pixels8_.Height());
    for (int32_t row = 0; row < pixels8_.TileRows(); ++row)
      for (int32_t col = 0; col < pixels8_.TileCols(); ++col) {
        const CImage8* t = pixels8_.GetTile(col, row);
        if (!t) continue;
        for (int32_t y = 0; y < 128; ++y)
          for (int32_t x = 0; x < 128; ++x)
            if (t->GetPixel(x, y) == 255) pixels1_.SetPixel(col * 128 + x, row * 128 + y, 1);
      }
    mipmap1_.SetSource(&pixels1_);
    ResizeThumbnails();
    RefreshAll();
    UpdateHistograms();
    pixels8_.FreeAllTiles();
    return true;
  }
  return false;
}

}  // namespace gesk
