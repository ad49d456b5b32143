// Plots the brush sampler for review by eye: every brush kind's sample
// stroke on 32-, 8- and 1-bit layers, in one PNG:
//   brush_plot_brushes [out.png]   (default: brushes.png)
// Columns, left to right: 32 bits, 8 bits, 1 bit. The 32-bit cell of a kind
// the brush settings offer is the brush panels' own preview; the others run
// the same stroke (an S from no pressure through full pressure back to
// none) through the renderer on layers of their depth. 8-bit values show as
// grey (255 black), bits as black; a flat grey cell is a kind not offered on
// that depth. Rows, top to bottom: pen; eraser over grey (black on 1 bit);
// watercolour and airbrush of the older codes (straight into the layer);
// edge (white inside); blur over a checkerboard; offset copy of the band
// below the stroke; watercolour; airbrush; dot pen and dot eraser (2-pixel
// dots); pattern (a tiled stripe); round bristles; a hatching script; a
// script whose file is missing; bitmap tip (a star, turning with the
// stroke); then watercolour over colour bands, pen at half opacity by
// pressure, soft eraser, and a red airbrush at half opacity.
// A coloured bar left of each row marks its group: blue for the kinds the
// brush settings offer, orange for the kinds the tools pick, green for the
// extra views.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "brush/BrushBitmap.h"
#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptHost.h"
#include "brush/Stroke.h"
#include "image/BlendKinds.h"
#include "image/Image32.h"
#include "image/NoisePlane.h"
#include "image/PixelValue.h"
#include "image/TileBlit.h"
#include "image/TileImageCopy.h"
#include "support/DebugPng.h"

namespace gesk {
namespace {

constexpr int kCellW = 240, kCellH = 72;
constexpr int kGap = 8, kBar = 12;

enum TBackground { kClear, kGreyFill, kChecker, kBands, kColourBands };

struct TSample {
  int kind;
  double width;
  TBackground background;
  bool settingsKind;  // offered by the brush settings: the preview itself on 32 bits
  std::function<void(CBrushInfo&)> setup;
  uint32_t colour = 0xFF000000u;
  uint32_t bar = 0xFF2050A0u;
};

// The layer images of one depth, filled with the row's background.
struct TLayers {
  CImageTile32 layer32, before32, image32, effect32;
  CImageTile8 layer8, before8, effect8, mask, mask2;
  CImageTile1 layer1, before1;

  TLayers() {
    for (CImageTile32* t : {&layer32, &before32, &image32, &effect32}) t->Resize(kCellW, kCellH);
    for (CImageTile8* t : {&layer8, &before8, &effect8, &mask, &mask2}) t->Resize(kCellW, kCellH);
    layer1.Resize(kCellW, kCellH);
    before1.Resize(kCellW, kCellH);
  }

