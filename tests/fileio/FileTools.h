#pragma once

// Helpers of the file-format tests: running the command-line tools that read
// our files (ImageMagick, libtiff's tiffdump, pngcheck), small tiled images,
// little-endian reads and deflated zeros.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/PngWrite.h"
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

// The same as 0xAARRGGBB pixels. With sixteen, the high bytes of the 16-bit
// samples ImageMagick reads, rather than its rounding of them to 8 bits.
inline std::vector<uint32_t> MagickDecoded(const std::string& path, bool sixteen = false) {
  const TToolRun run =
      RunTool("convert '" + path + "' -depth " + (sixteen ? "16" : "8") + " -endian LSB bgra:-");
  const size_t step = sixteen ? 2 : 1;
  std::vector<uint32_t> pixels(run.out.size() / (4 * step));
  for (size_t i = 0; i < pixels.size(); ++i) {
    for (size_t c = 0; c < 4; ++c) {
      const auto byte = uint8_t(run.out[(4 * i + c) * step + step - 1]);
      pixels[i] |= uint32_t(byte) << (8 * c);
    }
  }
  return pixels;
}

// The pixels of a plain or tiled 32-bit image, rows from the top.
template <class TImage>
std::vector<uint32_t> PixelsOf(const TImage& image) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) pixels.push_back(image.GetPixel(x, y));
  }
  return pixels;
}

// The files of a fuzz corpus folder (relative to tests/fileio) whose names
// begin with prefix ("magick-" for ImageMagick's, "hand-" for hand-made
// ones), in name order.
inline std::vector<std::string> CorpusFiles(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator("../fuzz/corpus/" + folder)) {
    if (e.path().filename().string().rfind(prefix, 0) == 0) files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// A file and the image we read from it, kept for the review sheet
// (scripts/interop/flat-readers-sheet) when KV_REVIEW_DIR names a folder.
inline void KeepReadForReview(const std::string& path, const CImage32& image) {
  const char* folder = std::getenv("KV_REVIEW_DIR");
  if (folder == nullptr) return;
  const std::filesystem::path kept = std::filesystem::path(folder) / NameOf(path);
  std::filesystem::copy_file(path, kept, std::filesystem::copy_options::overwrite_existing);
  WritePng32(kept.string() + ".ours.png", image, nullptr);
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

// zlib's stream of size zero bytes, made without holding them all.
inline std::vector<uint8_t> DeflatedZeros(size_t size) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
  const std::vector<uint8_t> zeros(1 << 16, 0);
  std::vector<uint8_t> out;
  uint8_t buffer[1 << 14];
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    const size_t piece = std::min(size, zeros.size());
    size -= piece;
    flush = size == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = const_cast<uint8_t*>(zeros.data());
    z.avail_in = uInt(piece);
    do {
      z.next_out = buffer;
      z.avail_out = sizeof(buffer);
      deflate(&z, flush);
      out.insert(out.end(), buffer, buffer + sizeof(buffer) - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

}  // namespace gesk
