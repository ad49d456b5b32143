// The batch PSD export of ten A4 600 dpi documents of five layers, beside
// the same documents' own read and PSD save (thumbnail included) in the same
// run. Goal: the batch adds under 10 % per document.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/fileio/ComicPage.h"
#include "docfile/BatchPsd.h"
#include "docfile/LayeredDocument.h"
#include "docfile/PackedDocument.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/SaveOptions.h"
#include "fileio/JpegWrite.h"
#include "fileio/PsdWrite.h"
#include "image/RectHelpers.h"
#include "view/MangaNaviView.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;
constexpr int kDocuments = 10;

CMangaSystem& System() {
  static CMangaSystem system;
  return system;
}

fs::path Folder() { return fs::temp_directory_path() / "kv_bench_batch_psd"; }

// The page on the paper layer and four more layers of its ink, written as
// ten packed documents once.
const std::vector<std::string>& Sources() {
  static std::vector<std::string> sources;
  if (!sources.empty()) return sources;
  fs::create_directories(Folder() / "out");
  CMangaEngine document(nullptr, &System());
  document.NewCanvas(kWidth, kHeight, kLayer32);
  document.SetDpi(600);
  FillPage(document.GetLayer(0)->GetTile32());
  for (int i = 1; i < 5; ++i) {
    int32_t index = 0;
    CImageTile32& tiles = document.InsertLayer32(index)->GetTile32();
    const int top = (i - 1) * kHeight / 4, bottom = i * kHeight / 4;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (const uint32_t p = PagePixel(x, y); p != 0xFFFFFFFF) tiles.SetPixel(x, y, p);
    document.GetLayer(i)->RefreshAll();
  }
  for (int i = 0; i < kDocuments; ++i) {
    const std::string path = (Folder() / ("page" + std::to_string(i) + ".kvp")).string();
    WritePackedDocument(document, path, nullptr);
    sources.push_back(path);
  }
  return sources;
}

void Thumbnail(CMangaEngine& document, CImage32& image) { RenderDocumentImage(document, image); }

TBatchPsdHooks BatchHooks() {
  TBatchPsdHooks hooks;
  hooks.newDocument = [] { return std::make_unique<CMangaEngine>(nullptr, &System()); };
  hooks.renderThumbnail = Thumbnail;
  hooks.encoder = EncodeJpegQuality90;
  return hooks;
}

void BM_BatchExport(benchmark::State& state) {
  const std::vector<std::string>& sources = Sources();
  const TBatchPsdHooks hooks = BatchHooks();
  TBatchPsdOptions options;
  options.combine = false;
  for (auto _ : state) {
    std::vector<std::string> queue = sources;
    ExportPsdBatch(queue, (Folder() / "out").string(), options, hooks);
  }
  state.counters["s_per_document"] =
      benchmark::Counter(double(kDocuments), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}

// One document opened and saved as PSD without the batch.
void ReadAndSave(const std::string& source) {
  CMangaEngine document(nullptr, &System());
  TOpenResult result;
  ReadPackedDocument(document, source, nullptr, result, nullptr);
  NRECT box;
  FitAspectRect(112, 112, document.GetWidth(), document.GetHeight(), box);
  CImage32 thumbnail(box.width, box.height);
  RenderDocumentImage(document, thumbnail);
  TSaveOptions options;
  options.Init();
  WritePsdDocument(BatchPsdTarget((Folder() / "out").string(), source), document, options,
                   &thumbnail, EncodeJpegQuality90, nullptr);
}

// What opening a document and saving it as PSD costs without the batch.
void BM_ReadAndSave(benchmark::State& state) {
  const std::vector<std::string>& sources = Sources();
  for (auto _ : state)
    for (const std::string& source : sources) ReadAndSave(source);
  state.counters["s_per_document"] =
      benchmark::Counter(double(kDocuments), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}

BENCHMARK(BM_ReadAndSave)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_BatchExport)->Unit(benchmark::kSecond)->Iterations(2);

// The two side by side on a loaded machine: each document goes through the
// batch (a queue of one) and through the plain read and save back to back,
// the order swapped from one document and one round to the next, so a
// change in the machine's load falls on both alike. Counters: seconds per
// document of each and the batch's added share in percent.
void BM_BatchInterleaved(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::vector<std::string>& sources = Sources();
  const TBatchPsdHooks hooks = BatchHooks();
  TBatchPsdOptions options;
  options.combine = false;
  const std::string out = (Folder() / "out").string();
  double batch = 0, plain = 0;
  int64_t round = 0, documents = 0;
  const auto runBatch = [&](const std::string& source) {
    const Clock::time_point start = Clock::now();
    std::vector<std::string> queue{source};
    ExportPsdBatch(queue, out, options, hooks);
    batch += std::chrono::duration<double>(Clock::now() - start).count();
  };
  const auto runPlain = [&](const std::string& source) {
    const Clock::time_point start = Clock::now();
    ReadAndSave(source);
    plain += std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (auto _ : state) {
    for (size_t i = 0; i < sources.size(); ++i) {
      if ((i + size_t(round)) % 2 == 0) {
        runBatch(sources[i]);
        runPlain(sources[i]);
      } else {
        runPlain(sources[i]);
        runBatch(sources[i]);
      }
      ++documents;
    }
    ++round;
  }
  if (documents == 0) return;
  state.counters["batch_s"] = batch / double(documents);
  state.counters["plain_s"] = plain / double(documents);
  state.counters["added_pct"] = plain > 0 ? 100.0 * (batch - plain) / plain : 0.0;
}
BENCHMARK(BM_BatchInterleaved)->Unit(benchmark::kSecond)->Iterations(4);

}  // namespace
}  // namespace gesk
