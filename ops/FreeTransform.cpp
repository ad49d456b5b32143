// Textured-quad resampling of tiled images and the transform commit.

#include "ops/FreeTransform.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "image/Bilinear.h"
#include "image/BlendKinds.h"
#include "image/BltParam.h"
#include "image/NumericHelpers.h"
#include "image/TileBlit.h"
#include "image/TileSampler.h"
#include "image/Vector2.h"
#include "ops/EditFrame.h"
#include "ops/EditHost.h"
#include "ops/FloatingPixels.h"
#include "ops/KeptCells.h"

namespace gesk {

namespace {

// Must stay a power of two: positions inside a tile are taken with & (kSide - 1).
constexpr int kSide = CImageTile32::kTileSide;

// One NaN or infinite coordinate, in the target or in the source position, rejects the whole quad
// before ScanQuad sees it.
bool FiniteQuad(const TQuadPoints& quad) {
  for (int i = 0; i < quad.Count(); ++i) {
    const TQuadVertex& p = quad.GetVertex(i);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.u) || !std::isfinite(p.v))
      return false;
  }
  return true;
}

// Nearest samples of a tiled image, remembering the last tile looked up:
// along a span the position stays in one tile for many pixels.
template <class TTile>
class CNearestReader {
 public:
  explicit CNearestReader(const TTile& image) : image_(image) {}
  // u and v are 16.16 fixed point, and the shift rounds down: 98304 (1.5) reads pixel 1, while -1
  // becomes pixel -1 and so counts as outside. Outside pixels and empty tiles read as 0.
  typename TTile::Pixel At(int64_t u, int64_t v) {
    const int64_t x = u >> 16, y = v >> 16;
    if (x < 0 || y < 0 || x >= image_.Width() || y >= image_.Height()) return 0;
    const int col = int(x) / kSide, row = int(y) / kSide;
    // A missing tile is remembered as null like any other result, and the starting -1 matches no
    // real cell, so the first read looks its tile up. The source must not gain or lose tiles while
    // a reader is in use.
    if (col != col_ || row != row_) {
      col_ = col;
      row_ = row;
      tile_ = image_.TileSlot(col, row);
    }
    if (!tile_) return 0;
    return TTile::Depth::Get(*tile_, int(x) & (kSide - 1), int(y) & (kSide - 1));
  }

 private:
  const TTile& image_;
  int col_ = -1, row_ = -1;
  const typename TTile::Image* tile_ = nullptr;
};

// Bilinear samples with the tile samplers' weights and rounding. When the
// four neighbours share one tile they are read from it directly; an opaque
// 32-bit neighbourhood needs no alpha weighting: sum(w x 255 x c) /
// (255 x 255) is sum(w x c) / 255, the same result.
template <class TTile>
class CBilinearReader {
 public:
  using Pixel = typename TTile::Pixel;
  explicit CBilinearReader(const TTile& image) : image_(image) {}
  Pixel At(int64_t u, int64_t v) {
    const int64_t x = u >> 16, y = v >> 16;
    const int tx = int(x) & (kSide - 1), ty = int(y) & (kSide - 1);
    // The short road needs pixel x + 1 and row y + 1 in the same tile. At the image border, or in
    // the last column or row of a tile, a neighbour lies elsewhere, so the general sampler takes
    // over.
    if (x < 0 || y < 0 || x + 1 >= image_.Width() || y + 1 >= image_.Height() || tx == kSide - 1 ||
        ty == kSide - 1) {
      if constexpr (sizeof(Pixel) == 4)
        return SampleTile32Bilinear(image_, u, v);
      else
        return SampleTile8Bilinear(image_, u, v);
    }
    const int col = int(x) / kSide, row = int(y) / kSide;
    if (col != col_ || row != row_) {
      col_ = col;
      row_ = row;
      tile_ = image_.TileSlot(col, row);
    }
    // All four neighbours lie in this one tile, so without it the mix is 0 as well.
    if (!tile_) return 0;
    const Pixel* r0 = tile_->RowAddress(ty) + tx;
    const Pixel* r1 = tile_->RowAddress(ty + 1) + tx;
    const TBilinearWeights w = TBilinearWeights::At(u, v);
    if constexpr (sizeof(Pixel) == 4) {
      const uint32_t p00 = r0[0], p10 = r0[1], p01 = r1[0], p11 = r1[1];
      // The AND keeps a top byte of 255 only if all four alphas are 255; a single 254 sends the
      // pixel to the weighted mix.
      if ((p00 & p10 & p01 & p11) >> 24 == 255) {
        const auto channel = [&](int s) {
          return uint32_t((w.w00 * int((p00 >> s) & 255) + w.w10 * int((p10 >> s) & 255) +
                           w.w01 * int((p01 >> s) & 255) + w.w11 * int((p11 >> s) & 255)) /
                          255)
                 << s;
        };
        return 0xFF000000u | channel(16) | channel(8) | channel(0);
      }
      // With differing alphas each colour counts by its alpha too, so that the colour stored in a
      // clear neighbour does not tint the edge.
      TAlphaWeightedMix mix;
      mix.Add(p00, w.w00);
      mix.Add(p10, w.w10);
      mix.Add(p01, w.w01);
      mix.Add(p11, w.w11);
      return mix.Pixel();
    } else {
      return Pixel((w.w00 * r0[0] + w.w10 * r0[1] + w.w01 * r1[0] + w.w11 * r1[1]) / 255);
    }
  }

