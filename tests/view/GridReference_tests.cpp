// A plain restatement of the canvas grid (pixel grid with its emphasis,
// pixel-unit grid, centimetre grid with millimetre lines), compared with the
// view's on random pictures, zooms, origins, spacings and clip rects, at one
// thread and at three (the image tall enough for its rows to go over the threads in
// pieces).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "image/BlendPixel.h"
#include "image/Image32.h"
#include "image/Units.h"
#include "support/ViewDocument.h"
#include "view/GridLines.h"

namespace gesk {
namespace {

struct TGridCase {
  double zoom, g, ox, oy;
  int unit, pixelX, pixelY, period;
  double cmX, cmY;
  bool show, pixelGrid;
  NRECT clip;
};

// A line outside the clip's columns (rows) is skipped together with its
// white twin; a twin goes with its line even past the clip's edge.
void RefVLine(CImage32& image, const NRECT& clip, int x, int y0, int y1, uint32_t colour,
              int opacity, bool twin = false) {
  if (x < clip.x || x >= clip.x + clip.width || x < 0 || x > image.Width()) return;
  image.BlendVLine(x, y0, y1, colour, opacity);
  if (twin) image.BlendVLine(x + 1, y0, y1, 0xFFFFFFFF, opacity);
}
void RefHLine(CImage32& image, const NRECT& clip, int y, int x0, int x1, uint32_t colour,
              int opacity, bool twin = false) {
  if (y < clip.y || y >= clip.y + clip.height || y < 0 || y > image.Height()) return;
  image.BlendHLine(x0, x1, y, colour, opacity);
  if (twin) image.BlendHLine(x0, x1, y + 1, 0xFFFFFFFF, opacity);
}

void RefGrid(CImage32& image, const TGridCase& c, int cw, int ch, int dpi) {
  const bool pixelGrid = c.zoom >= 6 && c.pixelGrid;
  if (!c.show && !pixelGrid) return;
  const int y0 = int(c.oy), y1 = int(c.oy + int(ch * c.g));
  const int x0 = int(c.ox), x1 = int(c.ox + int(cw * c.g));
  if (c.unit == 0 || pixelGrid) {
    const int u = pixelGrid ? 1 : c.pixelX, v = pixelGrid ? 1 : c.pixelY;
    const uint32_t colour = pixelGrid ? 0xFF000000 : 0xFF0000FF;
    auto opacity = [&](int i) {
      if (!pixelGrid) return i % 10 == 0 ? 64 : 32;
      if (c.period < 1) return 32;
      const int64_t sq = int64_t(c.period) * c.period;
      if (i % sq == 0) return 112;
      if (i % c.period == 0) return 64;
      return 32;
    };
    for (int i = 1; i <= cw / u; ++i) {
      const int x = int(std::floor(i * c.g * u + c.ox));
      RefVLine(image, c.clip, x, y0, y1, colour, opacity(i), pixelGrid);
    }
    for (int j = 1; j <= ch / v; ++j) {
      const int y = int(std::floor(j * c.g * v + c.oy));
      RefHLine(image, c.clip, y, x0, x1, colour, opacity(j), pixelGrid);
    }
    return;
  }
  if (c.unit != 1) return;
  const int nx = int(PixelToCm(cw, dpi) / c.cmX), ny = int(PixelToCm(ch, dpi) / c.cmY);
  const double ex = CmToPixel(c.cmX, dpi), ey = CmToPixel(c.cmY, dpi);
  if (ex * c.zoom > 100 && c.cmX == 1 && c.cmY == 1) {
    for (int i = 1; i <= nx * 10 + 10; ++i)
      RefVLine(image, c.clip, int(std::floor(c.ox + c.g * ex * i * 0.1)), y0, y1, 0xFF0000FF,
               i % 5 == 0 && i % 10 != 0 ? 48 : 32);
    for (int j = 1; j <= ny * 10 + 10; ++j)
      RefHLine(image, c.clip, int(std::floor(c.oy + c.g * ey * j * 0.1)), x0, x1, 0xFF0000FF,
               j % 5 == 0 && j % 10 != 0 ? 48 : 32);
  }
  for (int i = 1; i <= nx; ++i)
    RefVLine(image, c.clip, int(std::floor(i * c.g * ex + c.ox)), y0, y1, 0xFF0000FF, 64);
  for (int j = 1; j <= ny; ++j)
    RefHLine(image, c.clip, int(std::floor(j * c.g * ey + c.oy)), x0, x1, 0xFF0000FF, 64);
}

TEST(GridReference, RandomGridsMatchTheLineWalk) {
  std::mt19937 rng(61);
  std::uniform_real_distribution<double> unit(0, 1);
  const int kW = 160, kH = 900;
  int differing = 0;
  for (int k = 0; k < 150 && differing < 5; ++k) {
    const int cw = 20 + int(rng() % 400), ch = 20 + int(rng() % 400);
    const int dpi = k % 2 ? 600 : 72 + int(rng() % 300);
    TViewDocument doc(cw, ch, 200, 150);
    doc.engine.SetDpi(dpi);
    TGridCase c{};
    const double zooms[] = {0.25, 0.5, 1, 2, 3, 6, 8, 12.5, 16, 32};
    c.zoom = zooms[rng() % 10];
    c.g = c.zoom >= 1 ? std::pow(2.0, std::ceil(std::log2(c.zoom))) : c.zoom;
    c.ox = unit(rng) * 60 - 40, c.oy = unit(rng) * 60 - 40;
    // Now and then a column is one row long in the image or in a piece of its
    // rows: the canvas's bottom edge on the image's first row or on the first
    // row of a piece at three threads, or its top edge on the image's last row.
    if (k % 7 == 3) {
      const double edges[] = {0, kH / 4, kH / 2, kH * 3 / 4};
      c.oy = (k / 7 + 3) % 5 == 4 ? kH - 0.5 : edges[(k / 7 + 3) % 5] - std::trunc(ch * c.g) + 0.5;
    }
    // Or on the first row of a span of rows one thread draws at a time (rows
    // of 2^16 pixels in all), or the row before it.
    if (k % 7 == 5) {
      const int span = (1 << 16) / kW;
      c.oy = (k / 7 % 2 + 1) * span - (k / 14 % 2) - std::trunc(ch * c.g) + 0.5;
    }
    c.unit = int(rng() % 2);
    c.pixelX = 5 + int(rng() % 30), c.pixelY = 5 + int(rng() % 30);
    c.cmX = k % 3 ? 1 : 0.1 + unit(rng) * 2, c.cmY = k % 3 ? 1 : 0.1 + unit(rng) * 2;
    const int periods[] = {8, 1, 0, -3, 2, 3, 70000};
    c.period = periods[rng() % 7];
    c.show = rng() % 4 != 0, c.pixelGrid = rng() % 2;
    if (k % 4 == 0) {
      c.clip = NRECT(0, 0, kW, kH);
    } else {
      const int x = int(rng() % kW), y = int(rng() % kH);
      const int w = 1 + int(rng() % (kW - x));
      const int h = 1 + int(rng() % (kH - y));
      c.clip = NRECT(x, y, w, h);
    }
    TGridSettings& grid = doc.system.GetGridSettings();
    if (c.unit == 0) {
      grid.SetCmSpacing(c.cmX, c.cmY);
      grid.SetPixelSpacing(c.pixelX, c.pixelY);
    } else {
      grid.SetPixelSpacing(c.pixelX, c.pixelY);
      grid.SetCmSpacing(c.cmX, c.cmY);
    }
    c.cmX = grid.GetCmX(), c.cmY = grid.GetCmY();
    grid.SetZoom(c.period), grid.SetShow(c.show), grid.SetZoomEnabled(c.pixelGrid);
    doc.Info().SetZoom(c.zoom);
    c.zoom = doc.Info().GetScale();
    doc.view.SetRenderScales(c.g, c.zoom / c.g);
    doc.view.SetCanvasOrigin(c.ox, c.oy);

    // A picture of every channel value, mostly opaque, some of it
    // translucent or clear: the lines blend over each kind of pixel.
    CImage32 picture(kW, kH);
    for (int i = 0; i < kW * kH; ++i) {
      const uint32_t r = rng();
      picture.Pixels()[i] = r % 4 ? r | 0xFF000000u : r % 8 == 1 ? r & 0x00FFFFFFu : r;
    }
    CImage32 want(picture);
    RefGrid(want, c, cw, ch, dpi);
    bool same = true;
    for (const int threads : {1, 3}) {
      SetThreadCap(threads);
      CImage32 got(picture);
      doc.view.DrawGrid(got, c.clip);
      SetThreadCap(0);
      // Only the clip rect is compared: what lies outside it belongs to other
      // partial renders.
      for (int y = c.clip.y; y < c.clip.y + c.clip.height && same; ++y)
        for (int x = c.clip.x; x < c.clip.x + c.clip.width && same; ++x)
          if (got.Pixels()[y * kW + x] != want.Pixels()[y * kW + x]) {
            same = false;
            ADD_FAILURE() << "case " << k << ": canvas " << cw << "x" << ch << " dpi " << dpi
                          << " zoom " << c.zoom << " origin " << c.ox << "," << c.oy << " unit "
                          << c.unit << " spacing " << c.pixelX << "," << c.pixelY << " cm " << c.cmX
                          << "," << c.cmY << " period " << c.period << " show " << c.show
                          << " pixel grid " << c.pixelGrid << ": pixel " << x << "," << y << " got "
                          << std::hex << got.Pixels()[y * kW + x] << " want "
                          << want.Pixels()[y * kW + x] << std::dec << " at " << threads
                          << " threads";
          }
    }
    differing += !same;
  }
}

// Lines of any colour and opacity, opaque or not, over rows of every
// kind of pixel: a row line blends each pixel of its run, as a column line
// blends its pixel, by the translucent blend or the opaque one by the
// pixel's alpha, and lines crossing a pixel blend it in the order noted.
// Runs of any length and start, so that they end anywhere in a group of
// four pixels, and groups where opaque and translucent pixels mix.
TEST(GridReference, RowLinesBlendEachPixelOfTheirRun) {
  std::mt19937 rng(8);
  const struct {
    uint32_t colour;
    int opacity;
  } lines[] = {{0xFF0000FF, 32},  {0xFF0000FF, 64}, {0xFFFFFFFF, 112}, {0xFF000000, 48},
               {0xFF204060, 255}, {0xFF204060, 0},  {0x80FF8040, 200}, {0x00123456, 99},
               {0xC0010203, 1},   {0xFFFFFFFF, 254}};
  for (const auto& line : lines) {
    for (int k = 0; k < 12; ++k) {
      const int w = 1 + int(rng() % 70), h = 3;
      const double ox = int(rng() % 9) - 4.0;
      const bool column = k % 3 == 0;
      const int at = int(rng() % unsigned(w));
      CImage32 picture(w, h);
      for (int i = 0; i < w * h; ++i) {
        const uint32_t r = rng();
        picture.Pixels()[i] = k % 2 || r % 5 ? r | 0xFF000000u : r % 3 ? r & 0x7FFFFFFFu : 0;
      }
      const auto blend = [&](uint32_t d, uint32_t c, int op) {
        return PixA(d) == 255 ? BlendPixelOverOpaque(d, c, op) : BlendPixelOver(d, c, op);
      };
      // The row line's run: the canvas's columns within the image.
      const int x0 = std::max(int(ox), 0), x1 = std::min(int(ox) + w, w - 1);
      CImage32 want(picture);
      for (int x = x0; x <= x1; ++x) {
        uint32_t& p = want.Pixels()[w + x];
        p = blend(p, line.colour, line.opacity);
      }
      if (column)
        for (int y = 0; y < h; ++y) {
          uint32_t& p = want.Pixels()[y * w + at];
          p = blend(p, 0xFF0000FF, 64);
        }
      CImage32 got(picture);
      CGridLines grid(got, NRECT(0, 0, w, h), NRECT(0, 0, w, h), 1.0, ox, 0, w, h);
      grid.Row(1, line.colour, line.opacity, false);
      if (column) grid.Column(at, 0xFF0000FF, 64, false);
      grid.DrawRows(0, h);
      for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(got.Pixels()[i], want.Pixels()[i])
            << "colour " << std::hex << line.colour << std::dec << " opacity " << line.opacity
            << " width " << w << " origin " << ox << " pixel " << i % w << "," << i / w;
    }
  }
}

// Lines noted at random (columns and rows at and past the image's edges,
// with and without their white twins, any colour and opacity) over a
// picture of opaque, translucent and clear pixels, drawn over a random part
// of it: drawn whole, or in random pieces of rows each into a band image
// holding those rows a few rows down, at each vector width the processor
// has and at 1 and 3 threads, every pixel is what the lines blended one
// after another in the order noted make of it, and those outside the part
// stay as they were.
TEST(GridReference, LinesDrawnInPiecesOfRowsBlendAsLineAfterLine) {
  std::mt19937 rng(1337);
  const auto in = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  for (int k = 0; k < 120; ++k) {
    const int w = in(1, 90), h = in(1, 160);
    CImage32 picture(w, h);
    for (int i = 0; i < w * h; ++i) {
      const uint32_t r = rng();
      picture.Pixels()[i] = r % 4 ? r | 0xFF000000u : r % 8 == 1 ? r & 0x00FFFFFFu : r;
    }
    NRECT part(0, 0, w, h), clip(0, 0, w, h);
    if (k % 3) {
      const int partX = in(-3, w - 1);
      const int partY = in(-3, h - 1);
      const int partW = in(1, w + 3);
      const int partH = in(1, h + 3);
      part = NRECT(partX, partY, partW, partH);
    }
    if (k % 4 == 1) {
      const int clipX = in(-3, w - 1);
      const int clipY = in(-3, h - 1);
      const int clipW = in(1, w + 3);
      const int clipH = in(1, h + 3);
      clip = NRECT(clipX, clipY, clipW, clipH);
    }
    const double g = std::array{0.665, 0.3325, 1.0, 2.0}[size_t(k % 4)];
    // A whole pixel and then eighths of one, for each of x and y.
    const int oxPixels = in(-40, w);
    const double ox = oxPixels + (rng() % 8) / 8.0;
    const int oyPixels = in(-40, h);
    const double oy = oyPixels + (rng() % 8) / 8.0;
    const int cw = in(0, 2 * w + 40), ch = in(0, 2 * h + 40);
    struct TNoted {
      bool column;
      int at;
      uint32_t colour;
      int opacity;
      bool twin;
    };
    std::vector<TNoted> noted;
    for (int n = in(0, 14); n > 0; --n) {
      const bool column = rng() % 2;
      const int edge = column ? w : h;
      const int at = rng() % 3 ? in(-1, edge) : std::array{0, edge - 1, edge - 2}[rng() % 3];
      const uint32_t colour = rng() % 4 ? rng() | 0xFF000000u : rng();
      noted.push_back({column, at, colour, int(rng() % 5 ? in(1, 255) : 255), rng() % 3 == 0});
    }
    const auto note = [&](CGridLines& lines) {
      for (const TNoted& n : noted) {
        if (n.column)
          lines.Column(n.at, n.colour, n.opacity, n.twin);
        else
          lines.Row(n.at, n.colour, n.opacity, n.twin);
      }
    };
    // Line after line, each over the part's pixels it crosses: a column
    // down the canvas's rows, a row across its columns.
    CImage32 want(picture);
    NRECT p;
    p.Intersect(part, NRECT(0, 0, w, h));
    const int top = int(oy), bottom = int(oy + std::trunc(ch * g));
    const int left = int(ox), right = int(ox + std::trunc(cw * g));
    const auto blend = [&](int x, int y, uint32_t colour, int opacity) {
      if (x < p.x || x >= p.x + p.width || y < p.y || y >= p.y + p.height) return;
      uint32_t& d = want.Pixels()[y * w + x];
      d = PixA(d) == 255 ? BlendPixelOverOpaque(d, colour, opacity)
                         : BlendPixelOver(d, colour, opacity);
    };
    for (const TNoted& n : noted) {
      const int edge = n.column ? w : h;
      const int lo = n.column ? clip.x : clip.y, size = n.column ? clip.width : clip.height;
      if (n.at < lo || n.at >= lo + size || n.at < 0 || n.at >= edge) continue;
      for (int twin = 0; twin <= int(n.twin); ++twin) {
        const uint32_t colour = twin ? 0xFFFFFFFFu : n.colour;
        const int at = n.at + twin;
        if (n.column) {
          for (int y = std::min(top, bottom); y <= std::max(top, bottom); ++y)
            blend(at, y, colour, n.opacity);
        } else {
          for (int x = std::min(left, right); x <= std::max(left, right); ++x)
            blend(x, at, colour, n.opacity);
        }
      }
    }
    for (int level = 0; level <= int(MachineSimdLevel()); ++level) {
      SetSimdCap(TSimdLevel(level));
      for (const int threads : {1, 3}) {
        SetThreadCap(threads);
        CImage32 whole(picture), pieces(picture);
        CGridLines wholeLines(whole, clip, part, g, ox, oy, cw, ch);
        note(wholeLines);
        wholeLines.Draw();
        CGridLines pieceLines(pieces, clip, part, g, ox, oy, cw, ch);
        note(pieceLines);
        for (int first = -2; first < h + 2;) {
          const int end = std::min(h + 2, first + in(1, 9));
          const int y0 = std::max(first, 0), y1 = std::min(end, h);
          if (y1 > y0) {
            // The band holds the rows a few rows down, and junk around them.
            const int above = in(0, 3);
            CImage32 band(w, y1 - y0 + above + in(0, 2));
            band.Fill(0x12345678);
            for (int y = y0; y < y1; ++y)
              std::copy_n(pieces.RowAddress(y), w, band.RowAddress(y - y0 + above));
            pieceLines.DrawRows(first, end, band, y0 - above);
            for (int y = y0; y < y1; ++y)
              std::copy_n(band.RowAddress(y - y0 + above), w, pieces.RowAddress(y));
          }
          first = end;
        }
        for (int i = 0; i < w * h; ++i) {
          for (const CImage32* got : {&whole, &pieces}) {
            ASSERT_EQ(got->Pixels()[i], want.Pixels()[i])
                << "case " << k << " " << (got == &whole ? "whole" : "in pieces") << " at "
                << i % w << "," << i / w << " of " << w << "x" << h << ", "
                << SimdLevelName(TSimdLevel(level)) << ", " << threads << " threads";
          }
        }
      }
    }
  }
  ClearSimdCap();
  SetThreadCap(0);
}

}  // namespace
}  // namespace gesk
