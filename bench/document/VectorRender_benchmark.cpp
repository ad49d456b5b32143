// Drawing vector objects.
//
// - RenderVectorView/zoom: a 1920 x 1080 view of a vector layer re-rendered
//   (200 mixed objects and a 6000 x 4000 32-bit image object) at zoom 1,
//   0.5, 0.3 and 1/16; counters p50_ms and p99_ms per render. Goal: p99
//   under 16 ms, as an object drag re-renders on every move.
// - BalloonDraw32: a 10-line balloon with a 100-pixel font and edge 3.
//   Beside it, in the same run, GlyphsOnly (the same glyphs drawn by the
//   text renderer into an image of the same size) and MaxFilterOnly
//   (MaxFilterImage8 of radius 3 over the same size). Goal: the balloon
//   within 1.5x of the two together.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "document/MangaEngine.h"
#include "document/MangaVector.h"
#include "document/TextBalloon.h"
#include "filters/MaxFilter.h"
#include "image/Image8.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"

namespace gesk {
namespace {

// Mixes the bits by shifts and wrapping multiplications, so neighbouring inputs give unrelated
// values while each run sees the same data. Zero maps to zero.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352D;
  x ^= x >> 15;
  x *= 0x846CA68B;
  return x ^ (x >> 16);
}

struct View {
  // Declared before the objects, which receive its address through SetDocument: members are
  // destroyed in reverse order, so the document outlives them.
  CMangaEngine doc{nullptr, nullptr};
  std::vector<std::unique_ptr<CMangaVector>> objects;

