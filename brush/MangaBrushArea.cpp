// The area, circle and pixel operations of the brush renderer that brush
// scripts draw with.
#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/MangaBrush.h"
#include "brush/MaskRow.h"
#include "brush/TileDab.h"
#include "image/BlendKinds.h"
#include "image/BlendPixel.h"
#include "image/BrushLimits.h"
#include "image/DabGeometry.h"
#include "image/NumericHelpers.h"
#include "image/PixelValue.h"
#include "image/PolyScan.h"
#include "image/TileBlit.h"
#include "image/TilePolyFill.h"

namespace gesk {

namespace {

// Box edges are held this far inside the int range, so that any width
// between them fits.
constexpr int kBoxLimit = 1 << 29;

// The bounds of the points grown by 2; false when there is no point with
// finite coordinates.
bool PointsBox(const std::vector<const std::vector<Vector2d>*>& paths, NRECT& box) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  for (const std::vector<Vector2d>* path : paths) {
    for (const Vector2d& p : *path) {
      // A single NaN or infinite coordinate would spoil the bounds, so such a point is passed over
      // and the others still count.
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      // The first usable point replaces the zeros instead of being compared with them; otherwise
      // the box would stretch to the origin.
      x0 = any ? std::min(x0, p.x) : p.x;
      y0 = any ? std::min(y0, p.y) : p.y;
      x1 = any ? std::max(x1, p.x) : p.x;
      y1 = any ? std::max(y1, p.y) : p.y;
      any = true;
    }
  }
  if (!any) return false;
  const auto edge = [](double v, int grow) {
    return std::clamp(TruncToPixel(v) + grow, -kBoxLimit, kBoxLimit);
  };
  const int left = edge(std::floor(x0), -2), top = edge(std::floor(y0), -2);
  // Points from x 10.2 to 20.7 give left 8 and right 23, so width 15. Rounding goes outward before
  // the margin of 2 is added, and with both edges inside the limit the width is at most 2 to the
  // power of 30.
  box = NRECT(left, top, edge(std::ceil(x1), 2) - left, edge(std::ceil(y1), 2) - top);
  return true;
}

TPolyFillOptions FillOptions(bool antiAlias) {
  TPolyFillOptions options;
  InitPolyFillOptions(options);
  options.fractionalEnds = options.superSample = antiAlias;
  return options;
}

// The scratch image, as large as the layer and empty.
template <class TTile>
TTile& ScratchFor(std::unique_ptr<TTile>& scratch, const TTile& layer) {
  // The scratch image is made on first use and then kept for later fills. It is found empty
  // because FillArea frees its tiles after each use.
  if (!scratch) scratch = std::make_unique<TTile>();
  if (scratch->Width() != layer.Width() || scratch->Height() != layer.Height()) {
    scratch->Resize(layer.Width(), layer.Height());
  }
  return *scratch;
}

// The part of the box, in layer coordinates, that both the layer and the
// selection cover; empty when nothing is left.
template <class TTile>
NRECT SelectedArea(const NRECT& box, const TTile& layer, const CImageTile8& selection, int offX,
                   int offY) {
  NRECT area;
  area.Intersect(box, NRECT(0, 0, layer.Width(), layer.Height()));
  // The selection is addressed in canvas coordinates, so in layer coordinates it begins at minus
  // the offset. With offset 30, a selection 150 wide covers layer x from -30 up to 120. Negating
  // in 64 bits keeps the lowest 32-bit offset from overflowing.
  const NRECT selected(SaturateToInt32(-int64_t(offX)), SaturateToInt32(-int64_t(offY)),
                       selection.Width(), selection.Height());
  NRECT both;
  both.Intersect(area, selected);
  return both;
}

// The scratch image composited onto the layer over the area with the
// layer's alpha locked: only pixels that already show take its colour, so
// transparent ones stay empty and no tile appears where the layer has none.
void CompositeLocked(CImageTile32& layer, CImageTile32& scratch, const NRECT& area) {
  // The area must not be empty: its width sizes the buffer. FillArea checks this before calling.
  std::vector<uint32_t> source(static_cast<size_t>(area.width));
  for (int y = area.y; y < area.y + area.height; ++y) {
    // A row without scratch tiles has no paint, and one without layer tiles has no alpha to paint
    // on, so neither needs loading.
    if (!scratch.RowHasTiles(area.x, y, area.width) || !layer.RowHasTiles(area.x, y, area.width))
      continue;
    scratch.LoadRow(area.x, y, area.width);
    // The scratch row is copied out before the layer's row is loaded, so the blend below works
    // from a buffer of its own.
    std::copy_n(scratch.RowBuffer32() + area.x, area.width, source.begin());
    layer.LoadRow(area.x, y, area.width);
    uint32_t* row = layer.RowBuffer32() + area.x;
    // Blended at 255 because the fill's opacity went in when the shape was drawn into the scratch
    // image.
    for (int i = 0; i < area.width; ++i) row[i] = BlendPixelLocked(row[i], source[size_t(i)], 255);
    layer.StoreRow(area.x, y, area.width);
  }
}

}  // namespace

