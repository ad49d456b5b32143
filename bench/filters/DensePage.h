#pragma once

// A dense opaque A4 page at 600 dpi for the filter benchmarks, and
// ImageMagick runs on the same page read from a cache file made once (the
// time of reading it alone is taken off).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/ImageTile.h"

namespace gesk::bench {

constexpr int kPageW = 4961;
constexpr int kPageH = 7016;

inline uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352D;
  x ^= x >> 15;
  x *= 0x846CA68B;
  return x ^ (x >> 16);
}

inline uint32_t PagePixel(int x, int y) {
  return 0xFF000000u | (uint32_t(x / 3 + y / 5) & 0xFF) << 16 |
         (Hash(uint32_t(x + y * kPageW)) & 0x3F) << 8 | (uint32_t(x ^ y) & 0xFF);
}

inline const CImageTile32& Page() {
  static CImageTile32 page;
  if (page.Width() == 0) {
    page.Resize(kPageW, kPageH);
    for (int y = 0; y < kPageH; ++y)
      for (int x = 0; x < kPageW; ++x) page.SetPixel(x, y, PagePixel(x, y));
  }
  return page;
}

// With the raised limits of bench/fileio, so that the page fits.
inline std::string MagickCommand() {
  return std::string("MAGICK_CONFIGURE_PATH='") + KV_MAGICK_POLICY_DIR + "' convert-im6.q16";
}

// A w x h picture as raw R, G, B, A bytes; false when it cannot be written.
template <class Pixel>
bool WriteRaw(const std::string& path, int w, int h, Pixel pixel) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::vector<uint8_t> row(size_t(w) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixel(x, y);
      row[size_t(x) * 4] = uint8_t(p >> 16), row[size_t(x) * 4 + 1] = uint8_t(p >> 8);
      row[size_t(x) * 4 + 2] = uint8_t(p), row[size_t(x) * 4 + 3] = uint8_t(p >> 24);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

inline std::string MagickCachePath() {
  static std::string path;
  if (!path.empty()) return path;
  const std::string raw = "kv_bench_filters_page.rgba";
  if (!WriteRaw(raw, kPageW, kPageH, PagePixel)) return {};
  const std::string mpc = "kv_bench_filters_page.mpc";
  const std::string command = MagickCommand() + " -size " + std::to_string(kPageW) + "x" +
                              std::to_string(kPageH) + " -depth 8 rgba:" + raw + " " + mpc +
                              " >/dev/null 2>&1";
  if (std::system(command.c_str()) == 0) path = mpc;
  std::remove(raw.c_str());
  return path;
}

inline double Seconds(const std::string& command) {
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One thread. input: the page's cache file, or (empty) none, for the
// generators; base: what to take off (reading the page, or nothing).
inline void MagickRun(benchmark::State& state, const std::string& operation, bool onPage = true) {
  if (std::system("command -v convert-im6.q16 >/dev/null 2>&1") != 0) {
    state.SkipWithError("ImageMagick's convert-im6.q16 is missing");
    return;
  }
  const std::string mpc = onPage ? MagickCachePath() : std::string("");
  if (onPage && mpc.empty()) {
    state.SkipWithError("the cache file could not be made");
    return;
  }
  const std::string head = MagickCommand() + " -limit thread 1 " + mpc + " ";
  for (auto _ : state) {
    const double base = onPage ? Seconds(head + "null:") : 0.0;
    const double all = Seconds(head + operation + " null:");
    if (base < 0 || all < 0) {
      state.SkipWithError("convert failed");
      return;
    }
    state.SetIterationTime(std::max(all - base, 1e-6));
  }
}

}  // namespace gesk::bench
