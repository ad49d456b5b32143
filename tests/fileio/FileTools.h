#pragma once

// Helpers of the file-format tests: running the command-line tools that read
// our files (ImageMagick, libtiff's tiffdump, pngcheck), small tiled images
// and little-endian reads.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/ImageTile.h"

namespace gesk {

struct TToolRun {
  int status = -1;
  std::string out;  // standard output
};

inline TToolRun RunTool(const std::string& command) {
  TToolRun run;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.out.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

// The tools come with scripts/deps.
inline bool HaveTool(const std::string& name) { return RunTool("command -v " + name).status == 0; }
#define ASSERT_TOOL(name) ASSERT_TRUE(HaveTool(name)) << name << " is missing: run scripts/deps"

// How ImageMagick decodes a file: B, G, R, A bytes, rows from the top.
inline std::vector<uint8_t> MagickBgra(const std::string& path) {
  const TToolRun run = RunTool("convert '" + path + "' -depth 8 bgra:-");
  return {run.out.begin(), run.out.end()};
}

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// Tiled images whose pixel (x, y) is f(x, y).
template <class TTiles, class F>
void FillTiles(TTiles& tiles, int width, int height, F f) {
  tiles.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) tiles.SetPixel(x, y, f(x, y));
  }
}

}  // namespace gesk