 private:
  const TTile& image_;
  int col_ = -1, row_ = -1;
  const typename TTile::Image* tile_ = nullptr;
};

// Each row of the quad: sample(u, v) at every pixel, written by
// put(tile, x, y, value) into the destination tile holding the pixel.
template <class TTile, class Sample, class Put>
int ScanInto(TTile& dst, const TQuadPoints& quad, bool halfBack, Sample&& sample, Put&& put) {
  // 0 means the quad was refused; 1 only means that it was scanned, even if no pixel was drawn.
  if (quad.Count() < 3 || !FiniteQuad(quad)) return 0;
  ScanQuad(quad, dst.Width(), dst.Height(), halfBack, [&](const TQuadSpan& span) {
    int64_t u = span.u, v = span.v;
    const int row = span.y / kSide, ty = span.y & (kSide - 1);
    int x = span.x0;
    while (x < span.x1) {
      const int col = x / kSide;
      // The span is cut at tile borders so the destination tile is looked up once a piece. With a
      // side of 128, columns 100 to 300 go as 100-128, 128-256 and 256-300, while u and v run on
      // across the cuts.
      const int end = std::min(span.x1, (col + 1) * kSide);
      typename TTile::Image* tile = dst.TileSlot(col, row);
      for (; x < end; ++x, u += span.du, v += span.dv) {
        const auto value = sample(HoldFixed16(u), HoldFixed16(v));
        // A tile is made only for the first nonzero value, so clear parts of the source take no
        // memory in the destination. Once the tile exists, zeros go to put as well, which must
        // cope with them.
        if (!tile) {
          if (value == 0) continue;
          tile = dst.GetOrCreateTileAt(col, row);
        }
        put(*tile, x & (kSide - 1), ty, value);
      }
    }
  });
  return 1;
}

// Zero and negative scales pass, since only finiteness is asked of them; an empty rect or an empty
// source is refused.
template <class TTile>
bool UsableTransform(const TTile& src, double angle, double scaleX, double scaleY, int32_t w,
                     int32_t h) {
  return std::isfinite(angle) && std::isfinite(scaleX) && std::isfinite(scaleY) && w > 0 && h > 0 &&
         src.Width() > 0 && src.Height() > 0;
}

// The corners of (sx, sy, w, h) placed around (cx, cy).
TQuadPoints PlaceRect(int32_t cx, int32_t cy, double angle, double scaleX, double scaleY,
                      int32_t sx, int32_t sy, int32_t w, int32_t h) {
  // The corners run round the rect from the top left, each tied to its own source corner. For a 4
  // x 2 rect at scale 1, turned a quarter (c = 0, s = 1) around (10, 10), the corner (-2, -1)
  // lands on (11, 8).
  const double c = std::cos(angle), s = std::sin(angle);
  const double hw = w / 2.0, hh = h / 2.0;
  // The far edges are added as doubles, so sx + w cannot overflow an int32_t.
  const double su = sx, sv = sy, eu = double(sx) + w, ev = double(sy) + h;
  const double corners[4][4] = {
      {-hw, -hh, su, sv}, {hw, -hh, eu, sv}, {hw, hh, eu, ev}, {-hw, hh, su, ev}};
  TQuadPoints quad;
  for (const auto& k : corners) {
    Vector2d p(k[0], k[1]);
    // Scaling comes before the turn, so it works along the source's own axes; after it, unequal
    // scales would skew the rect.
    ScaleComponents(p, scaleX, scaleY);
    quad.Add(p.x * c - p.y * s + cx, p.x * s + p.y * c + cy, k[2], k[3]);
  }
  return quad;
}

}  // namespace

