// Plots the brush renderer's round dabs into one PNG for review by eye:
//   brush_plot_dabs [out.png]   (default: dabs.png)
// Twelve rows, top to bottom: 32-bit, 8-bit and 1-bit tiles, each with
// anti-aliasing on (hard, then soft) and off (hard, then soft). Columns,
// left to right: radii 0.5, 1, 1.5, 2, 2.5, 3, 4 and 6 magnified 8 times,
// 10, 20 and 50 at their size, 100 and 300 reduced 4 times. Every dab sits
// 0.3 pixel right of and 0.6 below the centre of its cell. 32-bit dabs are a
// translucent blue over a grey checkerboard, 8-bit values are grey levels
// (255 black), bits are black; the soft 1-bit row uses grain, as the
// airbrush does on 1-bit layers. A coloured bar left of each row names the
// depth (blue 32, grey 8, black 1); a white gap parts the magnified, plain
// and reduced columns.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "brush/TileDab.h"
#include "image/Image32.h"
#include "image/NoisePlane.h"
#include "support/DebugPng.h"

namespace gesk {
namespace {

struct TColumn {
  double r;
  int scale;  // > 0 magnified this many times, < 0 reduced
};

constexpr TColumn kColumns[] = {{0.5, 8}, {1, 8},  {1.5, 8}, {2, 8},  {2.5, 8},  {3, 8},   {4, 8},
                                {6, 8},   {10, 1}, {20, 1},  {50, 1}, {100, -4}, {300, -4}};
constexpr int kSmallSource = 16;  // source cell of the magnified dabs
constexpr int kRowHeight = 172;
constexpr int kGap = 8;
constexpr int kBar = 12;

int SourceSide(const TColumn& c) { return c.scale == 8 ? kSmallSource : int(2 * c.r) + 6; }
int ShownSide(const TColumn& c) {
  const int s = SourceSide(c);
  return c.scale > 0 ? s * c.scale : (s + 3) / 4;
}

// One dab drawn into a tiled image of the cell's size and shown as colours.
CImage32 Render(int depth, bool antiAlias, bool soft, const TColumn& c) {
  const int side = SourceSide(c);
  const double centre = side / 2.0;
  CImage32 out(side, side);
  out.FillChecker(0xFFE8E8E8u, 0xFFC8C8C8u, 8);
  if (depth == 32) {
    CImageTile32 t;
    t.Resize(side, side);
    TDabParam p;
    p.Init();
    p.color = 0xD02050A0u;
    p.antiAlias = antiAlias;
    p.soft = soft;
    p.samples = 5;
    DrawTileDab32(t, nullptr, 0, 0, centre + 0.3, centre + 0.6, c.r, p);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) out.BlendPixel(x, y, t.GetPixel(x, y), 255);
    return out;
  }
  TDabParam8 p;
  p.Init();
  p.antiAlias = antiAlias;
  p.softFalloff = soft;
  if (depth == 8) {
    CImageTile8 t;
    t.Resize(side, side);
    p.value = 255;
    DrawTileDab8(t, nullptr, 0, 0, centre + 0.3, centre + 0.6, c.r, p);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        out.SetPixel(x, y, 0xFF000000u | (255u - t.GetPixel(x, y)) * 0x010101u);
    return out;
  }
  CImageTile1 t;
  t.Resize(side, side);
  p.value = 1;
  p.noise = soft;
  DrawTileDab1(t, nullptr, 0, 0, centre + 0.3, centre + 0.6, c.r, p);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) out.SetPixel(x, y, t.GetPixel(x, y) ? 0xFF000000u : 0xFFFFFFFFu);
  return out;
}

// Puts the cell into the sheet at (x, y), magnified or reduced (the mean of
// each 4 x 4 block).
void Place(CImage32& sheet, const CImage32& cell, int scale, int x, int y) {
  if (scale > 0) {
    for (int j = 0; j < cell.Height() * scale; ++j)
      for (int i = 0; i < cell.Width() * scale; ++i)
        sheet.SetPixel(x + i, y + j, cell.GetPixel(i / scale, j / scale));
    return;
  }
  const int n = -scale;
  for (int j = 0; j * n < cell.Height(); ++j) {
    for (int i = 0; i * n < cell.Width(); ++i) {
      int sum[3] = {}, count = 0;
      for (int v = j * n; v < std::min(cell.Height(), j * n + n); ++v) {
        for (int u = i * n; u < std::min(cell.Width(), i * n + n); ++u) {
          const uint32_t p = cell.GetPixel(u, v);
          for (int k = 0; k < 3; ++k) sum[k] += (p >> (8 * k)) & 255;
          ++count;
        }
      }
      uint32_t p = 0xFF000000u;
      for (int k = 0; k < 3; ++k) p |= uint32_t(sum[k] / count) << (8 * k);
      sheet.SetPixel(x + i, y + j, p);
    }
  }
}

CImage32 Plot() {
  int width = kBar + kGap;
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    width += ShownSide(kColumns[i]) + kGap;
    if (i + 1 < std::size(kColumns) && kColumns[i + 1].scale != kColumns[i].scale)
      width += kGap * 3;
  }
  CImage32 sheet(width, 12 * kRowHeight);
  sheet.Fill(0xFFFFFFFFu);
  FillNoisePlane(12345);
  int row = 0;
  for (int depth : {32, 8, 1}) {
    const uint32_t bar = depth == 32 ? 0xFF2050A0u : depth == 8 ? 0xFF909090u : 0xFF000000u;
    for (bool antiAlias : {true, false}) {
      for (bool soft : {false, true}) {
        const int top = row * kRowHeight + kGap;
        sheet.FillRect(0, top, kBar, kRowHeight - 2 * kGap, bar);
        int x = kBar + kGap;
        for (size_t i = 0; i < std::size(kColumns); ++i) {
          const TColumn& c = kColumns[i];
          const int shown = ShownSide(c);
          Place(sheet, Render(depth, antiAlias, soft, c), c.scale, x,
                top + (kRowHeight - 2 * kGap - shown) / 2);
          x += shown + kGap;
          if (i + 1 < std::size(kColumns) && kColumns[i + 1].scale != c.scale) x += kGap * 3;
        }
        ++row;
      }
    }
  }
  return sheet;
}

}  // namespace
}  // namespace gesk

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "dabs.png";
  if (!gesk::WriteDebugPng(path, gesk::Plot())) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return 0;
}
