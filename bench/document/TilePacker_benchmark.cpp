// Tile snapshots of a dense 2048 x 2048 32-bit rectangle (256 tiles, 16 MiB)
// packed and unpacked with snappy, in bytes of raw tiles per second, beside
// raw snappy compressing and decompressing the same tiles one by one (into
// one buffer, and into the tiles of an image). Goal: at least 90 % of raw
// snappy's throughput either way.
//
// The pixels are a painting's: smooth colour ramps with a little noise, so
// they neither vanish into a few bytes nor resist compression entirely.

#include <benchmark/benchmark.h>
#include <snappy.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/TilePacker.h"

namespace gesk {
namespace {

constexpr int kSide = 2048;
constexpr size_t kTileBytes = 65536;

struct Dense {
  CImageTile32 image;
  Dense() {
    image.Resize(kSide, kSide);
    std::minstd_rand rng(1);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const uint32_t noise = rng() & 0x0F;
        const uint32_t r = (x / 8 + noise) & 0xFF, g = (y / 8 + noise) & 0xFF;
        const uint32_t b = ((x + y) / 16 + noise) & 0xFF;
        image.SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | b);
      }
  }
  std::vector<const char*> Tiles() const {
    std::vector<const char*> tiles;
    for (int r = 0; r < image.TileRows(); ++r)
      for (int c = 0; c < image.TileCols(); ++c)
        tiles.push_back(reinterpret_cast<const char*>(image.GetTile(c, r)->Bits()));
    return tiles;
  }
};

const Dense& Page() {
  static const Dense dense;
  return dense;
}

void BM_Pack(benchmark::State& state) {
  const Dense& d = Page();
  CTilePacker32 packer(kPackSnappy);
  for (auto _ : state) {
    packer.Pack(d.image, NRECT(0, 0, kSide, kSide));
    benchmark::DoNotOptimize(packer.GetData());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
  state.counters["ratio"] = double(packer.GetLength()) / (double(kSide) * kSide * 4);
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond);

void BM_SnappyCompressTiles(benchmark::State& state) {
  const std::vector<const char*> tiles = Page().Tiles();
  std::vector<char> out(snappy::MaxCompressedLength(kTileBytes) * tiles.size());
  const size_t step = snappy::MaxCompressedLength(kTileBytes);
  for (auto _ : state) {
    for (size_t i = 0; i < tiles.size(); ++i) {
      size_t n;
      snappy::RawCompress(tiles[i], kTileBytes, out.data() + i * step, &n);
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t(tiles.size() * kTileBytes));
}
BENCHMARK(BM_SnappyCompressTiles)->Unit(benchmark::kMillisecond);

void BM_Unpack(benchmark::State& state) {
  const Dense& d = Page();
  CTilePacker32 packer(kPackSnappy);
  packer.Pack(d.image, NRECT(0, 0, kSide, kSide));
  CImageTile32 target;
  target.Resize(kSide, kSide);
  for (auto _ : state) {
    packer.Unpack(target);
    benchmark::DoNotOptimize(target.GetTile(0, 0));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);

void BM_SnappyUncompressTiles(benchmark::State& state) {
  const std::vector<const char*> tiles = Page().Tiles();
  std::vector<std::string> packed(tiles.size());
  for (size_t i = 0; i < tiles.size(); ++i) snappy::Compress(tiles[i], kTileBytes, &packed[i]);
  std::vector<char> out(kTileBytes * tiles.size());
  for (auto _ : state) {
    for (size_t i = 0; i < tiles.size(); ++i)
      snappy::RawUncompress(packed[i].data(), packed[i].size(), out.data() + i * kTileBytes);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(tiles.size() * kTileBytes));
}
BENCHMARK(BM_SnappyUncompressTiles)->Unit(benchmark::kMillisecond);

// The same into the tiles of an image, as unpacking writes them.
void BM_SnappyUncompressIntoTiles(benchmark::State& state) {
  const std::vector<const char*> tiles = Page().Tiles();
  std::vector<std::string> packed(tiles.size());
  for (size_t i = 0; i < tiles.size(); ++i) snappy::Compress(tiles[i], kTileBytes, &packed[i]);
  CImageTile32 target;
  target.Resize(kSide, kSide);
  std::vector<char*> out;
  for (int r = 0; r < target.TileRows(); ++r)
    for (int c = 0; c < target.TileCols(); ++c)
      out.push_back(reinterpret_cast<char*>(target.GetOrCreateTile(c, r)->Bits()));
  for (auto _ : state) {
    for (size_t i = 0; i < tiles.size(); ++i)
      snappy::RawUncompress(packed[i].data(), packed[i].size(), out[i]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(tiles.size() * kTileBytes));
}
BENCHMARK(BM_SnappyUncompressIntoTiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