void CMangaBrush::GrowScriptRect(const NRECT& box) { scriptRect.Union(box); }

// Paints one area into the live layer: draw32 (image, colour, opacity),
// draw8 (image, value, opacity) and draw1 (image, bit) put the shape into
// the image they are given. Under a selection (and, on 32 bits, an alpha
// lock) the shape goes into the scratch image first, is clipped by the
// selection over the box and then composited, so the layer changes only
// inside the selection and keeps its alpha when locked.
template <class Draw32, class Draw8, class Draw1>
void CMangaBrush::FillArea(const NRECT& box, uint32_t colour, int opacity, Draw32&& draw32,
                           Draw8&& draw8, Draw1&& draw1) {
  // The mask wraps instead of limiting: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
  const int op = opacity & 255;
  if (CImageTile32* layer = target32.layer) {
    CImageTile8* selection = target32.selection;
    if (selection || protectAlpha) {
      CImageTile32& scratch = ScratchFor(scratch32, *layer);
      draw32(scratch, colour, op);
      NRECT area;
      // This box, clipped to the layer, is what an alpha lock without a selection uses; a
      // selection replaces it with the smaller common area.
      area.Intersect(box, NRECT(0, 0, layer->Width(), layer->Height()));
      if (selection) area = SelectedArea(box, *layer, *selection, layerOffsetX, layerOffsetY);
      if (!area.IsEmpty()) {
        TBltParam32 mask;
        // The selection has to cut the scratch image before it is composited; afterwards the layer
        // would already have been painted outside it.
        mask.kind = BltKind::kEraseOutside;
        if (selection) {
          BlendTile8Rect(scratch, mask, area.x, area.y, *selection, area.x + layerOffsetX,
                         area.y + layerOffsetY, area.width, area.height);
        }
        if (protectAlpha) {
          CompositeLocked(*layer, scratch, area);
        } else {
          TBltParam32 paint;
          paint.kind = BltKind::kNormal;
          BlitRect(*layer, paint, area.x, area.y, scratch, area.x, area.y, area.width, area.height);
        }
      }
      // Freed even when the area came out empty, because the shape was drawn before the area was
      // known and would show up in the next fill.
      scratch.FreeAllTiles();
    } else {
      draw32(*layer, colour, op);
    }
  }
  if (CImageTile8* layer = target8.layer) {
    const uint8_t value = static_cast<uint8_t>(InkDensity(colour));
    if (CImageTile8* selection = target8.selection) {
      CImageTile8& scratch = ScratchFor(scratch8, *layer);
      // Unlike the 32-bit case, the shape is drawn at full strength as plain coverage. The value
      // and the opacity come in with the paint step, after the selection has cut the coverage, so
      // the opacity is applied once.
      draw8(scratch, 255, 255);
      const NRECT area = SelectedArea(box, *layer, *selection, layerOffsetX, layerOffsetY);
      if (!area.IsEmpty()) {
        TBltParam8 mask;
        mask.kind = BltKind::kSubtractInverse;
        BlitRect(scratch, mask, area.x, area.y, *selection, area.x + layerOffsetX,
                 area.y + layerOffsetY, area.width, area.height);
        TBltParam8 paint;
        paint.kind = BltKind::kPaintValue;
        paint.opacity = static_cast<uint8_t>(op);
        paint.value = value;
        BlitRect(*layer, paint, area.x, area.y, scratch, area.x, area.y, area.width, area.height);
      }
      scratch.FreeAllTiles();
    } else {
      draw8(*layer, value, op);
    }
  }
  if (CImageTile1* layer = target1.layer) {
    const int bit = IsDarkColour(colour) ? 1 : 0;
    if (CImageTile8* selection = target1.selection) {
      CImageTile1& scratch = ScratchFor(scratch1, *layer);
      // The shape is drawn as set bits even for a light colour, because a shape of zeros would
      // leave nothing to composite. The colour then chooses the operation: dark adds the bits to
      // the layer, light takes them away. Opacity plays no part on 1 bit.
      draw1(scratch, 1);
      const NRECT area = SelectedArea(box, *layer, *selection, layerOffsetX, layerOffsetY);
      if (!area.IsEmpty()) {
        TBltParam1 mask;
        mask.kind = BltKind::kSubtractInverse;
        PaintCoverageRect(scratch, mask, area.x, area.y, *selection, area.x + layerOffsetX,
                          area.y + layerOffsetY, area.width, area.height);
        TBltParam1 paint;
        paint.kind = bit ? BltKind::kOr : BltKind::kSubtract;
        BlitRect(*layer, paint, area.x, area.y, scratch, area.x, area.y, area.width, area.height);
      }
      scratch.FreeAllTiles();
    } else {
      draw1(*layer, bit);
    }
  }
}

