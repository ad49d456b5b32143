// A scripted selection for review by eye: a rectangle, an ellipse added, a
// triangle taken away, a wand click with widening added, then a border band
// painted along the result; the layer over white at twice the size, the
// selected area tinted and the marching ants drawn on top. Written to
// $KV_SHEET_DIR/selection_tools.png when that is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ops/SelectOps.h"
#include "ops/ShapeOps.h"
#include "support/DebugPng.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

constexpr int kW = 320, kH = 200, kScale = 2;

uint32_t Over(uint32_t p, uint32_t under) {
  const uint32_t a = p >> 24;
  uint32_t out = 0xFF000000;
  for (int s = 0; s < 24; s += 8) {
    const uint32_t v = ((p >> s) & 255) * a + ((under >> s) & 255) * (255 - a);
    out |= (v / 255) << s;
  }
  return out;
}

TEST(SelectionSheet, RectEllipsePolygonWandAndBorder) {
  FakeEditHost host(kW, kH, kLayer32);
  host.Options().fillAA = 0;
  FillOrAddEllipse(&host, nullptr, 220, 110, 60, 60, 60, 60, 0xFFD03030, 255);

  host.Options().selectAA = 1;
  SelectRect(&host, nullptr, 20, 20, 140, 100, 140, 100, 0);
  SelectEllipse(&host, nullptr, 120, 60, 100, 80, 100, 80, 1);
  TPointList triangle = {{40, 40}, {100, 40}, {70, 100}};
  SelectPolygon(&host, nullptr, triangle, 2);
  host.Options().wandType = 0;
  SelectAuto(&host, nullptr, 250, 140, 1, 4, nullptr);
  EXPECT_EQ(FillBorder(&host, nullptr, 0xFF000000, 2, 3, nullptr), 0x221u);

  CMangaSelect& selection = *host.engine.GetCurrentSelection();
  const CImageTile8& mask = selection.GetMask();
  EXPECT_EQ(mask.GetPixel(30, 110), 255);   // the rectangle
  EXPECT_EQ(mask.GetPixel(70, 50), 0);      // the triangle's hole
  EXPECT_EQ(mask.GetPixel(250, 168), 255);  // the wand's widening below the disk
  EXPECT_EQ(host.Layer().GetTile32().GetPixel(20, 110), 0xFF000000u);  // the band on the edge

  CImage32 sheet(kW * kScale, kH * kScale);
  CImageTile32& tiles = host.Layer().GetTile32();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint32_t c = Over(tiles.GetPixel(x, y), 0xFFFFFFFF);
      // The selection tinted light blue by its coverage.
      c = Over((uint32_t(mask.GetPixel(x, y)) * 60 / 255) << 24 | 0x3060FF, c);
      for (int sy = 0; sy < kScale; ++sy)
        for (int sx = 0; sx < kScale; ++sx) sheet.SetPixel(x * kScale + sx, y * kScale + sy, c);
    }
  // The ants: each edge drawn along its pixel border, black and white in
  // alternating 4-pixel dashes.
  for (const TAntsData& s : selection.GetAnts().GetSegments()) {
    for (int i = 0; i < kScale; ++i) {
      const int px = s.x * kScale + (s.direction == 0 ? i : 0);
      const int py = s.y * kScale + (s.direction == 1 ? i : 0);
      const bool dark = ((px + py) / 4) % 2 == 0;
      sheet.SetPixel(std::min(px, kW * kScale - 1), std::min(py, kH * kScale - 1),
                     dark ? 0xFF000000 : 0xFFFFFFFF);
    }
  }
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/selection_tools.png", sheet));
  }
}

}  // namespace
}  // namespace gesk
