// A sheet of every shape tool at 32, 8 and 1 bits, anti-aliased and not, and
// on a turned view, with smoothed bucket fills of a diagonal and a
// rectangle, for review by eye; written to $KV_SHEET_DIR/shape_tools.png
// when that is set.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ops/FloodFill.h"
#include "ops/ShapeOps.h"
#include "support/DebugPng.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

// Six cells of 120 make a row 720 wide, one cell for each shape.
constexpr int kCell = 120, kShapes = 6, kWidth = kCell * kShapes, kHeight = 100;

// The layer's pixels over white.
void CopyLayer(CMangaLayer& layer, CImage32& sheet, int top, int scale = 1, int x0 = 0, int y0 = 0,
               int w = kWidth, int h = kHeight) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = 0xFFFFFFFF;
      const int lx = x0 + x, ly = y0 + y;
      if (layer.GetType() == kLayer32) {
        const uint32_t p = layer.GetTile32().GetPixel(lx, ly);
        const uint32_t a = p >> 24;
        uint32_t out = 0xFF000000;
        for (int s = 0; s < 24; s += 8) {
          // Blends over white a channel at a time. For 0x80FF0000 the alpha is 128: red gives (255
          // * 128 + 255 * 127) / 255 = 255, green and blue 127, so a pink.
          const uint32_t v = ((p >> s) & 255) * a + 255 * (255 - a);
          out |= (v / 255) << s;
        }
        c = out;
      } else if (layer.GetType() == kLayer8) {
        // An 8-bit layer stores ink, not brightness: 0 shows as white and 255 as black. The
        // multiplication copies the grey into the three colour channels.
        const uint32_t g = 255 - layer.GetTile8().GetPixel(lx, ly);
        c = 0xFF000000 | g * 0x10101;
      } else if (layer.GetTile1().GetPixel(lx, ly)) {
        c = 0xFF000000;
      }
      // Only the position inside the copy is enlarged; top is already in sheet pixels.
      for (int sy = 0; sy < scale; ++sy)
        for (int sx = 0; sx < scale; ++sx) sheet.SetPixel(x * scale + sx, top + y * scale + sy, c);
    }
}

// Draws each shape once, in its own cell from left to right. Adding a shape means raising kShapes
// too, since it sets the sheet's width and the expected number of undo steps.
void DrawShapes(FakeEditHost& host, uint32_t colour) {
  host.Options().fillWidth = 6;
  host.Options().fillRound = 0;
  FillOrAddRect(&host, nullptr, 15, 20, 90, 60, 90, 60, colour, 255);
  FillOrAddEllipse(&host, nullptr, kCell + 12, 15, 96, 70, 96, 70, colour, 255);
  TPointList star;
  for (int i = 0; i < 5; ++i) {
    const double a = -std::acos(-1.0) / 2 + i * 4 * std::acos(-1.0) / 5;
    star.push_back({2 * kCell + 60 + 42 * std::cos(a), 52 + 42 * std::sin(a)});
  }
  FillOrAddPolygon(&host, nullptr, star, colour, 255);
  TPointList line = {{3 * kCell + 10, 85}, {3 * kCell + 50, 12}, {3 * kCell + 110, 70}};
  FillOrAddLine(&host, nullptr, line, colour, 255);
  TPointList frame = {
      {4 * kCell + 12, 12}, {4 * kCell + 108, 22}, {4 * kCell + 90, 88}, {4 * kCell + 20, 80}};
  FillOrAddFrame(&host, nullptr, frame, colour, 255);
  FillOrAddRectFrame(&host, nullptr, 5 * kCell + 15, 15, 90, 70, 90, 70, colour, 255);
}

TEST(ShapeSheet, EveryShapeAtEveryDepth) {
  struct Row {
    int kind;
    uint8_t aa;
    double angle;
  } rows[] = {{kLayer32, 0, 0}, {kLayer32, 1, 0}, {kLayer8, 0, 0},    {kLayer8, 1, 0},
              {kLayer1, 0, 0},  {kLayer1, 1, 0},  {kLayer32, 1, 0.4}, {kLayer8, 0, 0.4}};
  const int nRows = int(std::size(rows));
  // The depth rows take 8 * 100 pixels; below them come a gap of 8 and the 256-pixel enlargements.
  CImage32 sheet(kWidth, kHeight * nRows + 256 + 8);
  sheet.Fill(0xFFFFFFFF);
  for (int r = 0; r < nRows; ++r) {
    FakeEditHost host(kWidth, kHeight, rows[r].kind);
    host.Options().fillAA = rows[r].aa;
    host.angle = rows[r].angle;
    DrawShapes(host, rows[r].kind == kLayer32 ? 0xFF2040C0 : 0xFF000000);
    EXPECT_EQ(host.undo.GetCount(), kShapes) << r;
    CopyLayer(host.Layer(), sheet, r * kHeight);
    // A grey rule along the top of the row, drawn after the copy because the copy would overwrite
    // it.
    for (int x = 0; x < kWidth; ++x) sheet.SetPixel(x, r * kHeight, 0xFFC0C0C0);
  }

  // Smoothed bucket fills: above a shallow diagonal, and inside a
  // rectangle.
  for (int part = 0; part < 2; ++part) {
    FakeEditHost host(128, 128, kLayer32);
    host.Options().bucketType = 1;
    host.Options().bucketProtect = 0;
    host.Options().bucketAA = 1;
    CImageTile32& px = host.Layer().GetTile32();
    for (int i = 0; i < 128; ++i) {
      if (part == 0) {
        // The line climbs one pixel every three columns, from row 127 to row 85, which gives the
        // smoothing regular steps to work on. At column 60 it is at row 107, so the fill at (60,
        // 60) starts above it.
        px.SetPixel(i, 127 - i / 3, 0xFFFF0000);
      } else if (i >= 30 && i <= 90) {
        px.SetPixel(i, 30, 0xFFFF0000), px.SetPixel(i, 90, 0xFFFF0000);
        px.SetPixel(30, i, 0xFFFF0000), px.SetPixel(90, i, 0xFFFF0000);
      }
    }
    // The same start point serves both parts: in the second it is the centre of the rectangle from
    // 30 to 90.
    FillBucket(&host, nullptr, 60, 60, 0xFF000000, 255, 0, nullptr);
    // Eight times enlarged: a piece of the diagonal's steps, and the
    // rectangle's top left corner.
    CImage32 zoom(360, 256);
    // 45 x 32 layer pixels at 8 times fill the 360 x 256 image exactly. The first view starts at
    // (0, 96) and follows the line from row 127 to row 113; the second starts at (24, 24) and
    // holds the corner at (30, 30). Two such images side by side are as wide as the sheet.
    CopyLayer(host.Layer(), zoom, 0, 8, part == 0 ? 0 : 24, part == 0 ? 96 : 24, 45, 32);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 360; ++x)
        sheet.SetPixel(part * 360 + x, nRows * kHeight + 8 + y, zoom.GetPixel(x, y));
  }

  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/shape_tools.png", sheet));
  }
}

}  // namespace
}  // namespace gesk