  View() {
    doc.SetCanvasSize(7000, 5000);
    doc.SetDpi(600);
    for (int i = 0; i < 200; ++i) {
      auto o = std::make_unique<CMangaVector>();
      o->SetDocument(&doc);
      // The strides wrap inside the ranges and scatter the objects without a random generator: i =
      // 20 gives x = 6740 % 6500 = 240 and y = 4220.
      const double x = (i * 337) % 6500, y = (i * 211) % 4500;
      switch (i % 5) {
        case 0:
          o->SetRect(x, y, 200, 150);
          break;
        case 1:
          o->SetEllipse(x, y, 180, 120);
          o->SetAntiAlias(1);
          break;
        case 2:
          // Only i = 2, 7, 12 and so on arrive here, so the i % 10 test alternates the flag: true
          // for 2, false for 7.
          o->SetPolygon({{x, y}, {x + 250, y + 25}, {x + 100, y + 300}, {x - 50, y + 150}},
                        i % 10 == 2, 1.0);
          break;
        case 3:
          o->SetLine({{x, y}, {x + 150, y + 150}, {x + 300, y}}, false, 1, 8);
          break;
        default: {
          std::vector<CStrokePoint> samples;
          for (int k = 0; k < 40; ++k)
            samples.push_back({x + k * 8, y + std::sin(k * 0.3) * 60, 0.5 + 0.5 * std::sin(k)});
          o->SetStroke(samples, 12, 0.2, true);
          o->SetAntiAlias(1);
          break;
        }
      }
      // The shift binds tighter than the OR, so the hash's upper 24 bits become the colour and
      // alpha stays 0xFF.
      o->SetColor(0xFF000000u | Hash(uint32_t(i)) >> 8);
      objects.push_back(std::move(o));
    }
    CImageTile32 bitmap;
    bitmap.Resize(6000, 4000);
    for (int r = 0; r < bitmap.TileRows(); ++r)
      for (int c = 0; c < bitmap.TileCols(); ++c) {
        // The seed puts the tile's number above bit 16 and the pixel's position below it, so tiles
        // don't repeat one another's pattern.
        CImage32& tile = *bitmap.GetOrCreateTile(c, r);
        for (int y = 0; y < tile.Height(); ++y)
          for (int x = 0; x < tile.Width(); ++x)
            tile.SetPixel(x, y, Hash(uint32_t((r * 100 + c) * 65536 + y * 256 + x)) | 0xFF000000u);
      }
    auto image = std::make_unique<CMangaVector>();
    image->SetDocument(&doc);
    image->SetBitmapTiles32(bitmap, 11);
    image->GetProp().dpi = 600;
    image->SetPosition(300, 200);
    // The image goes to the front because rendering walks the vector in order: the shapes are then
    // drawn after it and over it.
    objects.insert(objects.begin(), std::move(image));
  }
};

// Built on first use and kept for both view benchmarks, so the costly set-up is paid once and
// stays outside the timed loops.
View& SharedView() {
  static View view;
  return view;
}

void RenderVectorView(benchmark::State& state) {
  View& view = SharedView();
  const double zoom = 1.0 / double(state.range(0));
  CImage32 target(1920, 1080);
  TVectorDrawParam param;
  param.scaleX = param.scaleY = zoom;
  // The offsets shrink with the zoom: -500 and -400 at 1/2, -62.5 and -50 at 1/16.
  param.offsetX = -1000 * zoom;
  param.offsetY = -800 * zoom;
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // Clearing is inside the timed span, so each sample covers a whole redraw, not just the
    // objects.
    target.Fill(0);
    for (auto& o : view.objects) o->Render(target, param);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  // With the 200 registered iterations the index is 200 * 99 / 100 = 198, the second slowest
  // render; the median is read at index 100. Both need the sorted order and at least one sample.
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}
// The argument is the zoom's denominator (zoom 1, 1/2, 1/16); zoom 0.3 has
// its own registration below.
BENCHMARK(RenderVectorView)
    ->Arg(1)
    ->Arg(2)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// An integer argument can't express 0.3 as a denominator, hence the separate function. The offsets
// are left at their defaults; at this zoom the target spans 6400 x 3600 canvas units of the 7000 x
// 5000 canvas.
void RenderVectorViewZoom03(benchmark::State& state) {
  View& view = SharedView();
  CImage32 target(1920, 1080);
  TVectorDrawParam param;
  param.scaleX = param.scaleY = 0.3;
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    target.Fill(0);
    for (auto& o : view.objects) o->Render(target, param);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}
BENCHMARK(RenderVectorViewZoom03)->Unit(benchmark::kMillisecond)->Iterations(200);

// The common input of the three balloon benchmarks. Its size of 100 and edge of 3 are repeated as
// literals in GlyphsOnly and MaxFilterOnly, so a change here must be made there too, or the
// comparison no longer holds.
CTextBalloon TenLines() {
  CTextBalloon b;
  b.SetFont("DejaVu Sans", 0);
  b.SetUnit(1);
  b.SetSize(100);
  b.SetEdgeWidth(3);
  for (int i = 0; i < 10; ++i) b.AddLine("Balloon line " + std::to_string(i));
  return b;
}

void BalloonDraw32(benchmark::State& state) {
  const CTextBalloon b = TenLines();
  // Kept across iterations, so later draws start with an image that already has the balloon's
  // size.
  CImage32 image;
  for (auto _ : state) {
    b.Draw32(image, 600, true);
    benchmark::DoNotOptimize(image.Pixels());
  }
}
BENCHMARK(BalloonDraw32)->Unit(benchmark::kMillisecond);

void GlyphsOnly(benchmark::State& state) {
  const CTextBalloon b = TenLines();
  CImage32 sized;
  // One untimed draw just to learn the balloon's pixel size, which the paper then copies.
  b.Draw32(sized, 600, true);
  CImage32 paper(sized.Width(), sized.Height());
  for (auto _ : state) {
    paper.Fill(0xFFFFFFFF);
    // Created anew in each iteration, so setting up the font counts towards the glyph time.
    CTextRender r;
    r.SetFont(b.GetFontName(), b.GetCharset());
    r.SetHeight(100);
    r.SetAntiAlias(true);
    CTextTarget target(paper);
    // The text starts 3 pixels in from the top and left, the edge width, and each line moves down
    // by the height that DrawString reports in box.
    int y = 3;
    for (int i = 0; i < b.GetLineCount(); ++i) {
      NRECT box;
      r.DrawString(target, b.GetLine(i), 3, y, box, true);
      y += box.height;
    }
    benchmark::DoNotOptimize(paper.Pixels());
  }
}
BENCHMARK(GlyphsOnly)->Unit(benchmark::kMillisecond);

void MaxFilterOnly(benchmark::State& state) {
  const CTextBalloon b = TenLines();
  CImage32 sized;
  b.Draw32(sized, 600, true);
  CImage8 coverage(sized.Width(), sized.Height());
  for (auto _ : state) {
    // The filter gets only this one image and changes it in place, so it is reset each time;
    // otherwise the spot would keep growing from one iteration to the next.
    coverage.Fill(0);
    coverage.SetPixel(coverage.Width() / 2, coverage.Height() / 2, 255);
    MaxFilterImage8(coverage, 3, nullptr);
    benchmark::DoNotOptimize(coverage.RowAddress(0));
  }
}
BENCHMARK(MaxFilterOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
