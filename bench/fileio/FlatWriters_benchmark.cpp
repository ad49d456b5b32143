// The flat writers on an A4 600 dpi composite, each beside a reference:
// ImageMagick writing the same pixels as PNG (its reading subtracted), and
// the files' own bytes written raw through CReplaceFile for BMP and TIFF.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ReplaceFile.h"
#include "bench/fileio/ComicPage.h"
#include "fileio/BmpWrite.h"
#include "fileio/PngWrite.h"
#include "fileio/TiffWrite.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

// Times whole-page saves as PNG, BMP and TIFF and sets references beside them. One page, painted
// on first use and then only read, feeds them all: TimeWrite hands it to a writer, RunMagick dumps
// it as raw RGBA for an outside command, and WriteRawBytes replays the bytes of a finished file.
// The benchmarks meet through names in Scratch, and a reference that needs an input file makes it
// before its timed loop when the file is absent, so it can run alone.
const CImageTile32& Page() {
  static CImageTile32 page;
  if (page.Width() == 0) FillPage(page);
  return page;
}

// The writer comes in as a callable taking page and path and returning bool, so writers whose own
// parameters differ in number and order share one loop.
template <class Write>
void TimeWrite(benchmark::State& state, const std::string& path, Write write) {
  // Fetched ahead of the loop so that painting the page on the first call is not timed.
  const CImageTile32& page = Page();
  for (auto _ : state) {
    if (!write(page, path)) state.SkipWithError("write failed");
  }
  state.counters["MB"] = double(fs::file_size(path)) / 1e6;
  // Counts the page's pixels at four bytes each, not the file's bytes, so rates of formats with
  // different file sizes can be compared.
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_WritePngTile32Rgba(benchmark::State& state) {
  TimeWrite(state, Scratch("page.png"),
            [](auto& page, auto& path) { return WritePngTile32Rgba(page, path, nullptr); });
}
BENCHMARK(BM_WritePngTile32Rgba)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ImageMagick, one thread, reading the page as raw RGBA; with PNG32 written
// and with the image thrown away, so the difference is its PNG writing.
void RunMagick(benchmark::State& state, const std::string& output) {
  const std::string raw = Scratch("page.rgba");
  // Both ImageMagick benchmarks read this dump; whichever runs first makes it, outside the timed
  // loop.
  if (!fs::exists(raw)) {
    const CImageTile32& page = Page();
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t p = page.GetPixel(x, y);
        uint8_t* o = &bytes[(size_t(y) * kWidth + x) * 4];
        // The pixel holds alpha in its top byte, then red, green and blue, while rgba: wants R, G,
        // B, A: 0x80102030 becomes the bytes 10 20 30 80.
        o[0] = uint8_t(p >> 16), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p), o[3] = uint8_t(p >> 24);
      }
    }
    CReplaceFile file;
    if (!file.Open(raw) || fwrite(bytes.data(), bytes.size(), 1, file.Stream()) != 1 ||
        !file.Commit()) {
      state.SkipWithError("cannot write the raw page");
      return;
    }
  }
  // Raw RGBA has no header, so -size and -depth must stand before the input name.
  const std::string command = "MAGICK_CONFIGURE_PATH='" KV_MAGICK_POLICY_DIR
                              "' convert-im6.q16 -limit thread 1 -size " +
                              std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                              " -depth 8 rgba:'" + raw + "' " + output;
  // The child's processor time, which a busy machine blurs less than the
  // wall clock.
  const double before = ChildCpuSeconds();
  for (auto _ : state) {
    // system waits for the child, so the wall time also holds the start of the shell and of
    // ImageMagick.
    if (std::system(command.c_str()) != 0) state.SkipWithError("ImageMagick failed");
  }
  // Seconds to milliseconds per run: 1.5 s gained over 3 iterations gives 500.
  state.counters["child_cpu_ms"] = (ChildCpuSeconds() - before) * 1e3 / double(state.iterations());
}

void BM_MagickPng32(benchmark::State& state) {
  const std::string png = Scratch("magick.png");
  RunMagick(state, "PNG32:'" + png + "'");
  // RunMagick may have given up without a file, and file_size throws on a missing one.
  if (fs::exists(png)) state.counters["MB"] = double(fs::file_size(png)) / 1e6;
}
BENCHMARK(BM_MagickPng32)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_MagickReadOnly(benchmark::State& state) { RunMagick(state, "null:"); }
BENCHMARK(BM_MagickReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WriteBmpTile32(benchmark::State& state) {
  TimeWrite(state, Scratch("page.bmp"),
            [](auto& page, auto& path) { return WriteBmpTile32(page, path, 600, nullptr); });
}
BENCHMARK(BM_WriteBmpTile32)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_WriteTiffTile32(benchmark::State& state) {
  // Here the resolution comes before the path, the reverse of the BMP writer.
  TimeWrite(state, Scratch("page.tif"),
            [](auto& page, auto& path) { return WriteTiffTile32(page, 600, path, nullptr); });
}
BENCHMARK(BM_WriteTiffTile32)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Reference: the very bytes of the BMP and TIFF of the page, written from
// memory in 1 MiB blocks through CReplaceFile.
template <class Write>
void WriteRawBytes(benchmark::State& state, const std::string& name, Write write) {
  const std::string file = Scratch(name), copy = Scratch(name + ".raw");
  if (!fs::exists(file) && !write(Page(), file)) {
    state.SkipWithError("cannot write the page");
    return;
  }
  std::vector<char> bytes(fs::file_size(file));
  FILE* in = fopen(file.c_str(), "rb");
  // Reading the file as one item makes a short read return 0, so a partial buffer is never
  // replayed.
  const bool read = in != nullptr && fread(bytes.data(), bytes.size(), 1, in) == 1;
  if (in != nullptr) fclose(in);
  if (!read) {
    state.SkipWithError("cannot read the page");
    return;
  }
  for (auto _ : state) {
    CReplaceFile out;
    bool ok = out.Open(copy);
    // The last block is cut to what is left: 2.5 MiB goes out as 1, 1 and 0.5 MiB. The loop stops
    // at the first failed block, and Commit is then not called.
    for (size_t at = 0; ok && at < bytes.size(); at += 1 << 20) {
      ok = fwrite(bytes.data() + at, std::min<size_t>(1 << 20, bytes.size() - at), 1,
                  out.Stream()) == 1;
    }
    if (!ok || !out.Commit()) state.SkipWithError("raw write failed");
  }
  state.counters["MB"] = double(bytes.size()) / 1e6;
  // Page bytes again, as in TimeWrite, so the rates of the two stand side by side.
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_RawBmpBytes(benchmark::State& state) {
  WriteRawBytes(state, "page.bmp",
                [](auto& page, auto& path) { return WriteBmpTile32(page, path, 600, nullptr); });
}
BENCHMARK(BM_RawBmpBytes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_RawTiffBytes(benchmark::State& state) {
  WriteRawBytes(state, "page.tif",
                [](auto& page, auto& path) { return WriteTiffTile32(page, 600, path, nullptr); });
}
BENCHMARK(BM_RawTiffBytes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace gesk