NRECT CMangaBrush::FillPolygon(const std::vector<Vector2d>& points, uint32_t colour, int opacity) {
  // Too few points draw nothing, and the caller gets the rectangle as it stood before.
  if (points.size() < 3) return scriptRect;
  return FillPolygons({points}, colour, opacity);
}

NRECT CMangaBrush::FillPolygons(const std::vector<std::vector<Vector2d>>& paths, uint32_t colour,
                                int opacity) {
  std::vector<const std::vector<Vector2d>*> used;
  for (const std::vector<Vector2d>& path : paths) {
    // Pointers are collected, not copies, and short paths are kept out so that they cannot widen
    // the box.
    if (path.size() >= 3) used.push_back(&path);
  }
  NRECT box;
  // Without one finite point there is no box, so this returns before anything is drawn or the
  // rectangle grows.
  if (!PointsBox(used, box)) return scriptRect;
  TPolyFillOptions options = FillOptions(antiAlias);
  // The lambdas capture locals by reference, which holds because FillArea calls them before it
  // returns and does not keep them.
  FillArea(
      box, colour, opacity,
      [&](CImageTile32& image, uint32_t c, int op) {
        FillPolygonsNonZero(image, paths, c, op, options);
      },
      [&](CImageTile8& image, uint8_t v, int op) {
        FillPolygonsNonZero(image, paths, v, op, options);
      },
      [&](CImageTile1& image, int bit) { FillPolygonsNonZero(image, paths, bit, 255, options); });
  GrowScriptRect(box);
  return scriptRect;
}

NRECT CMangaBrush::FillRect(int x, int y, int w, int h, uint32_t colour, int opacity) {
  // A zero or negative size is refused rather than turned round, and scriptRect stays as it was.
  if (w <= 0 || h <= 0) return scriptRect;
  const NRECT box(x, y, w, h);
  FillArea(
      box, colour, opacity,
      [&](CImageTile32& image, uint32_t c, int op) {
        TBltParamColor32 param;
        param.kind = 2;
        param.opacity = static_cast<uint8_t>(op);
        param.color = c;
        ApplyRowOperation(image, param, x, y, w, h);
      },
      [&](CImageTile8& image, uint8_t v, int op) {
        TBltParamColor8 param;
        param.kind = 2;
        param.opacity = static_cast<uint8_t>(op);
        param.value = v;
        BlendColorRect(image, param, x, y, w, h);
      },
      [&](CImageTile1& image, int bit) { FillRectValue(image, x, y, w, h, bit); });
  GrowScriptRect(box);
  return scriptRect;
}

// The limits are strict: radius 1.9 gets 9 by 9 samples in a pixel, radius 2 gets 7 by 7, and from
// radius 5 on it is 4 by 4. Small dabs show uneven edges most, and cover few enough pixels to
// afford the finer grid.
int CMangaBrush::CircleDabGrid(double r) {
  if (r < 2) return 9;
  if (r < 3) return 7;
  if (r < 5) return 5;
  return 4;
}

