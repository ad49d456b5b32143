// ReadPngTile32 on an A4 600 dpi RGBA PNG of a comic page, beside a bare
// libpng loop decoding the same file into one B, G, R, A buffer and beside
// ImageMagick reading it on one thread; each with the peak memory it takes
// (the page's pixels alone are 139 MB).

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/fileio/ComicPage.h"
#include "fileio/PngRead.h"
#include "fileio/PngWrite.h"

namespace gesk {
namespace {

// The page as an RGBA PNG, written once; the page itself is not kept.
const std::string& PagePng() {
  static const std::string path = [] {
    const std::string png = Scratch("page.png");
    CImageTile32 page;
    FillPage(page);
    WritePngTile32Rgba(page, png, nullptr);
    return png;
  }();
  return path;
}

// Decodes the file once, the way `mode` names ("none": not at all).
bool DecodeOnce(const char* mode, const char* path) {
  if (std::strcmp(mode, "tiles") == 0) {
    CPngDecoder decoder;
    CImageTile32 tiles;
    return decoder.Open(path) && ReadPngTile32(decoder, &tiles, nullptr);
  }
  if (std::strcmp(mode, "bare") == 0) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  }
  return true;
}

// The program runs itself to decode the page once and print its own peak
// memory (kB): in the benchmark's process, memory freed by earlier runs
// would hide the peak.
const bool kDecodeChild = [] {
  const char* mode = std::getenv("KV_DECODE_ONCE");
  if (mode == nullptr) return false;
  if (!DecodeOnce(mode, std::getenv("KV_DECODE_FILE"))) _exit(1);
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) std::printf("%s\n", line.c_str() + 6);
  }
  std::fflush(stdout);
  _exit(0);
}();

// The peak memory of decoding the page once, less that of the program
// alone, in MB; negative when the child failed.
double ChildPeakMb(const char* mode) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return -1;
  auto run = [&](const char* m) -> double {
    const std::string command =
        std::string("KV_DECODE_ONCE=") + m + " KV_DECODE_FILE='" + PagePng() + "' '" + self + "'";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return -1;
    double kb = -1;
    if (std::fscanf(child, "%lf", &kb) != 1) kb = -1;
    return pclose(child) == 0 ? kb / 1024 : -1;
  };
  const double decoding = run(mode), idle = run("none");
  return decoding < 0 || idle < 0 ? -1 : decoding - idle;
}

void BM_ReadPngTile32(benchmark::State& state) {
  const std::string& png = PagePng();
  for (auto _ : state) {
    CPngDecoder decoder;
    CImageTile32 tiles;
    if (!decoder.Open(png) || !ReadPngTile32(decoder, &tiles, nullptr)) {
      state.SkipWithError("read failed");
    }
  }
  state.counters["peak_MB"] = ChildPeakMb("tiles");
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_ReadPngTile32)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The reference: libpng's simplified reading into one flat buffer.
void BM_BareLibpng(benchmark::State& state) {
  const std::string& png = PagePng();
  for (auto _ : state) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) {
      state.SkipWithError("libpng refused the page");
      break;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
      state.SkipWithError("libpng failed");
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["peak_MB"] = ChildPeakMb("bare");
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_BareLibpng)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// ImageMagick reading the page on one thread and throwing it away; its
// processor time and its peak memory.
void BM_MagickReadPng(benchmark::State& state) {
  const std::string command = "MAGICK_CONFIGURE_PATH='" KV_MAGICK_POLICY_DIR
                              "' convert-im6.q16 -limit thread 1 '" +
                              PagePng() + "' null:";
  const double before = ChildCpuSeconds();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ImageMagick failed");
  }
  state.counters["child_cpu_ms"] = (ChildCpuSeconds() - before) * 1e3 / double(state.iterations());
  rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);  // the largest child so far: ImageMagick
  state.counters["child_peak_MB"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_MagickReadPng)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace gesk
