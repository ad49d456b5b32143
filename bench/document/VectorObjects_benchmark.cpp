// Vector objects.
//
// - QuarterTurnVectorLayer: the objects of a vector layer turned a quarter
//   with the canvas: 1,000 shapes (rectangles, polygons, lines, strokes) and
//   a 6000 x 4000 32-bit image object, whose bitmap, pyramid and thumbnails
//   turn too. Beside it, CopyImageBytes: the image's tiles copied, in the
//   same run. Goal: the turn within 3x of the copy.
// - BuildStrokeOutline: the fill outline of a stroke of 2,000 samples, in
//   microseconds.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "document/MangaVector.h"

namespace gesk {
namespace {

constexpr int kImageW = 6000, kImageH = 4000;
constexpr int kCanvasW = 7000, kCanvasH = 7000;

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352D;
  x ^= x >> 15;
  x *= 0x846CA68B;
  return x ^ (x >> 16);
}

// Every tile present, with varied pixels.
void FillDense(CImageTile32& store) {
  for (int r = 0; r < store.TileRows(); ++r)
    for (int c = 0; c < store.TileCols(); ++c) {
      CImage32& tile = *store.GetOrCreateTile(c, r);
      for (int y = 0; y < tile.Height(); ++y)
        for (int x = 0; x < tile.Width(); ++x)
          tile.SetPixel(x, y, Hash(uint32_t((r * 100 + c) * 65536 + y * 256 + x)) | 0xFF000000u);
    }
}

int64_t StoreBytes(const CImageTile32& store) {
  return int64_t(store.CountTiles()) * CImageTile32::kTileRowBytes * CImageTile32::kTileSide;
}

struct Layer {
  std::vector<std::unique_ptr<CMangaVector>> objects;
  CMangaVector* image = nullptr;

  Layer() {
    for (int i = 0; i < 1000; ++i) {
      auto o = std::make_unique<CMangaVector>();
      const double x = (i * 37) % 6000, y = (i * 53) % 6000;
      switch (i % 4) {
        case 0:
          o->SetRect(x, y, 40, 30);
          break;
        case 1:
          o->SetPolygon({{x, y}, {x + 50, y + 5}, {x + 20, y + 60}, {x - 10, y + 30}}, i % 8 == 1,
                        1.0);
          break;
        case 2:
          o->SetLine({{x, y}, {x + 30, y + 30}, {x + 60, y}}, false, 1, 3);
          break;
        default: {
          std::vector<CStrokePoint> samples;
          for (int k = 0; k < 20; ++k) samples.push_back({x + k * 3, y + std::sin(k) * 10, 0.7});
          o->SetStroke(samples, 5, 0.2, true);
          break;
        }
      }
      objects.push_back(std::move(o));
    }
    CImageTile32 bitmap;
    bitmap.Resize(kImageW, kImageH);
    FillDense(bitmap);
    auto o = std::make_unique<CMangaVector>();
    o->SetBitmapTiles32(bitmap, 11);
    o->SetPosition(100, 200);
    image = o.get();
    objects.push_back(std::move(o));
  }
};

Layer& SharedLayer() {
  static Layer layer;
  return layer;
}

void QuarterTurnVectorLayer(benchmark::State& state) {
  Layer& layer = SharedLayer();
  int w = kCanvasW, h = kCanvasH;
  for (auto _ : state) {
    for (auto& o : layer.objects) o->RotateCanvasCW90(w, h);
    std::swap(w, h);
  }
  state.SetBytesProcessed(state.iterations() * StoreBytes(layer.image->GetImageTiles32()));
}
BENCHMARK(QuarterTurnVectorLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void CopyImageBytes(benchmark::State& state) {
  const CImageTile32& source = SharedLayer().image->GetImageTiles32();
  CImageTile32 copy;
  for (auto _ : state) {
    copy.Assign(source);
    benchmark::DoNotOptimize(copy.GetTile(0, 0));
  }
  state.SetBytesProcessed(state.iterations() * StoreBytes(source));
}
BENCHMARK(CopyImageBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BuildStrokeOutline(benchmark::State& state) {
  std::vector<CStrokePoint> samples;
  for (int k = 0; k < 2000; ++k)
    samples.push_back(
        {50 + k * 0.9, 500 + std::sin(k * 0.05) * 300, 0.5 + 0.5 * std::sin(k * 0.1)});
  CMangaVector stroke;
  stroke.SetStroke(samples, 8, 0.1, true);
  CImage32 target(2000, 1000);
  TVectorDrawParam param;
  for (auto _ : state) {
    stroke.BuildOutline(target, param);
    benchmark::DoNotOptimize(stroke.GetFillOutline().data());
  }
}
BENCHMARK(BuildStrokeOutline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gesk
