// The filter dialogs' own previews: layer pieces, the dial and the radial
// blur's thumbnail.

#include "view/FilterPiecePreview.h"

#include <algorithm>
#include <cmath>

#include "document/FirstTileCenter.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "filters/RadialBlur.h"
#include "image/AALine.h"
#include "image/BlendKinds.h"
#include "image/Dab.h"
#include "image/Gradient.h"
#include "image/NumericHelpers.h"
#include "image/RectHelpers.h"
#include "image/TileBlit.h"
#include "image/TileImageCopy.h"

namespace gesk {

namespace {

constexpr int kNormalBlend = 6;

TBltParam32 NormalBlend() {
  TBltParam32 param;
  param.kind = kNormalBlend;
  param.color = 0xFF000000;
  return param;
}

void FillChecker(CImage32& view) {
  view.FillCheckerOffset(kPieceCheckerLight, kPieceCheckerDark, 8, 0, 0);
}

void Frame(CImage32& view) { DrawBorder(view, 0xFF000000, 128); }

// The layer's tiles of one depth: drawn at (ox, oy), or copied into a
// box-sized piece there, filtered and drawn at (0, 0).
template <class TTile, class Run>
void DrawTiles(CImage32& view, TTile& tiles, int ox, int oy, const Run& run, bool filtered) {
  // Unfiltered tiles need no copy, because the offset can go straight into the draw call. The
  // filtered path spends the same offset in CopyFrom, which is why its own draw is at (0, 0).
  if (!filtered) {
    DrawInto32(NormalBlend(), view, ox, oy, tiles);
    return;
  }
  TTile piece;
  piece.Resize(view.Width(), view.Height());
  // The filter changes the pixels it is given, so it gets this copy and the layer's own tiles stay
  // as they are.
  CopyFrom(piece, ox, oy, tiles);
  TFilterArea area;
  area.rect = NRECT(0, 0, view.Width(), view.Height());
  run(area, piece);
  DrawInto32(NormalBlend(), view, 0, 0, piece);
}

}  // namespace

bool SelectionCentreInLayer(const CMangaEngine& document, const CMangaLayer& layer, int32_t& x,
                            int32_t& y) {
  const CMangaSelect* selection = document.GetCurrentSelection();
  // Returns before x and y are written, so on false the callers fill them from their own fallback.
  if (!selection || !selection->GetMask().HasAnyTile()) return false;
  const NRECT r = selection->GetMask().GetContentBounds();
  // The mask's bounds are in canvas pixels, and taking off the layer's offset makes them layer
  // pixels. Bounds at 100 with width 51 and a layer offset of 20 give 100 + 25 - 20 = 105.
  x = r.x + r.width / 2 - layer.GetOffsetX();
  y = r.y + r.height / 2 - layer.GetOffsetY();
  return true;
}

void CentrePieceOffset(const CMangaEngine& document, const CMangaLayer& layer, int w, int h,
                       int32_t& ox, int32_t& oy) {
  int32_t x = 0, y = 0;
  if (!SelectionCentreInLayer(document, layer, x, y)) FindFirstTileCenter(layer, x, y);
  // Layer pixel x is drawn at x + ox. For a box 200 wide and a point at 340, ox is -240 and the
  // point lands at 100, the middle.
  ox = w / 2 - x;
  oy = h / 2 - y;
}

void DrawLayerPiece(CImage32& view, CMangaLayer& layer, int ox, int oy, const TPieceFilter& filter,
                    bool filtered) {
  FillChecker(view);
  switch (layer.GetType()) {
    case kLayer32:
      // The function is tested even when filtered is false, so a depth the filter can't handle
      // shows the bare checkerboard in both states.
      if (filter.run32) DrawTiles(view, layer.GetTile32(), ox, oy, filter.run32, filtered);
      break;
    case kLayer8:
      if (filter.run8) DrawTiles(view, layer.GetTile8(), ox, oy, filter.run8, filtered);
      break;
    case kLayer1:
      if (filter.run1) DrawTiles(view, layer.GetTile1(), ox, oy, filter.run1, filtered);
      break;
    default:
      break;
  }
  Frame(view);
}

void DrawDirectionDial(CImage32& dial, double angle) {
  dial.Fill(0xFFFFFFFF);
  // The halving is done in integers, and the width alone sets the radius: a dial 101 wide gives 50
  // * 0.8 = 40.
  const double r = (dial.Width() / 2) * 0.8;
  const double cx = dial.Width() / 2 + 0.5, cy = dial.Height() / 2 + 0.5;
  TDabParam disc;
  disc.color = 0xFFA0A0A0;
  DrawDab32(dial, cx, cy, r + 1, disc);
  const double c = std::cos(angle) * r, s = std::sin(angle) * r;
  // The line spans the whole disc, one end on each side of the centre. In a 100 x 100 dial r is 40
  // and the centre 50.5, so angle 0 runs from (90, 50) to (10, 50).
  DrawAALine(dial, int(cx + c), int(cy + s), int(cx - c), int(cy - s), 0xFF000000, 255);
  Frame(dial);
}

double DialAngleAt(const CImage32& dial, int x, int y) {
  return AngleOf(y - dial.Height() / 2, x - dial.Width() / 2);
}

void PrepareRadialThumb(CMangaLayer& layer, int boxW, int boxH, TRadialThumb& thumb) {
  NRECT fit;
  FitAspectRect(boxW, boxH, layer.GetWidth(), layer.GetHeight(), fit);
  // At least one pixel each way, also for a very long and thin layer. It keeps the scale above
  // zero, which RadialCentreAt divides by.
  const int w = std::max(fit.width, 1), h = std::max(fit.height, 1);
  thumb.kind = layer.GetType();
  thumb.thumb32.Resize(w, h);
  thumb.thumb8.Resize(w, h);
  thumb.thumb32.Fill(0);
  thumb.thumb8.Fill(0);
  layer.RenderThumbnail(thumb.thumb32, thumb.thumb8);
  // Centres the thumbnail in the box: 150 pixels in a box of 200 start at 100 - 75 = 25.
  thumb.ox = boxW / 2 - w / 2;
  thumb.oy = boxH / 2 - h / 2;
  thumb.scale = double(w) / std::max(layer.GetWidth(), 1);
}

void RadialCentre(const CMangaEngine& document, const CMangaLayer& layer, int32_t& cx,
                  int32_t& cy) {
  if (SelectionCentreInLayer(document, layer, cx, cy)) return;
  cx = document.GetWidth() / 2;
  cy = document.GetHeight() / 2;
}

void DrawRadialPreview(CImage32& view, const TRadialThumb& thumb, double strength, int32_t cx,
                       int32_t cy) {
  FillChecker(view);
  // A strength and a centre given in layer pixels must shrink with the picture. At scale 0.25,
  // strength 20 becomes 5 and a centre at 300 becomes 75.
  const double s = strength * thumb.scale;
  const int tcx = int(cx * thumb.scale), tcy = int(cy * thumb.scale);
  TFilterArea area;
  area.rect = NRECT(0, 0, view.Width(), view.Height());
  if (thumb.kind == kLayer32) {
    // The blur works on tiles filled anew from the thumbnail at each call, so dragging the centre
    // or the strength never blurs an already blurred picture.
    CImageTile32 tiles;
    tiles.Resize(thumb.thumb32.Width(), thumb.thumb32.Height());
    CopyImage32(tiles, 0, 0, thumb.thumb32);
    RadialBlurTiles32(&area, tiles, s, tcx, tcy);
    DrawInto32(NormalBlend(), view, thumb.ox, thumb.oy, tiles);
  } else if (thumb.kind == kLayer8) {
    CImageTile8 tiles;
    tiles.Resize(thumb.thumb8.Width(), thumb.thumb8.Height());
    CopyImage8(tiles, 0, 0, thumb.thumb8);
    RadialBlurTiles8(&area, tiles, s, tcx, tcy);
    DrawInto32(NormalBlend(), view, thumb.ox, thumb.oy, tiles);
  }
  TDabParam dab;
  const double mx = thumb.ox + tcx, my = thumb.oy + tcy;
  // Largest first, since each disc covers the middle of the one before. What stays visible is a
  // rim 1.5 wide, a ring 3 wide and the dot of radius 4.
  for (const auto& [radius, colour] :
       {std::pair{8.5, 0xFF000000u}, std::pair{7.0, 0xFFFFFFFFu}, std::pair{4.0, 0xFF000000u}}) {
    dab.color = colour;
    DrawDab32(view, mx, my, radius, dab);
  }
}

void RadialCentreAt(const TRadialThumb& thumb, int x, int y, int32_t& cx, int32_t& cy) {
  // Undoes the mapping of DrawRadialPreview: with ox 25 and scale 0.25, box position 100 gives 75
  // / 0.25 = 300. Left of the thumbnail the result is negative, as 24 gives -4.
  cx = int32_t(std::trunc((x - thumb.ox) / thumb.scale));
  cy = int32_t(std::trunc((y - thumb.oy) / thumb.scale));
}

}  // namespace gesk
