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
#include "fileio/BmpWrite.h"
#include "fileio/PngWrite.h"
#include "fileio/TiffWrite.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 4961, kHeight = 7016;

// A comic page: white paper, six bordered panels holding a grey gradient, a
// dot screen, ring line art, flat colours, speed lines and sparse strokes.
uint32_t PagePixel(int x, int y) {
  constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;
  const int margin = 300, gap = 120, pw = (kWidth - 2 * margin - gap) / 2,
            ph = (kHeight - 2 * margin - 2 * gap) / 3;
  const int px = x - margin, py = y - margin;
  if (px < 0 || py < 0) return kWhite;
  const int col = px / (pw + gap), row = py / (ph + gap);
  const int lx = px % (pw + gap), ly = py % (ph + gap);
  if (col > 1 || row > 2 || lx >= pw || ly >= ph) return kWhite;
  if (lx < 10 || ly < 10 || lx >= pw - 10 || ly >= ph - 10) return kBlack;
  switch (row * 2 + col) {
    case 0: {  // sky gradient
      const uint32_t g = 140 + uint32_t(ly * 115 / ph);
      return 0xFF000000 | g << 16 | g << 8 | g;
    }
    case 1: {  // 60 lines per inch dot screen
      const int dx = lx % 10 - 5, dy = ly % 10 - 5;
      return dx * dx + dy * dy <= 9 ? kBlack : kWhite;
    }
    case 2: {  // rings
      const double r = std::hypot(lx - pw / 2, ly - ph / 2);
      return std::fmod(r, 60.0) < 4.0 ? kBlack : kWhite;
    }
    case 3:  // flat colours
      if (ly < ph / 3) return 0xFFF2C9A0;
      return lx < pw / 2 ? 0xFF3050A0 : 0xFFD04040;
    case 4:  // speed lines
      return (lx + ly / 3) % 40 < 3 ? kBlack : kWhite;
    default:  // a few strokes
      return std::abs(ly - ph / 2 - int(200 * std::sin(lx / 300.0))) < 6 ? kBlack : kWhite;
  }
}

const CImageTile32& Page() {
  static CImageTile32 page;
  if (page.Width() == 0) {
    page.Resize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) page.SetPixel(x, y, PagePixel(x, y));
    }
  }
  return page;
}

// A folder for the files of this run, removed when the program ends.
struct TScratch {
  fs::path folder = fs::temp_directory_path() / ("kv_bench_fileio_" + std::to_string(getpid()));
  TScratch() { fs::create_directories(folder); }
  ~TScratch() { fs::remove_all(folder); }
};

std::string Scratch(const std::string& name) {
  static const TScratch scratch;
  return (scratch.folder / name).string();
}

template <class Write>
void TimeWrite(benchmark::State& state, const std::string& path, Write write) {
  const CImageTile32& page = Page();
  for (auto _ : state) {
    if (!write(page, path)) state.SkipWithError("write failed");
  }
  state.counters["MB"] = double(fs::file_size(path)) / 1e6;
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_WritePngTile32Rgba(benchmark::State& state) {
  TimeWrite(state, Scratch("page.png"),
            [](auto& page, auto& path) { return WritePngTile32Rgba(page, path, nullptr); });
}
BENCHMARK(BM_WritePngTile32Rgba)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double ChildCpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// ImageMagick, one thread, reading the page as raw RGBA; with PNG32 written
// and with the image thrown away, so the difference is its PNG writing.
void RunMagick(benchmark::State& state, const std::string& output) {
  const std::string raw = Scratch("page.rgba");
  if (!fs::exists(raw)) {
    const CImageTile32& page = Page();
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t p = page.GetPixel(x, y);
        uint8_t* o = &bytes[(size_t(y) * kWidth + x) * 4];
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
  const std::string command = "MAGICK_CONFIGURE_PATH='" KV_MAGICK_POLICY_DIR
                              "' convert-im6.q16 -limit thread 1 -size " +
                              std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                              " -depth 8 rgba:'" + raw + "' " + output;
  // The child's processor time, which a busy machine blurs less than the
  // wall clock.
  const double before = ChildCpuSeconds();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("ImageMagick failed");
  }
  state.counters["child_cpu_ms"] = (ChildCpuSeconds() - before) * 1e3 / double(state.iterations());
}

void BM_MagickPng32(benchmark::State& state) {
  const std::string png = Scratch("magick.png");
  RunMagick(state, "PNG32:'" + png + "'");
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
  const bool read = in != nullptr && fread(bytes.data(), bytes.size(), 1, in) == 1;
  if (in != nullptr) fclose(in);
  if (!read) {
    state.SkipWithError("cannot read the page");
    return;
  }
  for (auto _ : state) {
    CReplaceFile out;
    bool ok = out.Open(copy);
    for (size_t at = 0; ok && at < bytes.size(); at += 1 << 20) {
      ok = fwrite(bytes.data() + at, std::min<size_t>(1 << 20, bytes.size() - at), 1,
                  out.Stream()) == 1;
    }
    if (!ok || !out.Commit()) state.SkipWithError("raw write failed");
  }
  state.counters["MB"] = double(bytes.size()) / 1e6;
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
