/*
 * Brings a pattern file in as ink bits or 8-bit density where its format allows, and repeats small
 * patterns into a tiled image. LoadPatternImage picks a reader by extension and probed depth; the
 * path readers load the whole file and hand it to the byte readers, which let ReadLayout check the
 * headers before they touch a row. A step that fails returns false, which LoadPatternImage turns
 * into 32. PreparePatternTiles works separately, on an image already loaded, and shares Repeat
 * between the three pixel types.
 */
#include "fileio/PatternLoad.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/PathHelpers.h"
#include "base/TextHelpers.h"
#include "fileio/BmpRead.h"
#include "fileio/PsdRead.h"
#include "image/BitTable.h"
#include "image/PixelValue.h"
#include "image/Units.h"

namespace gesk {

namespace {

// The largest file the readers take in whole: a 32760-square 8-bit bitmap
// with its headers and palette.
constexpr uint64_t kMaxBmpFile = uint64_t(kBmpMaxSide) * (kBmpMaxSide + 3) + 2048;

// The size is checked before the buffer is made, and a short read counts as failure. An empty file
// gives true with no bytes; ReadLayout's length test then refuses it.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) return false;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f.get());
  if (size < 0 || uint64_t(size) > kMaxBmpFile || std::fseek(f.get(), 0, SEEK_SET) != 0)
    return false;
  bytes.resize(size_t(size));
  return std::fread(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

// Built byte by byte, lowest first, so neither the alignment of p nor the host's byte order
// matters. The caller must have checked that four bytes are there.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// What the two readers share: the headers checked, the palette in a zeroed
// table of 2^bits entries, where the rows start and how long they are.
struct TBmpLayout {
  int width = 0, height = 0, rowBytes = 0;
  size_t dataOffset = 0;
  uint32_t palette[256] = {};  // 0x00RRGGBB
};

bool ReadLayout(std::span<const uint8_t> file, int bits, int& dpi, TBmpLayout& out) {
  // Set before the first test, so a refused file still leaves a usable resolution.
  dpi = 96;
  if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') return false;
  const uint8_t* info = file.data() + 14;
  const uint32_t infoSize = U32(info);
  if (infoSize < 40 || infoSize > file.size() - 14) return false;
  // Read as signed: a top-down bitmap stores a negative height and so fails the range test below.
  const int32_t width = int32_t(U32(info + 4)), height = int32_t(U32(info + 8));
  if (U16(info + 14) != bits || U32(info + 16) != 0) return false;  // depth, compression
  if (width < 1 || width > kBmpMaxSide || height < 1 || height > kBmpMaxSide) return false;
  const int32_t ppm = int32_t(U32(info + 24));
  if (ppm > 0) dpi = DpmToDpi(ppm);
  const uint32_t tableSize = 1u << bits;
  uint32_t count = U32(info + 32);
  // A count of 0 stands for the full table. Larger counts are cut to 2^bits, which keeps the loop
  // inside the 256 entries of palette.
  if (count == 0) count = tableSize;
  if (count > tableSize) count = tableSize;
  const size_t paletteAt = 14 + size_t(infoSize);
  if (paletteAt + size_t(count) * 4 > file.size()) return false;
  for (uint32_t i = 0; i < count; ++i)
    out.palette[i] = U32(file.data() + paletteAt + 4 * i) & 0xFFFFFF;
  out.width = width;
  out.height = height;
  const int64_t rowBits = int64_t(width) * bits;
  // Rows are padded to whole groups of 4 bytes: 33 pixels of 1 bit give (33 + 31) / 32 * 4 = 8
  // bytes, 5 pixels of 8 bits also 8.
  out.rowBytes = int((rowBits + 31) / 32 * 4);
  out.dataOffset = U32(file.data() + 10);
  // The offset is tested first, since the subtraction after it would wrap for an offset beyond the
  // end.
  if (out.dataOffset > file.size() ||
      uint64_t(out.rowBytes) * uint64_t(height) > file.size() - out.dataOffset)
    return false;  // short: the colour reader decides
  return true;
}

int LumaOfEntry(uint32_t rgb) { return LumaOfPixel(rgb); }

}  // namespace

bool ReadBmpBitsBytes(CImage1& image, std::span<const uint8_t> file, int& dpi,
                      TProgressCallback progress) {
  TBmpLayout b;
  if (!ReadLayout(file, 1, dpi, b)) return false;
  if (!image.Resize(b.width, b.height)) return false;
  // With black first and white second, a stored 0 is the dark pixel, so the bits are flipped to
  // make it ink. Two equally bright entries leave them as stored.
  const uint8_t invert = LumaOfEntry(b.palette[0]) < LumaOfEntry(b.palette[1]) ? 0xFF : 0;
  const int fullBytes = b.width / 8, tail = b.width % 8;
  for (int j = 0; j < b.height; ++j) {
    const uint8_t* row = file.data() + b.dataOffset + size_t(j) * size_t(b.rowBytes);
    const int y = b.height - 1 - j;
    for (int i = 0; i < fullBytes; ++i) {
      uint8_t v = row[i];
      // The file keeps the leftmost pixel in the top bit and the image takes the byte reversed:
      // 0x80 is stored as 0x01 before any inversion.
      ReverseBitOrder(v);
      int bit = 0;
      *image.BitAddress(i * 8, y, bit) = uint8_t(v ^ invert);
    }
    // The last width % 8 pixels go in singly, so the row's padding bits never reach the image. At
    // width 19 these are x = 16 to 18, from bits 7 to 5 of the third byte.
    for (int k = 0; k < tail; ++k) {
      const int set = (row[fullBytes] >> (7 - k) & 1) ^ (invert & 1);
      image.SetBitUnchecked(fullBytes * 8 + k, y, set);
    }
    ReportProgressRatio(progress, j, b.height);
  }
  return true;
}

bool ReadBmpDensityBytes(CImage8& image, std::span<const uint8_t> file, int& dpi,
                         TProgressCallback progress) {
  TBmpLayout b;
  if (!ReadLayout(file, 8, dpi, b)) return false;
  if (!image.Resize(b.width, b.height)) return false;
  uint8_t density[256];
  // Worked out once per entry, not per pixel. Entries the file lacks are still 0, black, and give
  // density 255, so every index has a value.
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = b.palette[i];
    density[i] = uint8_t(255 - AverageOfBGR(c));
  }
  for (int j = 0; j < b.height; ++j) {
    const uint8_t* row = file.data() + b.dataOffset + size_t(j) * size_t(b.rowBytes);
    uint8_t* to = image.RowAddress(b.height - 1 - j);
    for (int x = 0; x < b.width; ++x) to[x] = density[row[x]];
    ReportProgressRatio(progress, j, b.height);
  }
  return true;
}

bool ReadBmpBits(CImage1& image, const std::string& path, int& dpi, TProgressCallback progress) {
  dpi = 96;
  std::vector<uint8_t> bytes;
  return ReadFile(path, bytes) && ReadBmpBitsBytes(image, bytes, dpi, progress);
}

bool ReadBmpDensity(CImage8& image, const std::string& path, int& dpi, TProgressCallback progress) {
  dpi = 96;
  std::vector<uint8_t> bytes;
  return ReadFile(path, bytes) && ReadBmpDensityBytes(image, bytes, dpi, progress);
}

int LoadPatternImage(const std::string& path, CImage1& image1, CImage8& image8) {
  std::string e = GetFileExtension(path);
  ToLowerInPlace(e);
  int dpi = 0;
  if (e == ".bmp") {
    int bits = 0;
    bool compressed = false, coloured = false;
    // A failed probe or read falls through to the final 32. The images may have been resized by
    // then, so their content counts only when 1 or 8 is returned.
    if (ProbeBmpFile(path, bits, compressed, coloured)) {
      if (bits == 1 && ReadBmpBits(image1, path, dpi, nullptr)) return 1;
      if (bits == 8 && !coloured && ReadBmpDensity(image8, path, dpi, nullptr)) return 8;
    }
  } else if (e == ".psd") {
    int32_t kind = 32;
    if (ProbePsdDepth(path, kind)) {
      if (kind == 1 && ReadPsdMono(path, nullptr, &image1)) return 1;
      if (kind == 8 && ReadPsdMono(path, &image8, nullptr)) return 8;
    }
  }
  return 32;
}

// The order of the tests matters: 20 x 20 gives 16, 20 x 50 gives 8, and 20 x 200 gives 4 because
// one long side rules out the larger counts.
int PatternRepeatCount(int w, int h) {
  if (w >= 128 && h >= 128) return 1;
  if (w < 32 && h < 32) return 16;
  if (w < 64 && h < 64) return 8;
  return 4;
}

namespace {

template <class TImage, class TTiles, class TGet>
bool Repeat(const TImage& image, TTiles& tiles, TGet get) {
  const TSize s = image.Extent();
  if (s.width <= 0 || s.height <= 0) return false;
  const int n = PatternRepeatCount(s.width, s.height);
  if (!tiles.Resize(s.width * n, s.height * n)) return false;
  for (int y = 0; y < s.height * n; ++y)
    for (int x = 0; x < s.width * n; ++x) {
      // The remainder wraps the position back into the pattern: a 20 x 20 pattern fills 320 x 320,
      // and (45, 3) takes its value from (5, 3).
      const auto v = get(x % s.width, y % s.height);
      if (v) tiles.SetPixel(x, y, v);
    }
  return true;
}

}  // namespace

bool PreparePatternTiles(const CImage32& image, CImageTile32& tiles) {
  return Repeat(image, tiles, [&](int x, int y) { return image.GetPixel(x, y); });
}
bool PreparePatternTiles(const CImage8& image, CImageTile8& tiles) {
  return Repeat(image, tiles, [&](int x, int y) { return image.GetPixel(x, y); });
}
bool PreparePatternTiles(const CImage1& image, CImageTile1& tiles) {
  return Repeat(image, tiles, [&](int x, int y) { return uint8_t(image.GetBit(x, y)); });
}

}  // namespace gesk
