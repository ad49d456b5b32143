// The layered document on an A4 600 dpi page of ten layers (three 32-bit,
// four 8-bit, three 1-bit, most tiles allocated), saved and opened as ".kvx"
// and ".kvp", beside three references: the allocated tiles' raw bytes
// written through CReplaceFile (a), a plain loop deflating and inflating
// those tiles (b), and ImageMagick writing and reading the ten layers as a
// PSD with one thread (c).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "base/ReplaceFile.h"
#include "base/ZlibBuffer.h"
#include "bench/fileio/ComicPage.h"
#include "bench/fileio/TenLayerPage.h"
#include "docfile/LayeredDocument.h"
#include "docfile/PackedDocument.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/Image32.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

// Times saving and opening a ten-layer document in two formats, beside raw tile writes, plain zlib
// work and an ImageMagick PSD. One document, painted on first use, is the source of them all;
// ForEachTile walks its allocated tiles for the raw and deflate references and for the byte
// counts. The opening benchmarks use the files the saving ones leave in Scratch, or make them
// before the clock runs. One pair depends on order: BM_InflateTiles unpacks the list that
// BM_DeflateTiles fills, and skips itself when that list is empty.
struct TPage {
  // Must stay declared before the document, which is given its address: members are built in this
  // order and destroyed in reverse, so the system outlives the document.
  CMangaSystem system;
  CMangaEngine document{nullptr, &system};
  TPage() { PaintTenLayerPage(document); }
};

TPage& Page() {
  static TPage page;
  return page;
}

// The raw bytes of every allocated tile, in tile order.
template <class F>
void ForEachTile(F f) {
  CMangaEngine& d = Page().document;
  for (int i = 0; i < d.GetLayerCount(); ++i) {
    CMangaLayer& l = *d.GetLayer(i);
    // Generic because the three layer types have different tile classes. A null slot is a tile
    // without storage and is passed over.
    auto walk = [&](auto& tiles, size_t raw) {
      for (int r = 0; r < tiles.TileRows(); ++r)
        for (int c = 0; c < tiles.TileCols(); ++c)
          if (const auto* t = tiles.TileSlot(c, r)) f(t->Bits(), raw);
    };
    // The sizes follow from tiles of 128 x 128 pixels: 16384 pixels take 65536 bytes at 32 bits,
    // 16384 at 8 bits and 2048 at 1 bit.
    if (l.GetType() == kLayer32) walk(l.GetTile32(), 65536);
    if (l.GetType() == kLayer8) walk(l.GetTile8(), 16384);
    if (l.GetType() == kLayer1) walk(l.GetTile1(), 2048);
  }
}

int64_t RawBytes() {
  int64_t n = 0;
  ForEachTile([&](const uint8_t*, size_t raw) { n += int64_t(raw); });
  return n;
}