void CMangaBrush::DrawCircleDab(double cx, double cy, double r, uint32_t colour, int opacity,
                                bool hard, double hardness) {
  // Refused before anything is turned into an integer: a script can pass
  // any number here.
  if (!(r > 0) || r > GetMaxBrushRadius()) return;
  if (!(std::fabs(cx) < CDabGeometry::kMaxCentre) || !(std::fabs(cy) < CDabGeometry::kMaxCentre))
    return;
  const int grid = CircleDabGrid(r);
  const uint8_t op = static_cast<uint8_t>(opacity & 255);
  if (target32.layer) {
    TDabParam p;
    p.Init();
    p.color = colour;
    p.opacity = op;
    p.samples = grid;
    p.antiAlias = antiAlias;
    p.fullBlend = protectAlpha ? 0 : 1;
    p.soft = hard ? 0 : 1;
    p.hardness = hardness;
    // Dabs need no scratch image: the selection and the layer offset go straight to the tile
    // routine, which takes the mask along with the shape.
    DrawTileDab32(*target32.layer, target32.selection, layerOffsetX, layerOffsetY, cx, cy, r, p);
  }
  if (target8.layer) {
    TDabParam8 p;
    p.value = static_cast<uint8_t>(InkDensity(colour));
    p.opacity = op;
    p.grid = grid;
    p.antiAlias = antiAlias;
    p.softFalloff = hard ? 0 : 1;
    p.hardness = hardness;
    DrawTileDab8(*target8.layer, target8.selection, layerOffsetX, layerOffsetY, cx, cy, r, p);
  }
  if (target1.layer) {
    // Neither opacity, softness nor hardness is passed on for 1-bit layers.
    TDabParam8 p;
    p.value = IsDarkColour(colour) ? 1 : 0;
    p.grid = grid;
    p.antiAlias = antiAlias;
    CImageTile8* selection = target1.selection;
    // Larger circles take a separate fill when nothing is selected. It gets no selection, so there
    // is nothing for the offsets to address and they are passed as 0.
    if (r > 10 && !selection) {
      FillTileCircle1(*target1.layer, nullptr, 0, 0, cx, cy, r, p);
    } else {
      DrawTileDab1(*target1.layer, selection, layerOffsetX, layerOffsetY, cx, cy, r, p);
    }
  }
  GrowScriptRect(NRECT(static_cast<int>(cx - r), static_cast<int>(cy - r), static_cast<int>(2 * r),
                       static_cast<int>(2 * r)));
}

uint32_t CMangaBrush::GetPixel(int x, int y) const {
  if (target32.layer) return target32.layer->GetPixel(x, y);
  // Density runs against brightness: 0 gives white, 255 black, and 55 gives 200, which the
  // multiplication repeats in all three channels as 0xFFC8C8C8.
  if (target8.layer) return 0xFF000000u + (255u - target8.layer->GetPixel(x, y)) * 0x010101u;
  if (target1.layer) return target1.layer->GetPixel(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
  return 0;
}

int CMangaBrush::GetPixelAlpha(int x, int y) const {
  if (target32.layer) return PixA(target32.layer->GetPixel(x, y));
  // This is the raw density, so here black ink reads as 255 while GetPixel reports the same pixel
  // as black.
  if (target8.layer) return target8.layer->GetPixel(x, y);
  if (target1.layer) return target1.layer->GetPixel(x, y) ? 255 : 0;
  return 0;
}

void CMangaBrush::SetPixel(int x, int y, int red, int green, int blue, int opacity) {
  // Each channel keeps its low 8 bits, so an out-of-range 300 becomes 44 and cannot spill into its
  // neighbour.
  const uint32_t colour =
      0xFF000000u | uint32_t(red & 255) << 16 | uint32_t(green & 255) << 8 | uint32_t(blue & 255);
  const int op = opacity & 255;
  // The selection is looked up in canvas coordinates. The sum is made in 64 bits because a
  // script's x near the int limit plus the offset could overflow 32.
  const int64_t sx = int64_t(x) + layerOffsetX, sy = int64_t(y) + layerOffsetY;
  if (CImageTile32* layer = target32.layer) {
    // Opacity 200 under a mask value of 128 gives 100. The division rounds down, so a faint
    // opacity under a partial mask can end at 0 and is then skipped.
    const int o = target32.selection ? op * MaskAt(*target32.selection, sx, sy) / 255 : op;
    if (o == 0) {
      // nothing to blend
    } else if (!protectAlpha) {
      layer->BlendPixel(x, y, colour, static_cast<uint8_t>(o));
    } else if (const uint32_t p = layer->GetPixel(x, y); PixA(p) != 0) {
      layer->SetPixel(x, y, BlendPixelLocked(p, colour, o));
    }
  }
  if (CImageTile8* layer = target8.layer) {
    const int o = target8.selection ? op * MaskAt(*target8.selection, sx, sy) / 255 : op;
    if (o != 0)
      layer->BlendPixel(x, y, static_cast<uint8_t>(255 - LumaOfPixel(colour)),
                        static_cast<uint8_t>(o));
  }
  if (CImageTile1* layer = target1.layer) {
    if (!target1.selection || MaskAt(*target1.selection, sx, sy) >= 128)
      layer->SetPixel(x, y, LumaOfPixel(colour) < 128 ? 1 : 0);
  }
  // The rectangle grows by this pixel even when the selection, the lock or a zero opacity left it
  // unchanged.
  GrowScriptRect(NRECT(x, y, 1, 1));
}

}  // namespace gesk