// The parameter is ignored: bits have neither opacity nor interpolation.
int FillQuad1(CImageTile1& dst, const CImageTile1& src, const TQuadPoints& quad,
              const TTransformParam&) {
  CNearestReader<CImageTile1> read(src);
  return ScanInto(
      dst, quad, false, [&](int64_t u, int64_t v) { return uint8_t(read.At(u, v) & 1); },
      [](CImage1& tile, int x, int y, uint8_t bit) {
        // Only set bits are written, so the source is ORed into the destination and its clear bits
        // erase nothing.
        if (bit) CImageTile1::Depth::Set(tile, x, y, 1);
      });
}

// Only the interpolated road passes halfBack: the bilinear reader mixes pixel x with x + 1,
// whereas the nearest one takes pixel x alone.
int FillQuad8(CImageTile8& dst, const CImageTile8& src, const TQuadPoints& quad,
              const TTransformParam& param) {
  const uint8_t opacity = param.opacity;
  const auto put = [opacity](CImage8& tile, int x, int y, uint8_t value) {
    tile.BlendPixel(x, y, value, opacity);
  };
  if (param.interpolate) {
    CBilinearReader<CImageTile8> smooth(src);
    return ScanInto(
        dst, quad, true, [&](int64_t u, int64_t v) { return smooth.At(u, v); }, put);
  }
  CNearestReader<CImageTile8> read(src);
  return ScanInto(
      dst, quad, false, [&](int64_t u, int64_t v) { return read.At(u, v); }, put);
}

// Same two roads as FillQuad8. Pixels are blended over what the destination holds, so a caller
// that wants the old content gone must clear it first, as TransformLayer does.
int FillQuad32(CImageTile32& dst, const CImageTile32& src, const TQuadPoints& quad,
               const TTransformParam& param) {
  const uint8_t opacity = param.opacity;
  const auto put = [opacity](CImage32& tile, int x, int y, uint32_t value) {
    tile.BlendPixel(x, y, value, opacity);
  };
  if (param.interpolate) {
    CBilinearReader<CImageTile32> smooth(src);
    return ScanInto(
        dst, quad, true, [&](int64_t u, int64_t v) { return smooth.At(u, v); }, put);
  }
  CNearestReader<CImageTile32> read(src);
  return ScanInto(
      dst, quad, false, [&](int64_t u, int64_t v) { return read.At(u, v); }, put);
}

// Makes the rect and whole-image functions of one depth, so that all depths share the same checks
// and placement. The rect form returns 0 for a refused transform; the whole-image form drops that
// result.
#define KV_TRANSFORM_DEPTH(N)                                                                     \
  int TransformImageRect##N(CImageTile##N& dst, int32_t cx, int32_t cy, double angle,             \
                            double scaleX, double scaleY, const CImageTile##N& src,               \
                            const TTransformParam& param, int32_t sx, int32_t sy, int32_t w,      \
                            int32_t h) {                                                          \
    if (!UsableTransform(src, angle, scaleX, scaleY, w, h)) return 0;                             \
    return FillQuad##N(dst, src, PlaceRect(cx, cy, angle, scaleX, scaleY, sx, sy, w, h), param);  \
  }                                                                                               \
  void TransformImage##N(CImageTile##N& dst, int32_t cx, int32_t cy, double angle, double scaleX, \
                         double scaleY, const CImageTile##N& src, const TTransformParam& param) { \
    TransformImageRect##N(dst, cx, cy, angle, scaleX, scaleY, src, param, 0, 0, src.Width(),      \
                          src.Height());                                                          \
  }

KV_TRANSFORM_DEPTH(1)
KV_TRANSFORM_DEPTH(8)
KV_TRANSFORM_DEPTH(32)

#undef KV_TRANSFORM_DEPTH

