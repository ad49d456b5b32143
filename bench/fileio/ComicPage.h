#pragma once

// What the file benchmarks share: an A4 600 dpi comic page to write and
// read, a scratch folder for the files of a run, and the processor time of
// the programs they start.

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "image/ImageTile.h"

namespace gesk {

inline constexpr int kWidth = 4961, kHeight = 7016;

// A comic page: white paper, six bordered panels holding a grey gradient, a
// dot screen, ring line art, flat colours, speed lines and sparse strokes.
inline uint32_t PagePixel(int x, int y) {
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

inline void FillPage(CImageTile32& page) {
  page.Resize(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) page.SetPixel(x, y, PagePixel(x, y));
  }
}

// A folder for the files of this run, removed when the program ends.
struct TScratch {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kv_bench_fileio_" + std::to_string(getpid()));
  TScratch() { std::filesystem::create_directories(folder); }
  ~TScratch() { std::filesystem::remove_all(folder); }
};

inline std::string Scratch(const std::string& name) {
  static const TScratch scratch;
  return (scratch.folder / name).string();
}

// Processor time of the finished child processes, which a busy machine
// blurs less than the wall clock.
inline double ChildCpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace gesk
