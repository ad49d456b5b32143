// The end of every stroke segment: the touched rectangle of the layer is
// rebuilt from the before-edit copy and what the stroke collected in its
// masks and stroke image, so overlapping dabs of one stroke never go beyond
// the brush's opacity. The blur brush blends a blurred copy in instead.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/MaskRow.h"
#include "brush/StrokeFinish.h"
#include "filters/GaussBlur.h"
#include "image/BlendKinds.h"
#include "image/BlendMath.h"
#include "image/NumericHelpers.h"
#include "image/PixelValue.h"
#include "image/RectHelpers.h"
#include "image/TileBlit.h"

namespace gesk {

namespace {

template <class TTile, class TParam>
void Restore(TTile& layer, TTile* beforeEdit, const NRECT& q) {
  if (beforeEdit == nullptr) return;
  TParam copy;
  copy.kind = BltKind::kCopy;
  BlitRect(layer, copy, q.x, q.y, *beforeEdit, q.x, q.y, q.width, q.height);
}

// The mask over the rectangle (read at the layer offset) painted in a colour.
void PaintCoverage32(CImageTile32& layer, CImageTile8* mask, const NRECT& q, int ox, int oy,
                     int kind, uint32_t colour) {
  if (mask == nullptr) return;
  TBltParam32 paint;
  paint.kind = kind;
  paint.color = colour;
  BlendTile8Rect(layer, paint, q.x, q.y, *mask, q.x + ox, q.y + oy, q.width, q.height);
}

void PaintCoverage8(CImageTile8& layer, CImageTile8* mask, const NRECT& q, int ox, int oy, int kind,
                    int value) {
  if (mask == nullptr) return;
  TBltParam8 paint;
  paint.kind = kind;
  paint.value = uint8_t(value);
  BlitRect(layer, paint, q.x, q.y, *mask, q.x + ox, q.y + oy, q.width, q.height);
}

void PaintCoverage1(CImageTile1& layer, CImageTile8* mask, const NRECT& q, int ox, int oy,
                    int kind) {
  if (mask == nullptr) return;
  TBltParam1 paint;
  paint.kind = kind;
  PaintCoverageRect(layer, paint, q.x, q.y, *mask, q.x + ox, q.y + oy, q.width, q.height);
}

// The part of q inside the image.
template <class TTile>
NRECT InsideOf(const NRECT& q, const TTile& image) {
  NRECT area;
  area.Intersect(q, NRECT(0, 0, image.Width(), image.Height()));
  return area;
}

// The offset copy on 32 bits: every pixel the mask reaches takes the
// before-edit pixel at the copy offset, by the mask's coverage.
void FinishOffsetCopy(CImageTile32& layer, const CImageTile32& beforeEdit, const CImageTile8& mask,
                      const NRECT& q, int ox, int oy, int copyX, int copyY) {
  const NRECT area = InsideOf(q, layer);
  if (area.IsEmpty()) return;
  std::vector<uint8_t> coverage(size_t(area.width));
  std::vector<uint32_t> source(size_t(area.width));
  for (int y = area.y; y < area.y + area.height; ++y) {
    ReadMaskRow(mask, int64_t(area.x) + ox, int64_t(y) + oy, area.width, coverage.data());
    if (std::all_of(coverage.begin(), coverage.end(), [](uint8_t m) { return m == 0; })) continue;
    ReadTileRow(beforeEdit, int64_t(area.x) + copyX, int64_t(y) + copyY, area.width, source.data());
    for (int i = 0; i < area.width; ++i) {
      if (coverage[size_t(i)] != 0)
        layer.BlendPixel(area.x + i, y, source[size_t(i)], coverage[size_t(i)]);
    }
  }
}

// (a (255 - c) + b c) / 255 with the division rounding of the blends.
constexpr int MixByCoverage(int a, int b, int c) { return div255(a * (255 - c) + b * c); }

void MixRow(uint32_t* out, const uint32_t* before, const uint32_t* blurred, const uint8_t* mask,
            int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t a = before[i], b = blurred[i];
    const int c = mask[i];
    out[i] = PackBGRA(MixByCoverage(PixB(a), PixB(b), c), MixByCoverage(PixG(a), PixG(b), c),
                      MixByCoverage(PixR(a), PixR(b), c), MixByCoverage(PixA(a), PixA(b), c));
  }
}

void MixRow(uint8_t* out, const uint8_t* before, const uint8_t* blurred, const uint8_t* mask,
            int n) {
  for (int i = 0; i < n; ++i) out[i] = uint8_t(MixByCoverage(before[i], blurred[i], mask[i]));
}

// Frees the tiles of image that lie wholly outside keep (edges that only
// touch count as outside).
template <class TTile>
void FreeTilesOutside(TTile& image, const NRECT& keep) {
  constexpr int64_t kSide = TTile::kTileSide;
  const int64_t left = keep.x, top = keep.y;
  const int64_t right = left + keep.width, bottom = top + keep.height;
  for (int row = 0; row < image.TileRows(); ++row) {
    const bool rowIn = row * kSide < bottom && (row + 1) * kSide > top;
    for (int col = 0; col < image.TileCols(); ++col) {
      if (image.TileSlot(col, row) == nullptr) continue;
      if (rowIn && col * kSide < right && (col + 1) * kSide > left) continue;
      image.FreeTile(col, row);
    }
  }
}

void GaussBlur(const TFilterArea* area, CImageTile32& image, double radius) {
  GaussBlurTiles32(area, image, radius);
}
void GaussBlur(const TFilterArea* area, CImageTile8& image, double radius) {
  GaussBlurTiles8(area, image, radius);
}

}  // namespace