void BM_SaveKvx(benchmark::State& state) {
  const std::string path = Scratch("page.kvx");
  Page();  // painted before the clock runs
  for (auto _ : state)
    if (!WriteLayeredDocument(Page().document, path, nullptr)) state.SkipWithError("save failed");
  // The size reported is that of page.kvxbin, the second file of the save, not of the ".kvx" named
  // by path. Set against raw_MB it shows how far the tiles were packed.
  state.counters["MB"] = double(fs::file_size(Scratch("page.kvxbin"))) / 1e6;
  state.counters["raw_MB"] = double(RawBytes()) / 1e6;
}
BENCHMARK(BM_SaveKvx)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_OpenKvx(benchmark::State& state) {
  const std::string path = Scratch("page.kvx");
  if (!fs::exists(path)) WriteLayeredDocument(Page().document, path, nullptr);
  for (auto _ : state) {
    // A new system and document each round, so every open starts from an empty document; building
    // and destroying them is part of the time.
    CMangaSystem system;
    CMangaEngine document(nullptr, &system);
    TOpenResult result;
    if (!ReadLayeredDocument(document, path, nullptr, result, nullptr))
      state.SkipWithError("open failed");
  }
}
BENCHMARK(BM_OpenKvx)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_SaveKvp(benchmark::State& state) {
  const std::string path = Scratch("page.kvp");
  // The first call paints the page, so it is made here and not inside the timed loop.
  Page();
  for (auto _ : state)
    if (!WritePackedDocument(Page().document, path, nullptr)) state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveKvp)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_OpenKvp(benchmark::State& state) {
  const std::string path = Scratch("page.kvp");
  if (!fs::exists(path)) WritePackedDocument(Page().document, path, nullptr);
  for (auto _ : state) {
    CMangaSystem system;
    CMangaEngine document(nullptr, &system);
    TOpenResult result;
    if (!ReadPackedDocument(document, path, nullptr, result, nullptr))
      state.SkipWithError("open failed");
  }
}
BENCHMARK(BM_OpenKvp)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The open dialog's preview of the same file: its stored thumbnail alone,
// beside a plain read of the whole file's bytes.
void BM_KvpThumbnail(benchmark::State& state) {
  const std::string path = Scratch("page.kvp");
  if (!fs::exists(path)) WritePackedDocument(Page().document, path, nullptr);
  for (auto _ : state) {
    CImage32 image;
    int32_t width = 0, height = 0;
    if (!ReadPackedDocumentThumbnail(image, path, width, height))
      state.SkipWithError("no thumbnail");
  }
  state.counters["file_MB"] = double(fs::file_size(path)) / 1e6;
}
// With no fixed iteration count the library repeats the loop until its minimum time is reached.
BENCHMARK(BM_KvpThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadKvpBytes(benchmark::State& state) {
  const std::string path = Scratch("page.kvp");
  if (!fs::exists(path)) WritePackedDocument(Page().document, path, nullptr);
  // Allocated once, so the loop times opening, reading and closing but not the buffer.
  std::vector<char> bytes(fs::file_size(path));
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    // With an item size of 1, fread returns the bytes read, so a short read is caught as well as a
    // failed open.
    if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
      state.SkipWithError("read failed");
    if (f) std::fclose(f);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadKvpBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// (a) the allocated tiles' raw bytes through CReplaceFile.
void BM_RawTilesReplaceFile(benchmark::State& state) {
  const std::string path = Scratch("tiles.raw");
  for (auto _ : state) {
    CReplaceFile file;
    bool ok = file.Open(path);
    // The walk cannot be stopped from the callback; after a failure ok stays false and the
    // remaining tiles are visited without being written.
    ForEachTile(
        [&](const uint8_t* p, size_t raw) { ok = ok && fwrite(p, raw, 1, file.Stream()) == 1; });
    if (!ok || !file.Commit()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * RawBytes());
}
BENCHMARK(BM_RawTilesReplaceFile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// (b) a plain loop deflating every tile, then one inflating them again.
std::vector<std::vector<uint8_t>>& Packed() {
  // Static, so the packed tiles outlive BM_DeflateTiles and are there for BM_InflateTiles.
  static std::vector<std::vector<uint8_t>> packed;
  return packed;
}

void BM_DeflateTiles(benchmark::State& state) {
  // Twice the largest raw tile, 2 x 65536, which matches the limit of raw * 2 passed for a 32-bit
  // tile.
  std::vector<uint8_t> work(131072);
  for (auto _ : state) {
    // Emptied every round; otherwise two iterations would leave each tile in the list twice and
    // double the work of BM_InflateTiles.
    Packed().clear();
    ForEachTile([&](const uint8_t* p, size_t raw) {
      size_t n = 0;
      ZlibDeflateBuffer(p, raw, work.data(), n, raw * 2);
      // The n packed bytes are copied out because the next tile overwrites the work buffer.
      Packed().emplace_back(work.begin(), work.begin() + long(n));
    });
  }
  // The rate is in raw bytes taken in, not packed bytes put out.
  state.SetBytesProcessed(int64_t(state.iterations()) * RawBytes());
}
BENCHMARK(BM_DeflateTiles)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_InflateTiles(benchmark::State& state) {
  if (Packed().empty()) {
    state.SkipWithError("run BM_DeflateTiles first");
    return;
  }
  // Room for the largest unpacked tile, that of a 32-bit layer; smaller tiles fill only its start.
  std::vector<uint8_t> work(65536);
  for (auto _ : state) {
    for (const auto& p : Packed()) {
      size_t n = 0;
      ZlibInflateBuffer(p.data(), p.size(), work.data(), n, work.size());
      benchmark::DoNotOptimize(n);
    }
  }
}
BENCHMARK(BM_InflateTiles)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// (c) ImageMagick, one thread, writing the ten layers (as raw RGBA) into a
// PSD and reading that PSD back. Its processor time is reported beside the
// wall clock.
void BM_MagickPsd(benchmark::State& state) {
  std::string inputs;
  CMangaEngine& d = Page().document;
  // One buffer serves all layers without being cleared, since the loops below set every pixel,
  // with 0 where a layer has none.
  std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
  for (int i = 0; i < d.GetLayerCount(); ++i) {
    const std::string raw = Scratch("layer" + std::to_string(i) + ".rgba");
    // Added before the test for the file, so a layer whose dump already exists still reaches the
    // command.
    inputs += " rgba:'" + raw + "'";
    if (fs::exists(raw)) continue;
    const CMangaLayer& l = *d.GetLayer(i);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        uint32_t p = 0;
        if (l.GetType() == kLayer32) p = l.GetTile32().GetPixel(x, y);
        // A grey layer becomes black with the value as alpha: 200 gives 0xC8000000. A set 1-bit
        // pixel becomes opaque black and a clear one fully transparent.
        if (l.GetType() == kLayer8) p = uint32_t(l.GetTile8().GetPixel(x, y)) << 24;
        if (l.GetType() == kLayer1) p = l.GetTile1().GetPixel(x, y) ? 0xFF000000u : 0;
        uint8_t* o = &bytes[(size_t(y) * kWidth + x) * 4];
        o[0] = uint8_t(p >> 16), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p), o[3] = uint8_t(p >> 24);
      }
    }
    CReplaceFile file;
    if (!file.Open(raw) || fwrite(bytes.data(), bytes.size(), 1, file.Stream()) != 1 ||
        !file.Commit()) {
      state.SkipWithError("cannot write the raw layers");
      return;
    }
  }
  const std::string magick =
      "MAGICK_CONFIGURE_PATH='" KV_MAGICK_POLICY_DIR "' convert-im6.q16 -limit thread 1 ";
  const std::string psd = Scratch("page.psd");
  // The size and depth stand ahead of the inputs and hold for all the raw files after them. The
  // read command needs neither, as a PSD carries both in its header.
  const std::string write = magick + "-size " + std::to_string(kWidth) + "x" +
                            std::to_string(kHeight) + " -depth 8" + inputs + " '" + psd + "'";
  const std::string read = magick + "'" + psd + "' null:";
  const int which = int(state.range(0));
  const double before = ChildCpuSeconds();
  for (auto _ : state)
    if (std::system((which == 0 ? write : read).c_str()) != 0)
      state.SkipWithError("ImageMagick failed");
  state.counters["child_cpu_ms"] = (ChildCpuSeconds() - before) * 1e3 / double(state.iterations());
}
// Arg(0) writes the PSD and Arg(1) reads it. They run in this order, so the file is there for the
// read; choosing only Arg(1) needs a page.psd left by an earlier write.
BENCHMARK(BM_MagickPsd)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace gesk
