// The mask painters: a coverage of the canvas, computed by a shape, fill or
// line tool, painted in one colour into the current layer through the
// current selection, with the undo step recorded first and the tiles left
// empty freed afterwards.

#include "document/MaskPaint.h"

#include <string>
#include <utility>

#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "filters/HalftoneData.h"
#include "image/BlendKinds.h"
#include "image/BlitRows.h"
#include "image/BltTable.h"
#include "image/PixelValue.h"
#include "image/RowCompositors.h"
#include "image/TileBlit.h"

namespace gesk {

namespace {

// The one row loop behind the three masked painters; compose supplies the depth. True means that
// clipping left an area, not that a pixel changed: if every row is skipped the result is still
// true and the blit bounds stay empty.
template <class TTarget, class Compose>
bool PaintMaskedRows(TTarget& target, int dx, int dy, CImageTile8& coverage, int sx, int sy, int w,
                     int h, CImageTile8& mask, int kind, Compose compose) {
  // The bounds are reached by reference and cleared before either early return, so a refused call
  // leaves them empty rather than holding the last blit's area.
  NRECT& bounds = GetBltBounds();
  bounds.Clear();
  // The mask is read with the coverage's own row and x, which works only while both have the same
  // size.
  if (coverage.Width() != mask.Width() || coverage.Height() != mask.Height()) return false;
  TBltRect r{sx, sy, w, h, dx, dy};
  // From here on only r is used: the clip may have moved both corners, and the unclipped arguments
  // could reach outside either image.
  if (!ClipBlitRect(blitrows::SizeOf(coverage), blitrows::SizeOf(target), r)) return false;
  // For some kinds an empty source still changes the target, so coverage rows without tiles may be
  // skipped only when the kind allows it.
  const bool skipEmpty = BltKindSkipsEmptySource(kind);
  for (int i = r.dy; i < r.dy + r.h; ++i) {
    // Maps the target row back to its coverage row: with r.sy 40 and r.dy 10, target row 12 reads
    // coverage row 42.
    const int row = r.sy + (i - r.dy);
    if (skipEmpty && !coverage.RowHasTiles(r.sx, row, r.w)) continue;
    // Unlike the coverage test this holds for every kind, since a mask row without tiles lets
    // nothing through.
    if (!mask.RowHasTiles(r.sx, row, r.w)) continue;
    coverage.LoadRow(r.sx, row, r.w);
    mask.LoadRow(r.sx, row, r.w);
    // The old target pixels must be loaded first: the whole span is stored back, including the
    // pixels the mask blocked.
    target.LoadRow(r.dx, i, r.w);
    compose(coverage.RowBuffer(), r.sx, target.RowBuffer(), r.dx, r.w, mask.RowBuffer());
    target.StoreRow(r.dx, i, r.w);
    blitrows::MarkRow(bounds, r.dx, i, r.w);
  }
  return true;
}

// Ink set (kind 2) for a dark colour, cleared (kind 4) for a light one.
TBltParam1 InkParam(uint32_t colour) {
  TBltParam1 param;
  // The split is sharp: a luma of 127 still inks, 128 already clears.
  param.kind = LumaOfPixel(colour) < 128 ? BltKind::kOr : BltKind::kSubtract;
  return param;
}

// Steps 1 to 5 of every painter: the rect the paint can change, in layer
// pixels, recorded as an undo step of the layer's depth.
struct TPaintFrame {
  // Null when the document has no current layer; no undo step was recorded then, and the painter
  // must return without painting.
  CMangaLayer* layer = nullptr;
  CImageTile8* mask = nullptr;  // null without a selection that has tiles
  NRECT bounds;                 // the coverage's tiles, canvas pixels
  // The bounds in layer pixels, cut down to the selection's tiles. It is the area recorded for
  // undo and returned to the caller.
  NRECT result;
  int32_t dx = 0, dy = 0;  // where bounds lies on the layer
};

// Must run before the first pixel is written, because the undo step has to capture the layer as it
// was.
TPaintFrame BeginPaint(CImageTile8& coverage, CMangaEngine& document, CMangaUndo& undo,
                       const std::string& label) {
  TPaintFrame f;
  f.layer = document.GetCurrentLayer();
  if (!f.layer) return f;
  const int32_t ox = f.layer->GetOffsetX(), oy = f.layer->GetOffsetY();
  f.bounds = coverage.GetTileBounds();
  // Canvas to layer is a subtraction of the layer's offset: bounds.x 256 on a layer offset by 100
  // gives dx 156.
  f.dx = f.bounds.x - ox;
  f.dy = f.bounds.y - oy;
  if (!f.bounds.IsEmpty()) f.result = NRECT(f.dx, f.dy, f.bounds.width, f.bounds.height);
  CMangaSelect* selection = document.GetCurrentSelection();
  // A selection whose mask holds no tile counts as no selection, so the paint is then unrestricted
  // instead of blocked everywhere.
  if (selection && selection->GetMask().HasAnyTile()) {
    f.mask = &selection->GetMask();
    // The mask lies in canvas pixels, so its bounds are shifted by the layer's offset before they
    // meet f.result, which is already in layer pixels.
    NRECT m = f.mask->GetTileBounds();
    m.x -= ox;
    m.y -= oy;
    // Only the recorded area shrinks. f.bounds keeps the full coverage, and the painters leave it
    // to the mask to stop pixels outside the selection.
    f.result.Intersect(f.result, m);
  }
  const int32_t index = document.GetCurrentLayerIndex();
  VisitLayerTiles(*f.layer, [&](const auto& tiles) {
    LayerTilesOf<decltype(tiles)>::PushRect(undo, tiles, f.result, index, label);
  });
  return f;
}

// The coverage as a screen-tone rendering: a bit for each pixel the screen
// inks at the coverage's value there.
void RenderScreen(const CHalftoneData& screen, const CImageTile8& coverage, CImageTile1& bits) {
  bits.Resize(coverage.Width(), coverage.Height());
  for (int32_t row = 0; row < coverage.TileRows(); ++row) {
    for (int32_t col = 0; col < coverage.TileCols(); ++col) {
      const CImage8* tile = coverage.GetTile(col, row);
      // A missing tile is zero coverage and adds no bits.
      if (!tile) continue;
      for (int32_t ty = 0; ty < 128; ++ty) {
        const uint8_t* v = tile->PixelAddress(0, ty);
        // The screen is asked with canvas coordinates, not tile ones, so its dots run on unbroken
        // across tile edges: column 2, tx 5 is x 261.
        for (int32_t tx = 0; tx < 128; ++tx)
          if (screen.IsPixelOn(col * 128 + tx, row * 128 + ty, v[tx]))
            bits.SetPixel(col * 128 + tx, row * 128 + ty, 1);
      }
    }
  }
}

}  // namespace

bool PaintMaskRowsMasked32(const TBltParam32& param, CImageTile32& target, int dx, int dy,
                           CImageTile8& coverage, int sx, int sy, int w, int h, CImageTile8& mask) {
  return PaintMaskedRows(
      target, dx, dy, coverage, sx, sy, w, h, mask, param.kind,
      [&param](const uint8_t* s, int x, uint8_t* d, int tx, int n, const uint8_t* m) {
        // The row buffer arrives as bytes, while tx counts whole 32-bit pixels.
        CompositeRow8MaskedTo32(param, s, x, reinterpret_cast<uint32_t*>(d), tx, n, m);
      });
}

bool PaintMaskRowsMasked8(const TBltParam8& param, CImageTile8& target, int dx, int dy,
                          CImageTile8& coverage, int sx, int sy, int w, int h, CImageTile8& mask) {
  return PaintMaskedRows(
      target, dx, dy, coverage, sx, sy, w, h, mask, param.kind,
      [&param](const uint8_t* s, int x, uint8_t* d, int tx, int n, const uint8_t* m) {
        CompositeRow8MaskedTo8(param, s, x, d, tx, n, m);
      });
}

bool PaintMaskRowsMasked1(const TBltParam1& param, CImageTile1& target, int dx, int dy,
                          CImageTile8& coverage, int sx, int sy, int w, int h, CImageTile8& mask) {
  return PaintMaskedRows(target, dx, dy, coverage, sx, sy, w, h, mask, param.kind,
                         [&param](const uint8_t* s, int x, uint8_t* d, int tx, int n,
                                  const uint8_t* m) { MaskRowsTo1bpp(param, s, x, d, tx, n, m); });
}

NRECT CMangaCore::PaintMask32(uint32_t colour, CImageTile8& coverage, CMangaEngine& document,
                              CMangaUndo& undo, std::string label) {
  const TPaintFrame f = BeginPaint(coverage, document, undo, label);
  if (!f.layer) return NRECT();
  TBltParam32 param;
  // Set once for both branches below, so protected alpha is respected with and without a
  // selection.
  param.kind = f.layer->IsProtectAlpha() ? BltKind::kNormalKeep : BltKind::kNormal;
  param.color = colour;
  CImageTile32& tiles = f.layer->GetTile32();
  // b is where the coverage is read, in canvas pixels; f.dx and f.dy are where the same rectangle
  // is written, in layer pixels. Mixing them up would shift the paint by the layer's offset.
  const NRECT& b = f.bounds;
  if (f.mask)
    PaintMaskRowsMasked32(param, tiles, f.dx, f.dy, coverage, b.x, b.y, b.width, b.height, *f.mask);
  else
    BlendTile8Rect(tiles, param, f.dx, f.dy, coverage, b.x, b.y, b.width, b.height);
  // Runs after the paint and over the whole coverage rectangle, which contains f.result, so it
  // takes in each tile the paint could have touched.
  tiles.FreeEmptyTilesInRect(f.dx, f.dy, b.width, b.height);
  return f.result;
}

NRECT CMangaCore::PaintMask8(uint32_t colour, CImageTile8& coverage, CMangaEngine& document,
                             CMangaUndo& undo, std::string label) {
  const TPaintFrame f = BeginPaint(coverage, document, undo, label);
  if (!f.layer) return NRECT();
  TBltParam8 param;
  param.kind = BltKind::kPaintValue;
  // The colour is reduced to one density byte, so different colours of equal density paint alike
  // here.
  param.value = uint8_t(InkDensity(colour));
  CImageTile8& tiles = f.layer->GetTile8();
  const NRECT& b = f.bounds;
  if (f.mask)
    PaintMaskRowsMasked8(param, tiles, f.dx, f.dy, coverage, b.x, b.y, b.width, b.height, *f.mask);
  else
    BlitRectMarked(tiles, param, f.dx, f.dy, coverage, b.x, b.y, b.width, b.height);
  FreeEmptyTiles8InRect(tiles, NRECT(f.dx, f.dy, b.width, b.height));
  return f.result;
}

NRECT CMangaCore::PaintMask1(uint32_t colour, CImageTile8& coverage, CMangaEngine& document,
                             CMangaUndo& undo, std::string label) {
  const TPaintFrame f = BeginPaint(coverage, document, undo, label);
  if (!f.layer) return NRECT();
  const TBltParam1 param = InkParam(colour);
  CImageTile1& tiles = f.layer->GetTile1();
  const NRECT& b = f.bounds;
  if (f.mask)
    PaintMaskRowsMasked1(param, tiles, f.dx, f.dy, coverage, b.x, b.y, b.width, b.height, *f.mask);
  else
    PaintCoverageRect(tiles, param, f.dx, f.dy, coverage, b.x, b.y, b.width, b.height);
  // A light colour only clears bits and can leave a tile without ink; such tiles are dropped here.
  FreeClearTiles1InRect(tiles, NRECT(f.dx, f.dy, b.width, b.height));
  return f.result;
}

// The coverage is first turned into a 1-bit picture by the screen, and that picture is then inked
// or cleared. The masked case has its own pixel loop because the masked row loops take an 8-bit
// coverage.
NRECT CMangaCore::PaintMaskHalftone1(uint32_t colour, CImageTile8& coverage, int32_t lines,
                                     int32_t dpi, CMangaEngine& document, CMangaUndo& undo,
                                     std::string label) {
  // The screen first: without memory for it nothing is recorded.
  CHalftoneData screen;
  screen.Setup(CHalftoneData::kCircle, double(lines), dpi);
  const TPaintFrame f = BeginPaint(coverage, document, undo, label);
  if (!f.layer) return NRECT();
  CImageTile1 bits;
  RenderScreen(screen, coverage, bits);
  const TBltParam1 param = InkParam(colour);
  CImageTile1& tiles = f.layer->GetTile1();
  const NRECT& b = f.bounds;
  if (f.mask) {
    // The same choice as param.kind, as the value to write: 1 inks, 0 clears.
    const int bit = param.kind == BltKind::kOr ? 1 : 0;
    // The loop is held to the rendered picture: bounds from 0 with a width of 256 over a picture
    // 200 wide stop at 200.
    const int32_t x1 = std::min(b.x + b.width, bits.Width());
    const int32_t y1 = std::min(b.y + b.height, bits.Height());
    // x and y are canvas pixels, shared by the picture and the mask. Subtracting b.x - f.dx, the
    // layer's offset, gives the layer pixel: with b.x 256 and dx 156, x 300 lands on 200. A mask
    // value below 128 blocks the pixel entirely.
    for (int32_t y = std::max(b.y, 0); y < y1; ++y)
      for (int32_t x = std::max(b.x, 0); x < x1; ++x)
        if (bits.GetPixel(x, y) && f.mask->GetPixel(x, y) >= 128)
          tiles.SetPixel(x - (b.x - f.dx), y - (b.y - f.dy), bit);
  } else {
    BlitRect(tiles, param, f.dx, f.dy, bits, b.x, b.y, b.width, b.height);
  }
  FreeClearTiles1InRect(tiles, NRECT(f.dx, f.dy, b.width, b.height));
  return f.result;
}

}  // namespace gesk
