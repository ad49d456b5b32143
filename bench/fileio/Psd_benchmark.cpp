// A ten-layer A4 600 dpi page saved as a layered PSD and read back, beside
// ImageMagick (one thread) writing the same ten layers and their composite
// as a PackBits PSD (its reading of the PNGs subtracted by the run that
// writes to null:) and reading that PSD.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/fileio/ComicPage.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "fileio/PngWrite.h"
#include "fileio/PsdRead.h"
#include "fileio/PsdWrite.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;
// Builds one ten-layer document on first use, then times writing it as a layered PSD and reading
// it back, with ImageMagick doing the same beside it. MagickInputs exports the flattened page and
// the layers as PNG files, and RunMagick times whatever arguments it is given. The reading
// benchmarks take the PSD left by the matching writer, or make it before their timed loop, so they
// can run alone.
constexpr int kLayers = 10;

// The paper (the whole page, opaque) and nine layers that each hold the ink
// of one horizontal ninth of the page on transparency.
CMangaEngine& Document() {
  // Declared before the document that points to it: statics are destroyed in reverse order, so the
  // system goes last.
  static CMangaSystem system;
  static CMangaEngine document(nullptr, &system);
  // No layers means not built yet; later calls return the finished document.
  if (document.GetLayerCount() == 0) {
    document.NewCanvas(kWidth, kHeight, kLayer32);
    FillPage(document.GetLayer(0)->GetTile32());
    for (int i = 1; i < kLayers; ++i) {
      int32_t index = 0;
      CImageTile32& tiles = document.InsertLayer32(index)->GetTile32();
      // Multiplying before dividing makes each band end where the next begins, and the ninth end
      // at kHeight. With a height of 100 the bands would be 0 to 11, 11 to 22 and so on up to 88
      // to 100.
      const int top = (i - 1) * kHeight / 9, bottom = i * kHeight / 9;
      for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const uint32_t p = PagePixel(x, y);
          // Opaque white counts as paper and is not written, which leaves the band's layer
          // transparent there.
          if (p != 0xFFFFFFFF) tiles.SetPixel(x, y, p);
        }
      }
    }
    document.SetCurrentLayer(0);
  }
  return document;
}

void BM_WritePsdLayered(benchmark::State& state) {
  CMangaEngine& document = Document();
  const std::string path = Scratch("ours.psd");
  TSaveOptions options;
  for (auto _ : state) {
    if (!WritePsdDocument(path, document, options, nullptr, nullptr, nullptr)) {
      state.SkipWithError("write failed");
    }
  }
  state.counters["MB"] = double(fs::file_size(path)) / 1e6;
}
BENCHMARK(BM_WritePsdLayered)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ReadPsdLayered(benchmark::State& state) {
  const std::string path = Scratch("ours.psd");
  TSaveOptions options;
  // The write runs only when the file is missing, and before the loop, so it is not timed.
  if (!fs::exists(path) &&
      !WritePsdDocument(path, Document(), options, nullptr, nullptr, nullptr)) {
    state.SkipWithError("write failed");
    return;
  }
  for (auto _ : state) {
    CMangaSystem system;
    CMangaEngine document(nullptr, &system);
    // The layer count is checked too, so a read that reports success but loses or merges layers
    // does not pass.
    if (!ReadPsdDocument(path, document, false, false, nullptr) ||
        document.GetLayerCount() != kLayers) {
      state.SkipWithError("read failed");
    }
  }
}
BENCHMARK(BM_ReadPsdLayered)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The composite and the layers as PNG files for ImageMagick, made once.
std::string MagickInputs() {
  // The composite comes first because ImageMagick takes the first image of a PSD as the merged
  // picture and the following ones as layers.
  std::string list = "'" + Scratch("comp.png") + "'";
  for (int i = 0; i < kLayers; ++i) list += " '" + Scratch("l" + std::to_string(i) + ".png") + "'";
  if (fs::exists(Scratch("comp.png"))) return list;
  CMangaEngine& document = Document();
  CImageTile32 composite;
  composite.Resize(kWidth, kHeight);
  TComposeOptions options;
  options.background = 0;
  // The rows 0 to kHeight cover the whole page, for which the target has been sized above.
  document.FlattenToTile32(composite, options, 0, kHeight, nullptr);
  WritePngTile32Rgba(composite, Scratch("comp.png"), nullptr);
  for (int i = 0; i < kLayers; ++i) {
    WritePngTile32Rgba(document.GetLayer(i)->GetTile32(), Scratch("l" + std::to_string(i) + ".png"),
                       nullptr);
  }
  return list;
}

// The arguments go to the shell as they are, so callers must quote the file names in them.
void RunMagick(benchmark::State& state, const std::string& arguments) {
  const std::string command = "MAGICK_CONFIGURE_PATH='" KV_MAGICK_POLICY_DIR
                              "' convert-im6.q16 -limit thread 1 " +
                              arguments;
  const double before = ChildCpuSeconds();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ImageMagick failed");
  }
  state.counters["child_cpu_ms"] = (ChildCpuSeconds() - before) * 1e3 / double(state.iterations());
}

void BM_MagickWritePsd(benchmark::State& state) {
  const std::string psd = Scratch("magick.psd");
  // MagickInputs is evaluated before RunMagick starts, so exporting the PNG files stays out of the
  // time.
  RunMagick(state, MagickInputs() + " -depth 8 -compress RLE '" + psd + "'");
  if (fs::exists(psd)) state.counters["MB"] = double(fs::file_size(psd)) / 1e6;
}
BENCHMARK(BM_MagickWritePsd)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_MagickReadPngsOnly(benchmark::State& state) {
  RunMagick(state, MagickInputs() + " -depth 8 null:");
}
BENCHMARK(BM_MagickReadPngsOnly)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_MagickReadPsd(benchmark::State& state) {
  const std::string psd = Scratch("magick.psd");
  // This run only prepares the file, untimed, and so goes without the thread limit that RunMagick
  // sets.
  if (!fs::exists(psd) &&
      std::system(("MAGICK_CONFIGURE_PATH='" KV_MAGICK_POLICY_DIR "' convert-im6.q16 " +
                   MagickInputs() + " -depth 8 -compress RLE '" + psd + "'")
                      .c_str()) != 0) {
    state.SkipWithError("ImageMagick failed");
    return;
  }
  RunMagick(state, "'" + psd + "' null:");
}
BENCHMARK(BM_MagickReadPsd)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
}  // namespace gesk