namespace {

// The layer rect a transformed w x h source can reach,
// drawn at (cx, cy): the quad's bounds, a pixel wider for the filtered edge,
// held in the layer. Empty when a corner is not a finite number (nothing is
// drawn then).
NRECT TransformReach(int32_t cx, int32_t cy, double angle, double scaleX, double scaleY, int32_t w,
                     int32_t h, int32_t layerW, int32_t layerH) {
  // The source corner is given as (0, 0) because only the target positions are read here.
  const TQuadPoints quad = PlaceRect(cx, cy, angle, scaleX, scaleY, 0, 0, w, h);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < quad.Count(); ++i) {
    double x = 0, y = 0;
    quad.GetXY(i, x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) return NRECT();
    // The first corner starts the bounds; starting from the zeros would always pull the origin in.
    x0 = i ? std::min(x0, x) : x;
    y0 = i ? std::min(y0, y) : y;
    x1 = i ? std::max(x1, x) : x;
    y1 = i ? std::max(y1, y) : y;
  }
  // The clamp is done on the double, since converting one beyond the int32_t range is undefined.
  const auto held = [](double v, int32_t limit) {
    return int32_t(std::clamp(v, 0.0, double(limit)));
  };
  // In a layer 100 wide, corners from 10.3 to 20.6 give left 8 and right 23, so a width of 15. A
  // quad wholly off the left side gives 0 and 0, an empty rect that CellMeets matches with no
  // cell.
  const int32_t left = held(std::floor(x0) - 2, layerW), top = held(std::floor(y0) - 2, layerH);
  const int32_t right = held(std::ceil(x1) + 2, layerW), bottom = held(std::ceil(y1) + 2, layerH);
  return NRECT(left, top, right - left, bottom - top);
}

// Whether the tile cell (col, row) meets r.
bool CellMeets(int32_t col, int32_t row, const NRECT& r) {
  if (r.IsEmpty() || r.width <= 0 || r.height <= 0) return false;
  // 64-bit sums keep a rect near the int32_t limits from overflowing. The far edges are exclusive:
  // with a side of 128, a rect from 100 with width 28 ends at 128 and misses column 1.
  const int64_t x = int64_t(col) * kSide, y = int64_t(row) * kSide;
  return x < int64_t(r.x) + r.width && x + kSide > r.x && y < int64_t(r.y) + r.height &&
         y + kSide > r.y;
}

}  // namespace

