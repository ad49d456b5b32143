// Saving the ten-layer A4 page as ".kvx" with the dated backup and both side
// files on, beside the plain save in the same run, and beside the two
// references the extras should cost no more than: copying the two old parts
// (a plain copy of each file) and one 256-pixel render of the page written
// as an RGB PNG.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/fileio/TenLayerPage.h"
#include "docfile/LayeredDocument.h"
#include "docfile/ThumbnailFile.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "fileio/PngWrite.h"
#include "fileio/SideFiles.h"
#include "image/Image32.h"
#include "image/RectHelpers.h"
#include "view/MangaNaviView.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

struct TPage {
  CMangaSystem system;
  CMangaEngine document{nullptr, &system};
  TPage() { PaintTenLayerPage(document); }
};

TPage& Page() {
  static TPage page;
  return page;
}

// A private folder for the files of the run, removed at exit.
struct TScratch {
  fs::path folder = fs::temp_directory_path() / ("kv_bench_sidefiles_" + std::to_string(getpid()));
  TScratch() { fs::create_directories(folder); }
  ~TScratch() {
    std::error_code error;
    fs::remove_all(folder, error);
  }
};

std::string Scratch(const std::string& name) {
  static TScratch scratch;
  return (scratch.folder / name).string();
}

TSideFileSettings AllOn() {
  TSideFileSettings s;
  s.autoBackup = s.thumbSave = s.textSave = true;
  return s;
}

void BM_SavePlain(benchmark::State& state) {
  const std::string path = Scratch("plain.kvx");
  Page();
  for (auto _ : state)
    if (!WriteLayeredDocument(Page().document, path, nullptr)) state.SkipWithError("save failed");
}
BENCHMARK(BM_SavePlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SaveWithBackupAndSideFiles(benchmark::State& state) {
  const std::string path = Scratch("extras.kvx");
  const TSideFileSettings settings = AllOn();
  if (!fs::exists(path)) WriteLayeredDocument(Page().document, path, nullptr);
  for (auto _ : state) {
    // The stamp is fixed, so every round replaces the same two copies.
    if (!BackupDocument(nullptr, settings, path, ".kvx", "bench")) state.SkipWithError("backup");
    if (!WriteLayeredDocument(Page().document, path, nullptr)) state.SkipWithError("save failed");
    WriteThumbnailFile(Page().document, settings, path);
    WriteTextFile(Page().document, settings, path);
  }
}
BENCHMARK(BM_SaveWithBackupAndSideFiles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The extras alone, without the save between them: what the goal weighs
// against the two references below.
void BM_BackupAndSideFilesAlone(benchmark::State& state) {
  const std::string path = Scratch("alone.kvx");
  const TSideFileSettings settings = AllOn();
  if (!fs::exists(path)) WriteLayeredDocument(Page().document, path, nullptr);
  for (auto _ : state) {
    if (!BackupDocument(nullptr, settings, path, ".kvx", "bench")) state.SkipWithError("backup");
    WriteThumbnailFile(Page().document, settings, path);
    WriteTextFile(Page().document, settings, path);
  }
}
BENCHMARK(BM_BackupAndSideFilesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference (a): the two parts copied by the file system's own copy.
void BM_CopyTwoParts(benchmark::State& state) {
  const std::string path = Scratch("copied.kvx");
  if (!fs::exists(path)) WriteLayeredDocument(Page().document, path, nullptr);
  for (auto _ : state) {
    fs::copy_file(path, Scratch("copy.kvx"), fs::copy_options::overwrite_existing);
    fs::copy_file(Scratch("copied.kvxbin"), Scratch("copy.kvxbin"),
                  fs::copy_options::overwrite_existing);
  }
  state.counters["MB"] = double(fs::file_size(Scratch("copy.kvxbin"))) / 1e6;
}
BENCHMARK(BM_CopyTwoParts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference (b): one render of the page fitted into 256 pixels, written as
// an RGB PNG.
void BM_Render256AndPng(benchmark::State& state) {
  CMangaEngine& doc = Page().document;
  NRECT size;
  FitAspectRect(256, 256, doc.GetWidth(), doc.GetHeight(), size);
  for (auto _ : state) {
    CImage32 picture(size.width, size.height);
    picture.Fill(0xFFFFFFFFu);
    RenderDocumentImage(doc, picture);
    WritePngRgbImage(picture, Scratch("render.png"), nullptr);
  }
}
BENCHMARK(BM_Render256AndPng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gesk