// The blur brush: the parts of q the previous segment did not blur are
// blurred from the before-edit copy into the effect image (a margin around
// each is read so that its edge blurs as inside the image), then every
// pixel of q becomes the before-edit pixel moved toward the blurred one by
// the mask.
template <class TTile>
void CMangaBrush::FinishBlur(TTile& layer, TTile& beforeEdit, TTile& effect, CImageTile8& mask,
                             std::unique_ptr<TTile>& scratch, const NRECT& q, double radius) {
  if (q == segmentRect) return;
  const int ox = layerOffsetX, oy = layerOffsetY;
  // A margin of three radii reaches as far as the blur does; no margin is
  // wider than the layer.
  const int margin =
      std::min(TruncToInt32Saturated(3 * radius + 2), std::max(layer.Width(), layer.Height()) + 2);
  std::vector<NRECT> pieces;
  int code = 0;
  SubtractRect(q, segmentRect, pieces, code);
  if (!scratch) scratch = std::make_unique<TTile>();
  if (scratch->Width() != layer.Width() || scratch->Height() != layer.Height())
    scratch->Resize(layer.Width(), layer.Height());
  for (const NRECT& piece : pieces) {
    if (piece.width <= 0 || piece.height <= 0) continue;
    NRECT grown = piece;
    grown.Inflate(margin, margin);
    using TParam = std::conditional_t<std::is_same_v<TTile, CImageTile32>, TBltParam32, TBltParam8>;
    TParam copy;
    copy.kind = BltKind::kCopy;
    BlitRect(*scratch, copy, grown.x, grown.y, beforeEdit, grown.x, grown.y, grown.width,
             grown.height);
    TFilterArea area;
    area.rect = grown;
    GaussBlur(&area, *scratch, radius);
    BlitRect(effect, copy, piece.x + ox, piece.y + oy, *scratch, piece.x, piece.y, piece.width,
             piece.height);
  }
  // Every piece is copied in whole before it is blurred, and the blur reads
  // nothing outside it, so what earlier segments left in the scratch image
  // never reaches the result. The tiles around this segment are kept for the
  // next one, which lies next to it: making and zeroing them anew for every
  // segment cost more than the blur. Tiles the stroke has moved away from
  // are freed.
  NRECT keep = q;
  keep.Inflate(margin + TTile::kTileSide, margin + TTile::kTileSide);
  FreeTilesOutside(*scratch, keep);

  const NRECT area = InsideOf(q, layer);
  if (area.IsEmpty()) return;
  using Pixel = typename TTile::Pixel;
  std::vector<Pixel> before(size_t(area.width)), blurred(size_t(area.width));
  std::vector<uint8_t> coverage(size_t(area.width));
  for (int y = area.y; y < area.y + area.height; ++y) {
    ReadTileRow(beforeEdit, area.x, y, area.width, before.data());
    ReadTileRow(effect, int64_t(area.x) + ox, int64_t(y) + oy, area.width, blurred.data());
    ReadMaskRow(mask, int64_t(area.x) + ox, int64_t(y) + oy, area.width, coverage.data());
    layer.LoadRow(area.x, y, area.width);
    Pixel* row = reinterpret_cast<Pixel*>(layer.RowBuffer()) + area.x;
    MixRow(row, before.data(), blurred.data(), coverage.data(), area.width);
    layer.StoreRow(area.x, y, area.width);
  }
}

