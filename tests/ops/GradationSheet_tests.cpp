// A sheet for review by eye: every gradation shape, wrap and colour mode
// at 32, 8 and 1 bits, a texture filled through an elliptic selection, and
// one straight stroke of each brush kind; written to
// $KV_SHEET_DIR/gradation_brush.png when that is set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "brush/BrushInfo.h"
#include "image/Shape.h"
#include "image/TilePolyFill.h"
#include "ops/BrushOps.h"
#include "ops/Gradation.h"
#include "ops/TextureFill.h"
#include "support/DebugPng.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

constexpr int kCell = 96, kGap = 4;

// The layer's pixels over a light checkerboard (32 bits) or white.
void CopyLayer(CMangaLayer& layer, CImage32& sheet, int left, int top, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = 0xFFFFFFFF;
      if (layer.GetType() == kLayer32) {
        const uint32_t p = layer.GetTile32().GetPixel(x, y);
        const uint32_t a = p >> 24, back = ((x / 8 + y / 8) & 1) ? 0xFFu : 0xD8u;
        c = 0xFF000000;
        for (int s = 0; s < 24; s += 8) c |= ((((p >> s) & 255) * a + back * (255 - a)) / 255) << s;
      } else if (layer.GetType() == kLayer8) {
        c = 0xFF000000 | (255u - layer.GetTile8().GetPixel(x, y)) * 0x10101u;
      } else if (layer.GetTile1().GetPixel(x, y)) {
        c = 0xFF000000;
      }
      sheet.SetPixel(left + x, top + y, c);
    }
}

TEST(GradationSheet, GradationsTextureAndStraightStrokes) {
  // Rows: depth x colour mode; columns: shape x wrap.
  const int kinds[] = {kLayer32, kLayer8, kLayer1};
  const int cols = 9, rows = 6;
  const int strokeKinds[] = {kBrushPen,    kBrushErase, kBrushWatercolorOld, kBrushAirOld,
                             kBrushEdge,   kBrushBlur,  kBrushWatercolor,    kBrushAir,
                             kBrushDotPen, kBrushRound};
  const int nStrokes = int(std::size(strokeKinds));
  const int strokeTop = rows * (kCell + kGap) + kGap;
  CImage32 sheet(cols * (kCell + kGap) + kGap, strokeTop + nStrokes * 40 + kGap);
  sheet.Fill(0xFF808080);
  for (int r = 0; r < rows; ++r) {
    const int kind = kinds[r / 2], fill = r % 2;
    for (int c = 0; c < cols; ++c) {
      FakeEditHost host(kCell, kCell, kind);
      // Colour at 32 bits; black to white as densities below.
      host.control.SetForeColor(kind == kLayer32 ? 0xFFD02010 : 0xFF000000);
      host.control.SetBackColor(kind == kLayer32 ? 0xFF1040E0 : 0xFFFFFFFF);
      host.Options().gradType = c / 3;
      host.Options().gradWrap = c % 3;
      host.Options().gradFill = fill;
      if (c / 3 == 0)
        DrawGradation(&host, nullptr, 20, 30, 60, 50, nullptr);
      else
        DrawGradation(&host, nullptr, 48, 48, 78, 48, nullptr);
      EXPECT_EQ(host.undo.GetCount(), 1);
      CopyLayer(host.Layer(), sheet, kGap + c * (kCell + kGap), kGap + r * (kCell + kGap), kCell,
                kCell);
    }
  }

  // A texture of coloured squares through an elliptic selection, beside
  // the strokes.
  {
    FakeEditHost host(200, 160, kLayer32);
    CImageTile8& sel = host.engine.GetCurrentSelection()->GetMask();
    CShape ellipse;
    ellipse.SetEllipse(100, 80, 180, 120, 0.3);
    TPolyFillOptions fo;
    InitPolyFillOptions(fo);
    fo.fractionalEnds = fo.superSample = 1;
    FillPolygon(sel, ellipse.GetPoints(), 255, 255, fo);
    CImageTile32 texture;
    texture.Resize(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        texture.SetPixel(x, y, (x < 8) == (y < 8) ? 0xFF20A040 : 0xFFF0C020);
    TTextureMapParam param;
    param.angle = 0.4;
    param.scale = 1.5;
    FillTexture(&host, nullptr, &texture, nullptr, nullptr, param);
    CopyLayer(host.Layer(), sheet, sheet.Width() - 200 - kGap, strokeTop, 200, 160);
  }

  // Straight strokes over a striped 32-bit layer, one brush kind a row.
  FakeEditHost host(560, nStrokes * 40, kLayer32);
  for (int y = 0; y < nStrokes * 40; ++y)
    for (int x = 0; x < 560; ++x)
      host.Layer().GetTile32().SetPixel(x, y, (x / 12) & 1 ? 0xFFF0E8D0 : 0xFF90B0D0);
  host.control.SetForeColor(0xFF102060);
  host.engine.ResizeWorkTilesForLayer(host.Layer());
  CBrushInfo* original = host.control.GetCurrentBrush();
  for (int i = 0; i < nStrokes; ++i) {
    // A fresh brush of the kind with its preset values.
    CBrushInfo brush;
    brush.kind = -1;
    switch (strokeKinds[i]) {
      case kBrushErase:
        brush.SetKindErase();
        break;
      case kBrushAirOld:
      case kBrushAir:
        brush.SetKindAir();
        break;
      case kBrushWatercolorOld:
      case kBrushWatercolor:
        brush.SetKindWatercolor();
        break;
      case kBrushEdge:
        brush.SetKindEdge();
        break;
      case kBrushBlur:
        brush.SetKindBlur();
        brush.property.values[0] = 100;  // the widest blur
        break;
      case kBrushRound:
        brush.SetKindRound();
        break;
      default:
        brush.SetKindPen();
        break;
    }
    brush.kind = strokeKinds[i];
    brush.width = std::max(brush.width, 16.0);
    brush.alpha = 0.8;
    host.control.SetCurrentBrush(&brush);
    host.control.GetStroke().SetBrush(&brush);
    host.engine.TakeLayerCopy();
    DrawStraightBrush(&host, nullptr, 20, i * 40 + 12, 540, i * 40 + 28);
    host.control.GetStroke().SetBrush(nullptr);
    host.control.SetCurrentBrush(original);
  }
  CopyLayer(host.Layer(), sheet, kGap, strokeTop, 560, nStrokes * 40);

  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/gradation_brush.png", sheet));
  }
}

}  // namespace
}  // namespace gesk