  void Fill(TBackground background) {
    for (int y = 0; y < kCellH; ++y) {
      for (int x = 0; x < kCellW; ++x) {
        uint32_t c = 0;
        switch (background) {
          case kGreyFill:
            c = 0xFFB0B0B0u;
            break;
          case kChecker:
            c = ((x ^ y) & 2) ? 0xFF404040u : 0xFFFFFFFFu;
            break;
          case kBands:  // the lower third striped, for the offset copy
            if (y >= 2 * kCellH / 3) c = (x / 12) % 2 ? 0xFF3070D0u : 0xFFE0A020u;
            break;
          case kColourBands:
            c = (x / 40) % 3 == 0 ? 0xFFE02020u : (x / 40) % 3 == 1 ? 0xFF20B040u : 0xFF2040E0u;
            break;
          case kClear:
            break;
        }
        layer32.SetPixel(x, y, c);
        const int density = AlphaOf(c) == 0 ? 0 : 255 - LumaOfPixel(c);
        layer8.SetPixel(x, y, uint8_t(density));
        // Light grey would vanish on 1 bit: there the grey is black.
        layer1.SetPixel(x, y, density >= 128 || background == kGreyFill ? 1 : 0);
      }
    }
    before32.Assign(layer32);
    before8.Assign(layer8);
    before1.Assign(layer1);
  }
};

// The sample stroke of the preview: four samples, no pressure at the ends.
CBrushStroke SampleStroke(CBrushInfo& brush) {
  CBrushStroke stroke;
  stroke.SetBrush(&brush);
  const int c = kCellH / 2, q = kCellH / 4;
  const double xs[4] = {0.05 * kCellW, 0.4 * kCellW, 0.75 * kCellW, double(kCellW)};
  const double ys[4] = {double(c), double(c - q), c + q / 2.0, double(c)};
  const double ps[4] = {0, 0.6, 1.0, 0};
  for (int i = 0; i < 4; ++i) {
    TStrokePoint s;
    s.x = xs[i];
    s.y = ys[i];
    s.pressure = ps[i];
    stroke.AddPoint(s, 1.0, true, false);
  }
  return stroke;
}

struct TAssets {
  CMangaBrushBitmap star;
  CImage32 pattern32;
  CImage8 pattern8;
  CImage1 pattern1;
  std::string script;
};

CImage32 RenderCell(const TSample& s, int depth, TAssets& assets) {
  CImage32 out(kCellW, kCellH);
  CBrushInfo brush;
  s.setup(brush);
  brush.width = s.width;
  brush.bitmap = &assets.star;
  if (depth == 32 && s.settingsKind) {
    CMangaBrush::DrawPreview(&brush, out, 1, true);
    return out;
  }
  if (!CMangaBrush::AllowedOnDepth(s.kind, depth)) {
    out.Fill(0xFFD8D8D8u);
    return out;
  }
  TLayers l;
  l.Fill(s.background);
  CBrushStroke stroke = SampleStroke(brush);
  CMangaBrush r;
  r.strokeStartTick = 1;
  r.SetCanvasInfo(kCellW, kCellH, 150, 0);
  r.SetKind(s.kind);
  if (s.kind == kBrushPattern) {
    if (depth == 32) r.SetPattern(&assets.pattern32, nullptr, nullptr);
    if (depth == 8) r.SetPattern(nullptr, &assets.pattern8, nullptr);
    if (depth == 1) r.SetPattern(nullptr, nullptr, &assets.pattern1);
  }
  if (depth == 32)
    r.SetTarget32(&l.layer32, &l.before32, &l.mask, &l.mask2, &l.image32, nullptr, &l.effect32);
  if (depth == 8) r.SetTarget8(&l.layer8, &l.before8, &l.mask, &l.mask2, nullptr, &l.effect8);
  if (depth == 1) r.SetTarget1(&l.layer1, &l.before1, &l.mask, &l.mask2, nullptr);
  TBrushDrawParams params;
  InitBrushDrawParams(params);
  params.colour = s.colour;
  params.width = std::min(brush.WidthAtPressure(1.0), 1.3 * kCellH);
  NRECT rect;
  r.RenderSegment(stroke, rect, params, 0, 3);
  if (depth == 32) {
    out.FillChecker(0xFFFFFFFFu, 0xFFE8E8E8u, 8);
    TBltParam32 over;
    over.kind = BltKind::kNormal;
    CompositeTileImage32(over, out, 0, 0, l.layer32);
  }
  for (int y = 0; y < kCellH && depth != 32; ++y) {
    for (int x = 0; x < kCellW; ++x) {
      const uint32_t grey =
          depth == 8 ? 255u - l.layer8.GetPixel(x, y) : (l.layer1.GetPixel(x, y) ? 0u : 255u);
      out.SetPixel(x, y, 0xFF000000u | grey * 0x010101u);
    }
  }
  return out;
}

// A five-pointed star on 64 x 64, with its reduced levels.
void MakeStar(CMangaBrushBitmap& tip) {
  CImage8& image = tip.GetImage();
  image.Resize(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
      const double a = std::atan2(dy, dx), d = std::hypot(dx, dy);
      const double edge = 14 + 16 * std::pow(std::fabs(std::cos(2.5 * a + M_PI / 2)), 3);
      image.SetPixel(x, y, d < edge ? 255 : (d < edge + 1 ? uint8_t(255 * (edge + 1 - d)) : 0));
    }
  }
  tip.GetMipmap().SetSource(&image);
  tip.GetMipmap().BuildAll();
}

// A hatching script: a short stroke across the path every few pixels.
constexpr const char* kHatchScript =
    "local lx, ly\n"
    "function main(x, y, p)\n"
    "  local w = bs_width()\n"
    "  if lx and bs_distance(x - lx, y - ly) < 3 then return 0 end\n"
    "  lx, ly = x, y\n"
    "  local nx, ny = bs_normal()\n"
    "  local dx, dy = bs_dir()\n"
    "  local h = w * 0.5 + 1\n"
    "  bs_polygon(x + nx * h, y + ny * h)\n"
    "  bs_polygon(x + nx * h + dx * 1.2, y + ny * h + dy * 1.2)\n"
    "  bs_polygon(x - nx * h + dx * 1.2, y - ny * h + dy * 1.2)\n"
    "  bs_polygon(x - nx * h, y - ny * h)\n"
    "  local r, g, b = bs_fore()\n"
    "  bs_fill(r, g, b, 255)\n"
    "  return 1\n"
    "end\n";

CImage32 Plot(TAssets& assets) {
  const auto preset = [](void (CBrushInfo::*set)()) {
    return [set](CBrushInfo& b) { (b.*set)(); };
  };
  const auto kindOnly = [](int kind) { return [kind](CBrushInfo& b) { b.kind = kind; }; };
  const uint32_t tool = 0xFFE08020u, extra = 0xFF30A040u;
  const std::string script = assets.script;
  const std::vector<TSample> samples = {
      {kBrushPen, 20, kClear, true, preset(&CBrushInfo::SetKindPen)},
      {kBrushErase, 20, kGreyFill, true, preset(&CBrushInfo::SetKindErase)},
      {kBrushWatercolorOld, 24, kClear, true,
       [](CBrushInfo& b) {
         b.SetKindWatercolor();
         b.kind = kBrushWatercolorOld;
       }},
      {kBrushAirOld, 24, kClear, true, kindOnly(kBrushAirOld)},
      {kBrushEdge, 20, kClear, true, preset(&CBrushInfo::SetKindEdge)},
      {kBrushBlur, 24, kChecker, true, preset(&CBrushInfo::SetKindBlur)},
      {kBrushOffsetCopy, 24, kBands, false,
       [](CBrushInfo& b) {
         b.kind = kBrushOffsetCopy;
         b.copyOffsetY = 2 * kCellH / 3 - kCellH / 2 + 8;
       },
       0xFF000000u, tool},
      {kBrushWatercolor, 24, kClear, true, preset(&CBrushInfo::SetKindWatercolor)},
      {kBrushAir, 24, kClear, true, preset(&CBrushInfo::SetKindAir)},
      {kBrushDotPen, 1, kClear, false,
       [](CBrushInfo& b) {
         b.kind = kBrushDotPen;
         b.pixelOption = 2;
       },
       0xFF000000u, tool},
      {kBrushDotErase, 1, kGreyFill, false,
       [](CBrushInfo& b) {
         b.kind = kBrushDotErase;
         b.pixelOption = 2;
       },
       0xFF000000u, tool},
      {kBrushPattern, 24, kClear, false, kindOnly(kBrushPattern), 0xFF000000u, tool},
      {kBrushRound, 40, kClear, true, preset(&CBrushInfo::SetKindRound)},
      {kBrushProgram, 12, kClear, true,
       [script](CBrushInfo& b) {
         b.SetKindProgram();
         b.scriptFile = script;
       }},
      {kBrushProgram, 12, kClear, true,
       [](CBrushInfo& b) {
         b.SetKindProgram();
         b.scriptFile = "/nonexistent/missing.lua";
       }},
      {kBrushBitmap, 30, kClear, true, preset(&CBrushInfo::SetKindBitmap)},
      {kBrushWatercolor, 30, kColourBands, false, preset(&CBrushInfo::SetKindWatercolor),
       0xFF000000u, extra},
      {kBrushPen, 20, kClear, true,
       [](CBrushInfo& b) {
         b.alpha = 0.5;
         b.pressTrans = 1;
         b.minR = 0.3;
       },
       0xFF000000u, extra},
      {kBrushErase, 24, kGreyFill, true,
       [](CBrushInfo& b) {
         b.SetKindErase();
         b.softEdge = 1;
       },
       0xFF000000u, extra},
      {kBrushAir, 30, kClear, false,
       [](CBrushInfo& b) {
         b.SetKindAir();
         b.alpha = 0.5;
       },
       0xFFD02020u, extra},
  };
  const int width = kBar + kGap + 3 * (kCellW + kGap);
  const int rowHeight = kCellH + kGap;
  CImage32 sheet(width, kGap + int(samples.size()) * rowHeight);
  sheet.Fill(0xFFFFFFFFu);
  FillNoisePlane(12345);
  for (size_t i = 0; i < samples.size(); ++i) {
    const int top = kGap + int(i) * rowHeight;
    sheet.FillRect(0, top, kBar, kCellH, samples[i].bar);
    int x = kBar + kGap;
    for (int depth : {32, 8, 1}) {
      sheet.CopyImage(x, top, RenderCell(samples[i], depth, assets));
      x += kCellW + kGap;
    }
  }
  return sheet;
}

}  // namespace
}  // namespace gesk

int main(int argc, char** argv) {
  using namespace gesk;
  const std::string path = argc > 1 ? argv[1] : "brushes.png";
  TAssets assets;
  MakeStar(assets.star);
  assets.pattern32.Resize(8, 8);
  assets.pattern8.Resize(8, 8);
  assets.pattern1.Resize(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool on = ((x + y) & 7) < 3;
      assets.pattern32.SetPixel(x, y, on ? 0xFF2060C0u : 0xFFF0C040u);
      assets.pattern8.SetPixel(x, y, on ? 255 : 64);
      assets.pattern1.SetBit(x, y, on ? 1 : 0);
    }
  }
  const std::filesystem::path script =
      std::filesystem::path(path).parent_path() / "brush_sampler_hatch.lua";
  std::ofstream(script) << kHatchScript;
  assets.script = script.string();
  const bool ok = WriteDebugPng(path, Plot(assets));
  std::filesystem::remove(script);
  if (!ok) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return 0;
}