void CMangaBrush::FinishSegment(const NRECT& q, const TBrushDrawParams& params,
                                const CBrushInfo& brush, double kmax) {
  if (q.IsEmpty()) return;
  const int ox = layerOffsetX, oy = layerOffsetY;
  const double blurRadius = kmax / 32 + (kmax / 6 - kmax / 32) * brush.property.values[0] / 100;
  if (CImageTile32* layer = target32.layer) {
    TBrushTarget32& g = target32;
    const int paint = protectAlpha ? BltKind::kNormalKeep : BltKind::kNormal;
    const auto restore = [&] { Restore<CImageTile32, TBltParam32>(*layer, g.beforeEdit, q); };
    switch (kind) {
      case kBrushPen:
      case kBrushDotPen:
      case kBrushRound:
        restore();
        PaintCoverage32(*layer, g.strokeMask, q, ox, oy, paint, params.colour);
        break;
      case kBrushEdge:
        restore();
        PaintCoverage32(*layer, g.strokeMask, q, ox, oy, paint, params.colour);
        PaintCoverage32(*layer, g.strokeMask2, q, ox, oy, paint, params.colour2);
        break;
      case kBrushWatercolor:
      case kBrushAir:
        restore();
        if (g.strokeImage != nullptr) {
          TBltParam32 over;
          over.kind = paint;
          BlitRect(*layer, over, q.x, q.y, *g.strokeImage, q.x + ox, q.y + oy, q.width, q.height);
        }
        break;
      case kBrushErase:
      case kBrushDotErase:
        restore();
        PaintCoverage32(*layer, g.strokeMask, q, ox, oy, BltKind::kErase, params.colour);
        break;
      case kBrushOffsetCopy:
        restore();
        if (g.beforeEdit != nullptr && g.strokeMask != nullptr)
          FinishOffsetCopy(*layer, *g.beforeEdit, *g.strokeMask, q, ox, oy, brush.copyOffsetX,
                           brush.copyOffsetY);
        break;
      case kBrushBlur:
        if (g.beforeEdit != nullptr && g.effect != nullptr && g.strokeMask != nullptr)
          FinishBlur(*layer, *g.beforeEdit, *g.effect, *g.strokeMask, blurScratch32, q, blurRadius);
        break;
      default:
        break;
    }
  } else if (CImageTile8* layer = target8.layer) {
    TBrushTarget8& g = target8;
    const auto restore = [&] { Restore<CImageTile8, TBltParam8>(*layer, g.beforeEdit, q); };
    switch (kind) {
      case kBrushPen:
      case kBrushAir:
      case kBrushDotPen:
      case kBrushRound:
        restore();
        PaintCoverage8(*layer, g.strokeMask, q, ox, oy, BltKind::kPaintValue,
                       InkDensity(params.colour));
        break;
      case kBrushEdge:
        restore();
        PaintCoverage8(*layer, g.strokeMask, q, ox, oy, BltKind::kPaintValue,
                       InkDensity(params.colour));
        PaintCoverage8(*layer, g.strokeMask2, q, ox, oy, BltKind::kPaintValue,
                       InkDensity(params.colour2));
        break;
      case kBrushErase:
      case kBrushDotErase:
        restore();
        PaintCoverage8(*layer, g.strokeMask, q, ox, oy, BltKind::kSubtract, 0);
        break;
      case kBrushBlur:
        if (g.beforeEdit != nullptr && g.effect != nullptr && g.strokeMask != nullptr)
          FinishBlur(*layer, *g.beforeEdit, *g.effect, *g.strokeMask, blurScratch8, q, blurRadius);
        break;
      default:
        break;
    }
  } else if (CImageTile1* layer = target1.layer) {
    TBrushTarget1& g = target1;
    if (kind == kBrushEdge) {
      Restore<CImageTile1, TBltParam1>(*layer, g.beforeEdit, q);
      PaintCoverage1(*layer, g.strokeMask, q, ox, oy, BltKind::kOr);
      PaintCoverage1(*layer, g.strokeMask2, q, ox, oy, BltKind::kSubtract);
    }
  }
}

// Keep in step with FinishSegment and with the dabs of each kind: the kinds
// listed are those whose dabs go to the masks or the stroke image and whose
// finishing restores the rect from the copy before painting those in.
bool PaintsThroughMasks(int32_t kind, int32_t depth) {
  switch (depth) {
    case 32:
      switch (kind) {
        case kBrushPen:
        case kBrushEdge:
        case kBrushErase:
        case kBrushOffsetCopy:
        case kBrushRound:
        case kBrushDotPen:
        case kBrushDotErase:
        case kBrushAir:
        case kBrushWatercolor:
          return true;
        default:
          return false;
      }
    case 8:
      switch (kind) {
        case kBrushPen:
        case kBrushEdge:
        case kBrushErase:
        case kBrushRound:
        case kBrushAir:
        case kBrushDotPen:
        case kBrushDotErase:
          return true;
        default:
          return false;
      }
    case 1:
      return kind == kBrushEdge;
    default:
      return false;
  }
}

}  // namespace gesk
