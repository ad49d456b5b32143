// Whole-document transforms of an A4 page at 600 dpi (4961 x 7016) of 10
// layers, every tile present: four 32-bit layers, three 8-bit layers (one
// drawn through a halftone screen) and three 1-bit layers, and a selection.
//
// - ResampleHalf: the page resampled to 50 % (area average), per page.
// - RotateCanvas: the page turned a quarter clockwise, with every pyramid,
//   screen and thumbnail rebuilt; beside it the pixels alone turned
//   (TurnPixels) and the same stores copied tile by tile (CopyPixels).
// - Per depth, one dense layer store: QuarterTurn against Assign (a copy of
//   the same tiles) and a memcpy of the same bytes between flat buffers.
// Goal: a quarter turn of the pixels runs near memory speed, i.e. close to
// the copy of the same bytes in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/document/DenseTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/ImageRotate.h"

namespace gesk {
namespace {

constexpr int kW = 4961, kH = 7016;

struct Page {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};

  Page() {
    engine.NewCanvas(kW, kH, kLayer32);
    int32_t index;
    for (int i = 1; i < 10; ++i) {
      if (i < 4)
        engine.InsertLayer32(index);
      else if (i < 7)
        engine.InsertLayer8(index);
      else
        engine.InsertLayer1(index);
    }
    for (int i = 0; i < engine.GetLayerCount(); ++i) {
      CMangaLayer& layer = *engine.GetLayer(i);
      switch (layer.GetType()) {
        case kLayer32:
          FillDense(layer.GetTile32(), i);
          break;
        case kLayer8:
          FillDense(layer.GetTile8(), i);
          if (i == 5) layer.SetHalftone(1, 60, true);
          break;
        default:
          FillDense(layer.GetTile1(), i);
          break;
      }
      layer.RefreshAll();
    }
    engine.GetSelection(0)->GetMask().FillAll(255);
    engine.SetCurrentLayer(0);
  }

  int64_t PixelBytes() const {
    int64_t bytes = 0;
    for (int i = 0; i < engine.GetLayerCount(); ++i) {
      const CMangaLayer& layer = *engine.GetLayer(i);
      bytes += StoreBytes(layer.GetTile32()) + StoreBytes(layer.GetTile8()) +
               StoreBytes(layer.GetTile1());
    }
    return bytes;
  }
};

void ResampleHalf(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<Page>();
    state.ResumeTiming();
    page->engine.ResampleDocument(kW / 2, kH / 2, nullptr);
    benchmark::DoNotOptimize(page->engine.GetLayer(0)->GetTile32().CountTiles());
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(ResampleHalf)->Unit(benchmark::kMillisecond)->Iterations(3);

Page& SharedPage() {
  static Page page;
  return page;
}

void RotateCanvas(benchmark::State& state) {
  Page& page = SharedPage();
  for (auto _ : state) page.engine.RotateCanvas(kCanvasRotateCW, nullptr);
  state.SetBytesProcessed(state.iterations() * page.PixelBytes());
}
BENCHMARK(RotateCanvas)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void TurnPixels(benchmark::State& state) {
  Page& page = SharedPage();
  for (auto _ : state)
    for (int i = 0; i < page.engine.GetLayerCount(); ++i) {
      CMangaLayer& layer = *page.engine.GetLayer(i);
      RotateCW90(layer.GetTile32());
      RotateCW90(layer.GetTile8());
      RotateCW90(layer.GetTile1());
    }
  state.SetBytesProcessed(state.iterations() * page.PixelBytes());
}
BENCHMARK(TurnPixels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void CopyPixels(benchmark::State& state) {
  Page& page = SharedPage();
  const int n = page.engine.GetLayerCount();
  std::vector<CImageTile32> c32(n);
  std::vector<CImageTile8> c8(n);
  std::vector<CImageTile1> c1(n);
  const auto copy = [&] {
    for (int i = 0; i < n; ++i) {
      CMangaLayer& layer = *page.engine.GetLayer(i);
      c32[i].Assign(layer.GetTile32());
      c8[i].Assign(layer.GetTile8());
      c1[i].Assign(layer.GetTile1());
    }
  };
  copy();  // the memory is the process's before the clock runs, as for the turn
  for (auto _ : state) copy();
  state.SetBytesProcessed(state.iterations() * page.PixelBytes());
}
BENCHMARK(CopyPixels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

template <class TTile>
TTile& DenseStore() {
  static TTile store;
  if (store.Width() == 0) {
    store.Resize(kW, kH);
    FillDense(store, 7);
  }
  return store;
}

template <class TTile>
void QuarterTurn(benchmark::State& state) {
  TTile& store = DenseStore<TTile>();
  for (auto _ : state) RotateCW90(store);
  state.SetBytesProcessed(state.iterations() * StoreBytes(store));
}

template <class TTile>
void Assign(benchmark::State& state) {
  TTile& store = DenseStore<TTile>();
  TTile copy;
  for (auto _ : state) copy.Assign(store);
  state.SetBytesProcessed(state.iterations() * StoreBytes(store));
}

template <class TTile>
void Memcpy(benchmark::State& state) {
  const size_t bytes = size_t(StoreBytes(DenseStore<TTile>()));
  std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

BENCHMARK(QuarterTurn<CImageTile32>)->Unit(benchmark::kMillisecond);
BENCHMARK(Assign<CImageTile32>)->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy<CImageTile32>)->Unit(benchmark::kMillisecond);
BENCHMARK(QuarterTurn<CImageTile8>)->Unit(benchmark::kMillisecond);
BENCHMARK(Assign<CImageTile8>)->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy<CImageTile8>)->Unit(benchmark::kMillisecond);
BENCHMARK(QuarterTurn<CImageTile1>)->Unit(benchmark::kMillisecond);
BENCHMARK(Assign<CImageTile1>)->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy<CImageTile1>)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
