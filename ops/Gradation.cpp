/*
 * Draws a two-colour ramp into a tiled image of 32, 8 or 1 bits per pixel and commits it to the
 * layer as one undo step. DrawGradation moves the drag into layer coordinates and has the renderer
 * for the layer's type work on the document's before-edit copy, so a cancel leaves the layer
 * untouched. Each renderer tabulates its 256 ramp values; WalkRows then cuts the rectangle into
 * row pieces that stay inside one tile, and ForPositions gives the ramp position of each pixel in
 * a piece.
 */
#include "ops/Gradation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ProgressWindow.h"
#include "base/SysHelpers.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "image/BlendPixel.h"
#include "image/Matrix3.h"
#include "image/PixelValue.h"
#include "ops/EditFrame.h"
#include "ops/EditHost.h"

namespace gesk {

namespace {

// Edge of an image tile in pixels. Tile indices and offsets inside a tile are both derived from
// it, so it must match the tile images.
constexpr int kSide = 128;

// The ramp position on the far side of the wrap, from the unwrapped one.
int WrapPosition(int64_t t, int32_t wrap) {
  switch (wrap) {
    case kGradRepeat:
      // Masking also works below zero: -1 gives 255, so the pattern keeps its period before the
      // start.
      return int(t & 255);
    case kGradMirror: {
      // Odd periods run backwards: 300 gives v = 44 in period 1, hence 211. Positions 255 and 256
      // both give 255, so the turn has no jump.
      t = t < 0 ? -t : t;
      const int v = int(t & 255);
      return (t / 256) & 1 ? 255 - v : v;
    }
    default:
      return t < 0 ? 0 : t > 254 ? 255 : int(t);
  }
}

// CImageTile32::BlendPixel's rule on one pixel.
inline uint32_t BlendNormal(uint32_t d, uint32_t c, int op) {
  const int da = PixA(d);
  // An empty destination has no colour to mix with, so c is stored and only its alpha is scaled:
  // alpha 255 at op 127 gives 255 * 128 >> 8 = 127.
  if (da == 0) return op == 255 ? c : WithAlpha(c, PixA(c) * (op + 1) >> 8);
  if (PixA(c) == 255 && op == 255) return c;
  if (da == 255) return BlendPixelOverOpaque(d, c, op);
  return BlendPixelOver(d, c, op);
}

// The mask's values under a row of layer pixels [x, x + n), read at the
// layer offset; 0 outside the mask.
void LoadMaskRow(const CImageTile8& mask, int32_t x, int32_t y, int32_t n, int32_t ox, int32_t oy,
                 std::vector<uint8_t>& out) {
  // The zeros stand for whatever the copy below skips: places outside the mask and tiles that do
  // not exist.
  out.assign(size_t(n), 0);
  const int64_t my = int64_t(y) + oy;
  if (my < 0 || my >= mask.Height()) return;
  const int64_t first = int64_t(x) + ox;
  const int64_t lo = std::max<int64_t>(first, 0);
  const int64_t hi = std::min<int64_t>(first + n, mask.Width());
  // Copies one tile's span at a time. In a wide enough mask, first = 120 and n = 20 take 120 to
  // 127 from column 0, then 128 to 139 from column 1.
  for (int64_t mx = lo; mx < hi;) {
    const int col = int(mx / kSide);
    const int64_t end = std::min<int64_t>(hi, int64_t(col + 1) * kSide);
    if (const CImage8* tile = mask.TileSlot(col, int(my / kSide))) {
      const uint8_t* src = tile->PixelAddress(int(mx % kSide), int(my % kSide));
      std::copy(src, src + (end - mx), out.begin() + (mx - first));
    }
    mx = end;
  }
}

// Walks rect (clipped to the target) row by row in tile-wide pieces:
// piece(tileColumn, tileRow, firstX, endX, y, coverage of the piece) and a
// progress report after each row. False on a cancel.
template <class TTiles, class Piece>
bool WalkRows(TTiles& target, const CImageTile8* mask, const NRECT& rect, int32_t ox, int32_t oy,
              TProgressCallback progress, Piece piece) {
  // Only the clipped area is drawn, but the loop covers all of rect, so progress counts against
  // its full height. Clipping also keeps x and y non-negative, which the divisions by kSide need
  // to find the right tile.
  NRECT area;
  area.Intersect(rect, NRECT(0, 0, target.Width(), target.Height()));
  std::vector<uint8_t> coverage;
  const int32_t rows = rect.height;
  for (int32_t y = rect.y; y < rect.y + rect.height; ++y) {
    if (!area.IsEmpty() && y >= area.y && y < area.y + area.height) {
      const uint8_t* cov = nullptr;
      if (mask) {
        LoadMaskRow(*mask, area.x, y, area.width, ox, oy, coverage);
        cov = coverage.data();
      }
      for (int32_t x = area.x; x < area.x + area.width;) {
        const int col = x / kSide;
        const int32_t end = std::min(area.x + area.width, (col + 1) * kSide);
        piece(col, y / kSide, x, end, y, cov ? cov + (x - area.x) : nullptr);
        x = end;
      }
    }
    if (!ReportProgressRatio(progress, y - rect.y + 1, rows)) return false;
  }
  return true;
}

// Calls pos(t) for each column of [x, end) in turn, t the ramp position.
template <class Each>
inline void ForPositions(const CGradientRamp& ramp, int32_t shape, int32_t wrap, int32_t x,
                         int32_t end, int32_t y, Each each) {
  if (shape == kGradLinear) {
    // The position is linear in x, so one addition per pixel replaces the full sum. p keeps its
    // fraction and is shifted only on use, which makes the results equal ramp.At; the clamp
    // written out below must stay the same as WrapPosition's.
    int64_t p = ramp.A() * x + ramp.B() * y + ramp.C();
    const int64_t step = ramp.A();
    if (wrap == kGradClamp) {
      for (int32_t i = x; i < end; ++i, p += step) {
        const int64_t t = p >> 8;
        each(i, t < 0 ? 0 : t > 254 ? 255 : int(t));
      }
    } else {
      for (int32_t i = x; i < end; ++i, p += step) each(i, WrapPosition(p >> 8, wrap));
    }
    return;
  }
  for (int32_t i = x; i < end; ++i) each(i, ramp.At(i, y));
}

}  // namespace

CGradientRamp::CGradientRamp(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t shape,
                             int32_t wrap)
    : shape_(shape), wrap_(wrap), x0_(x0), y0_(y0) {
  const int64_t e = int64_t(x1) - x0, f = int64_t(y1) - y0;
  g_ = e * e + f * f;
  length_ = std::sqrt(double(g_));
  // Without a length the scale below would divide by zero. The renderers turn away start = end
  // before they build a ramp, so At does not divide by a zero g_ there.
  if (g_ == 0) return;
  // Start to the origin, turned onto the x axis, scaled so that the end
  // lands on (1, 0); the first row in 16.16.
  TMatrix3 m, r, t;
  m.SetScale(1 / length_, 1 / length_);
  r.SetRotate(-std::atan2(double(f), double(e)));
  t.SetTranslate(-double(x0), -double(y0));
  m.Multiply(r);
  m.Multiply(t);
  // a_ and b_ are the steps per column and per row. For (0, 0) to (100, 0), a_ is 655.36 cut to
  // 655, so x = 50 gives 32750 >> 8 = 127 and x = 100 gives 65500 >> 8 = 255.
  a_ = int64_t(m.m[0][0] * 65536);
  b_ = int64_t(m.m[0][1] * 65536);
  c_ = int64_t(m.m[0][2] * 65536);
}

int CGradientRamp::WrapLinear(int64_t p) const { return WrapPosition(p, wrap_); }

int CGradientRamp::At(int32_t x, int32_t y) const {
  int t;
  if (shape_ == kGradLinear) {
    t = WrapPosition(LinearPosition(x, y), wrap_);
  } else {
    const int64_t dx = x - x0_, dy = y - y0_;
    const int64_t s = dx * dx + dy * dy;
    if (wrap_ == kGradRepeat || wrap_ == kGradMirror) {
      const int64_t m = int64_t(std::sqrt(double(s)) * 255 / length_);
      const int v = int(m & 255);
      t = wrap_ == kGradMirror && (m / 256) & 1 ? 255 - v : v;
    } else {
      // The ratio of squares needs no root but makes the ramp start slowly: at half the length t
      // is 63, where the repeating case above gives 127.
      t = s >= g_ ? 255 : int(s * 255 / g_);
    }
    // Reversal follows the wrap, so a clamped ramp gives 0 from the radius outwards.
    if (shape_ == kGradCircleReversed) t = 255 - t;
  }
  return t;
}

bool RenderGradient32(CImageTile32& target, const CImageTile8* mask, const NRECT& rect, int32_t x0,
                      int32_t y0, uint32_t c0, int32_t, int32_t x1, int32_t y1, uint32_t c1,
                      int32_t, int32_t offsetX, int32_t offsetY, int32_t shape, int32_t wrap,
                      int32_t fill, bool protectAlpha, TProgressCallback progress) {
  if (x0 == x1 && y0 == y1) return false;
  const CGradientRamp ramp(x0, y0, x1, y1, shape, wrap);
  // The colour at each position, or the opacity of c0 there.
  uint32_t colours[256];
  int fade[256];
  for (int t = 0; t < 256; ++t) {
    // In a foreground-only fill the colour is constant and fade carries the ramp; otherwise the
    // colour moves and the opacity comes from the mask alone.
    colours[t] = fill == kGradForegroundOnly ? c0 : BlendPixelOverOpaque(c0, c1, t);
    fade[t] = 255 - t;
  }
  const bool faded = fill == kGradForegroundOnly;
  return WalkRows(target, mask, rect, offsetX, offsetY, progress,
                  [&](int col, int row, int32_t x, int32_t end, int32_t y, const uint8_t* cov) {
                    CImage32* tile = target.TileSlot(col, row);
                    uint32_t* px = tile ? tile->PixelAddress(0, y % kSide) : nullptr;
                    const int32_t base = col * kSide;
                    ForPositions(ramp, shape, wrap, x, end, y, [&](int32_t i, int t) {
                      const int a = cov ? cov[i - x] : 255;
                      if (a == 0) return;
                      // Mask and fade multiply: coverage 128 at t = 51 gives 128 * 204 / 255 =
                      // 102.
                      const int op = faded ? a * fade[t] / 255 : a;
                      if (op == 0) return;
                      const uint32_t c = colours[t];
                      if (!px) {
                        // A zero colour would leave a missing tile blank, so none is created for
                        // it.
                        if (c == 0) return;
                        px = target.GetOrCreateTileAt(col, row)->PixelAddress(0, y % kSide);
                      }
                      uint32_t& d = px[i - base];
                      d = protectAlpha ? BlendPixelOverOpaque(d, c, op) : BlendNormal(d, c, op);
                    });
                  });
}

bool RenderGradient8(CImageTile8& target, const CImageTile8* mask, const NRECT& rect, int32_t x0,
                     int32_t y0, uint8_t d0, int32_t, int32_t x1, int32_t y1, uint8_t d1, int32_t,
                     int32_t offsetX, int32_t offsetY, int32_t shape, int32_t wrap, int32_t fill,
                     bool protectAlpha, TProgressCallback progress) {
  if (x0 == x1 && y0 == y1) return false;
  const CGradientRamp ramp(x0, y0, x1, y1, shape, wrap);
  const bool faded = fill == kGradForegroundOnly;
  uint8_t values[256];
  // The weights sum to 255, so both ends are exact: 200 to 50 at t = 51 gives (2550 + 40800) / 255
  // = 170.
  for (int t = 0; t < 256; ++t)
    values[t] = faded ? d0 : t == 0 ? d0 : uint8_t((d1 * t + (255 - t) * d0) / 255);
  return WalkRows(target, mask, rect, offsetX, offsetY, progress,
                  [&](int col, int row, int32_t x, int32_t end, int32_t y, const uint8_t* cov) {
                    CImage8* tile = target.TileSlot(col, row);
                    uint8_t* px = tile ? tile->PixelAddress(0, y % kSide) : nullptr;
                    if (!px && protectAlpha) return;  // blank stays blank
                    const int32_t base = col * kSide;
                    ForPositions(ramp, shape, wrap, x, end, y, [&](int32_t i, int t) {
                      const int a = cov ? cov[i - x] : 255;
                      if (a == 0) return;
                      const int op = faded ? a * (255 - t) / 255 : a;
                      if (op == 0) return;
                      const uint8_t v = values[t];
                      if (!px) {
                        // A blend that rounds to 0 on an empty pixel does not create a tile.
                        if (BlendValue8(0, v, op) == 0) return;
                        px = target.GetOrCreateTileAt(col, row)->PixelAddress(0, y % kSide);
                      }
                      uint8_t& d = px[i - base];
                      // An existing tile can hold blank pixels too, so the test is repeated here
                      // for each pixel.
                      if (protectAlpha && d == 0) return;
                      d = BlendValue8(d, v, op);
                    });
                  });
}

bool RenderGradient1(CImageTile1& target, const CImageTile8* mask, const NRECT& rect, int32_t x0,
                     int32_t y0, uint8_t d0, int32_t x1, int32_t y1, uint8_t d1, int32_t offsetX,
                     int32_t offsetY, int32_t shape, int32_t wrap, int32_t fill, CDitherRef dither,
                     TProgressCallback progress) {
  if (x0 == x1 && y0 == y1) return false;
  const CGradientRamp ramp(x0, y0, x1, y1, shape, wrap);
  const bool add = fill == kGradForegroundOnly;
  int levels[256];
  // The difference may be negative: 200 to 50 at t = 51 is 200 - 30 = 170. When only adding, the
  // level falls to 0 at t = 255 instead.
  for (int t = 0; t < 256; ++t) levels[t] = add ? d0 * (255 - t) / 255 : d0 + (d1 - d0) * t / 255;
  return WalkRows(target, mask, rect, offsetX, offsetY, progress,
                  [&](int col, int row, int32_t x, int32_t end, int32_t y, const uint8_t* cov) {
                    CImage1* tile = target.TileSlot(col, row);
                    const int32_t base = col * kSide, ty = y % kSide;
                    ForPositions(ramp, shape, wrap, x, end, y, [&](int32_t i, int t) {
                      // One bit cannot hold partial coverage, so the mask acts as a threshold: 127
                      // leaves the pixel alone, 128 draws it.
                      if (cov && cov[i - x] < 128) return;
                      const int old = tile ? tile->GetBit(i - base, ty) : 0;
                      // Without add, a 0 from the dither is written as well and clears old ink.
                      if (add && old) return;
                      const int bit = dither.IsPixelOn(i, y, levels[t]) ? 1 : 0;
                      if (!tile) {
                        if (!bit) return;
                        tile = target.GetOrCreateTileAt(col, row);
                      }
                      // The piece lies inside this tile, which keeps both coordinates in 0..127 as
                      // the unchecked write needs.
                      tile->SetBitUnchecked(i - base, ty, bit);
                    });
                  });
}

void DrawGradation(CEditHost* host, IWindow*, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   TProgressCallback progress) {
  if (x0 == x1 && y0 == y1) return;
  CBusyScope busy;
  if (!busy.Acquired()) return;
  TEditTarget t;
  if (!ResolveEditTarget(host, t)) return;
  CMangaEngine& doc = *t.document;
  CMangaLayer& layer = *t.layer;
  if (!layer.IsRaster()) return;
  const int32_t ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
  CMangaSelect* selection = doc.GetCurrentSelection();
  // A selection without tiles counts as none, and the whole layer is filled.
  const CImageTile8* mask =
      selection && selection->GetMask().HasAnyTile() ? &selection->GetMask() : nullptr;
  NRECT rect(0, 0, layer.GetWidth(), layer.GetHeight());
  if (mask) {
    // The mask's bounds are in canvas coordinates. With ox = 30, a mask starting at x = 128 gives
    // rect.x = 98, and LoadMaskRow adds the 30 back when it reads.
    rect = mask->GetTileBounds();
    rect.x -= ox;
    rect.y -= oy;
  }
  const int32_t lx0 = x0 - ox, ly0 = y0 - oy, lx1 = x1 - ox, ly1 = y1 - oy;
  const uint32_t c0 = t.control->GetForeColor(), c1 = t.control->GetBackColor();
  const uint8_t d0 = uint8_t(255 - LumaOfPixel(c0)), d1 = uint8_t(255 - LumaOfPixel(c1));
  const TToolOptions& o = t.control->GetOptions();
  const char* label = "Gradation";
  const bool protect = layer.IsProtectAlpha();

  CProgressScope window(true);
  // Renders into the before-edit copy (taken anew if it does not fit the
  // layer); finished, the step holds the layer as it was and the layer
  // takes the copy, else the copy takes the layer back.
  const auto run = [&](auto& tiles, auto& copy, auto render, auto push) {
    // copy is a reference taken before these calls, so they must refill that same image and not
    // replace it. Only the size is compared; the pixels are expected to equal the layer's, since
    // rendering blends over them.
    if (copy.Width() != tiles.Width() || copy.Height() != tiles.Height()) doc.TakeLayerCopy();
    // The layer takes the copy whole: one memory left empty would clear it.
    if (!doc.EnsureEditCopies()) {
      ShowNotEnoughMemory(int64_t(tiles.Width()) * tiles.Height() * 4);
      return false;
    }
    const bool done = render(copy);
    // What follows must run to its end, or layer and copy would differ.
    window.DisableCancel();
    if (done) {
      // The push must come first: after the Assign the old pixels are gone, and undo would bring
      // back the gradient.
      push(tiles);
      tiles.Assign(copy);
    } else {
      // Removes the rows drawn before the cancel. Either way copy and layer end up equal, which
      // the size check above relies on at the next call.
      copy.Assign(tiles);
    }
    return done;
  };
  bool finished = false;
  switch (layer.GetType()) {
    case kLayer32:
      // Protected blank areas have nothing to change, so rect shrinks to the existing tiles. This
      // comes before run because the rendering, the undo step and the final notification share
      // rect.
      if (protect) rect.Intersect(rect, layer.GetTile32().GetTileBounds());
      finished = run(
          layer.GetTile32(), doc.GetBeforeEditImage32(),
          [&](CImageTile32& copy) {
            return RenderGradient32(copy, mask, rect, lx0, ly0, c0, 255, lx1, ly1, c1, 255, ox, oy,
                                    o.gradType, o.gradWrap, o.gradFill, protect, progress);
          },
          [&](CImageTile32& tiles) { t.undo->PushRect32(tiles, rect, t.layerIndex, label); });
      break;
    case kLayer8:
      if (protect) rect.Intersect(rect, layer.GetTile8().GetTileBounds());
      finished = run(
          layer.GetTile8(), doc.GetBeforeEditImage8(),
          [&](CImageTile8& copy) {
            return RenderGradient8(copy, mask, rect, lx0, ly0, d0, 255, lx1, ly1, d1, 255, ox, oy,
                                   o.gradType, o.gradWrap, o.gradFill, protect, progress);
          },
          [&](CImageTile8& tiles) { t.undo->PushRect8(tiles, rect, t.layerIndex, label); });
      break;
    default: {
      CMangaSystem* system = doc.GetSystem();
      const CDitherRef dither = system ? CDitherRef(system->GetDither()) : CDitherRef();
      finished = run(
          layer.GetTile1(), doc.GetBeforeEditImage1(),
          [&](CImageTile1& copy) {
            return RenderGradient1(copy, mask, rect, lx0, ly0, d0, lx1, ly1, d1, ox, oy, o.gradType,
                                   o.gradWrap, o.gradFill, dither, progress);
          },
          [&](CImageTile1& tiles) { t.undo->PushRect1(tiles, rect, t.layerIndex, label); });
      break;
    }
  }
  // After a cancel or a lack of memory the layer has not changed, so nothing is reported.
  if (finished) doc.OnLayerRectChanged(&layer, rect.x, rect.y, rect.width, rect.height);
}

}  // namespace gesk