// Commits the floating transform: the lifted source is put back, the step recorded, the source
// area cleared and the floating image drawn at its new place. Running out of memory restores the
// layer and throws on to the caller; EndTransform is then not reached, so the floating pixels are
// not ended here.
TRefreshFlags TransformLayer(CEditHost* host, IWindow*, uint8_t interpolate) {
  TEditTarget target;
  if (!ResolveEditTarget(host, target)) return 0;
  CFloatingPixels* floating = host->EditFloating();
  if (!floating) return 0;
  CMangaLayer& layer = *target.layer;
  CMangaEngine& doc = *target.document;
  CMangaUndo& undo = *target.undo;

  const NRECT f = floating->FloatingRect();
  const int32_t ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
  // The offset is rounded to whole pixels and the box centre moved from canvas to layer space. A
  // box at 10 with width 4, a layer offset of 2 and a move of 2.6 give 3 + (10 + 2 - 2) = 13.
  const double cx = std::floor(floating->TransformOffsetX() + 0.5) + (f.x + f.width * 0.5 - ox);
  const double cy = std::floor(floating->TransformOffsetY() + 0.5) + (f.y + f.height * 0.5 - oy);
  const double angle = floating->TransformAngle();
  const double scaleX = floating->TransformScaleX(), scaleY = floating->TransformScaleY();
  // A transform that cannot be placed changes nothing and records nothing.
  const bool usable = std::isfinite(cx) && std::isfinite(cy) && std::fabs(cx) < 1e9 &&
                      std::fabs(cy) < 1e9 && std::isfinite(angle) && std::isfinite(scaleX) &&
                      std::isfinite(scaleY);
  // Without a placed transform the source is still put back and the drag ended, but no step is
  // recorded.
  const bool placed = usable && floating->HasTransform();
  // The limit of 1e9 above keeps these conversions inside int32_t.
  const int32_t icx = placed ? int32_t(cx) : 0, icy = placed ? int32_t(cy) : 0;
  if (!layer.IsRaster()) {
    // No pixels were lifted: nothing to keep, record or draw.
    floating->RestoreSource();
    if (placed) doc.OnLayerChanged(&layer);
    floating->EndTransform();
    return placed ? 0x123 : 0;
  }

  // Every cell the source's return, the clearing and the drawing can change
  // keeps its tiles aside first, so that running out of memory anywhere
  // puts the layer back as the transform found it without needing any.
  const NRECT box(SaturateToInt32(int64_t(f.x) - ox), SaturateToInt32(int64_t(f.y) - oy), f.width,
                  f.height);
  const NRECT drawn = placed ? TransformReach(icx, icy, angle, scaleX, scaleY, f.width, f.height,
                                              layer.GetWidth(), layer.GetHeight())
                             : NRECT();
  // KeepCells and PutBackCells must get this same test: a cell changed but not covered by it would
  // not be restored after a failure.
  const auto reached = [&](int32_t col, int32_t row) {
    return CellMeets(col, row, box) || CellMeets(col, row, drawn);
  };
  // Read before anything touches the document, so that putBack can return the flag to this state.
  const bool modifiedBefore = doc.IsModified();

  TTransformParam param;
  param.Init();
  param.interpolate = interpolate;
  // A selection whose mask has no tile counts as none, and the whole lifted box is cleared
  // instead.
  CImageTile8* mask = nullptr;
  if (CMangaSelect* selection = doc.GetCurrentSelection())
    if (selection->GetMask().HasAnyTile()) mask = &selection->GetMask();
  const std::string label = "Layer Transform";

  bool changed = false;
  VisitLayerTiles(layer, [&](auto& tiles) {
    using D = LayerTilesOf<decltype(tiles)>;
    // Lives until the lambda ends, so the kept tiles outlast both catch blocks below.
    typename D::Tiles kept;
    KeepCells(tiles, kept, reached);
    const auto putBack = [&] {
      PutBackCells(kept, tiles, reached);
      // The caches follow; the tiles the change held have gone, which
      // makes room for them.
      try {
        // The pixels are back by now, so a cache that cannot be rebuilt is let go rather than
        // replacing the exception being handled.
        layer.ResizeThumbnails();
        layer.ClearThumbnails();
        layer.RefreshAll();
      } catch (const std::bad_alloc&) {
      }
      if (modifiedBefore)
        doc.SetModified();
      else
        doc.ClearModified();
    };
    try {
      // Comes before PushRect, so that undo holds the layer as it was before the drag, not with
      // the source lifted out.
      floating->RestoreSource();
    } catch (const std::bad_alloc&) {
      putBack();
      throw;
    }
    // Leaves only the lambda; EndTransform below still runs and the result is 0.
    if (!placed) return;
    // The mark is taken before the push so that TakeBackCommand can remove whatever was recorded
    // after it.
    const CMangaUndo::TCommandMark mark = undo.BeginCommand();
    try {
      D::PushRect(undo, tiles, NRECT(0, 0, tiles.Width(), tiles.Height()), target.layerIndex,
                  label);
      // The mask is in canvas pixels, so it is shifted by the negative layer offset: with an
      // offset of 10, mask column 30 clears layer column 20.
      if (mask)
        D::EraseUnder(tiles, -ox, -oy, *mask, 0, 0, mask->Width(), mask->Height());
      else
        D::ClearRect(tiles, f.x - ox, f.y - oy, f.width, f.height);
      // The branch is chosen at compile time because tiles has another type for each depth.
      // Drawing follows the clearing, as the new place may overlap the old one and would otherwise
      // be wiped.
      if constexpr (D::kKind == kLayer32) {
        TransformImage32(tiles, icx, icy, angle, scaleX, scaleY, floating->FloatingImage32(),
                         param);
      } else if constexpr (D::kKind == kLayer8) {
        TransformImage8(tiles, icx, icy, angle, scaleX, scaleY, floating->FloatingImage8(), param);
      } else {
        param.interpolate = 0;  // bits are never interpolated
        TransformImage1(tiles, icx, icy, angle, scaleX, scaleY, floating->FloatingImage1(), param);
      }
      // Stays inside the try, so that running out of memory while the change is reported also
      // takes the transform back.
      doc.OnLayerChanged(&layer);
    } catch (const std::bad_alloc&) {
      // The step goes (its undo may run out too: the kept tiles finish it).
      undo.TakeBackCommand(mark, doc, nullptr);
      // Runs after the step is taken back, so the kept tiles have the last word on the pixels.
      putBack();
      throw;
    }
    undo.EndCommand(mark);
    // Set only once the command is closed, so nonzero refresh flags mean a recorded step.
    changed = true;
  });
  floating->EndTransform();
  return changed ? 0x123 : 0;
}

}  // namespace gesk
