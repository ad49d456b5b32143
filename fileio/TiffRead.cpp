#include "fileio/TiffRead.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "base/LittleEndian.h"
#include "fileio/FileBytes.h"
#include "image/BitTable.h"

namespace gesk {

namespace {

constexpr uint32_t kHeaderBytes = 8;
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;

enum : uint16_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kFillOrder = 266,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kXResolution = 282,
  kYResolution = 283,
  kPlanarConfiguration = 284,
};

// The pixels of a file in the subset: rows of rowBytes, rowsPerStrip of
// them in each strip (the last strip may hold fewer), each strip where its
// offset says.
struct TTiffStrip {
  int depth = 0;  // 1, 8 or 24
  int width = 0;
  int height = 0;
  bool invert = false;  // BlackIsZero grey
  std::vector<size_t> offsets;
  int rowsPerStrip = 0;
  size_t rowBytes = 0;
  bool hasDpi = false;
  int dpi = 0;

  const uint8_t* Row(std::span<const uint8_t> file, int y) const {
    return file.data() + offsets[size_t(y / rowsPerStrip)] + size_t(y % rowsPerStrip) * rowBytes;
  }
};

uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Values that the directory visits afterwards, in the order of its entries.
enum class TVisit { kBitsList, kResolution, kStrip };

struct TPending {
  TVisit kind;
  uint32_t offset;
};

bool Inside(std::span<const uint8_t> file, uint64_t offset, uint64_t bytes) {
  return offset <= file.size() && bytes <= file.size() - offset;
}

// The StripOffsets entry: its type and count, and its value field, which
// holds the values themselves when they fit in its four bytes.
struct TStripEntry {
  uint16_t type = 0;
  uint32_t count = 0;
  uint8_t field[4] = {};
};

// The offsets of the first `strips` strips; false when the entry cannot
// hold them or they lie past the file's end.
bool ReadStripOffsets(std::span<const uint8_t> file, const TStripEntry& entry, size_t strips,
                      std::vector<size_t>& offsets) {
  if (entry.type != kShort && entry.type != kLong) return false;
  if (entry.count < strips) return false;
  const size_t size = entry.type == kShort ? 2 : 4;
  const uint8_t* values = entry.field;
  if (uint64_t(entry.count) * size > 4) {
    const uint32_t at = LoadLE32(entry.field);
    if (!Inside(file, at, uint64_t(entry.count) * size)) return false;
    values = file.data() + at;
  }
  offsets.resize(strips);
  for (size_t i = 0; i < strips; ++i)
    offsets[i] = entry.type == kShort ? Load16(values + 2 * i) : LoadLE32(values + 4 * i);
  return true;
}

bool ParseTiff(std::span<const uint8_t> file, TTiffStrip& strip) {
  const uint8_t* f = file.data();
  if (file.size() < kHeaderBytes || f[0] != 'I' || f[1] != 'I' || Load16(f + 2) != 42) return false;
  // The directory lies where the header says: right after it in our own
  // files, after the pixels in most others'.
  const uint32_t directory = LoadLE32(f + 4);
  if (directory < kHeaderBytes || !Inside(file, directory, 2)) return false;
  const size_t count = Load16(f + directory);
  if (!Inside(file, uint64_t(directory) + 2, uint64_t(count) * 12)) return false;

  // Without RowsPerStrip, one strip holds every row.
  uint64_t width = 0, height = 0, rowsPerStrip = UINT32_MAX;
  uint32_t compression = 1, photometric = 0, samples = 0, bits = 0, fillOrder = 1, planar = 1;
  bool hasPhotometric = false, hasStrip = false;
  TStripEntry stripEntry;
  std::vector<TPending> pending;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = f + directory + 2 + 12 * i;
    const uint16_t tag = Load16(e), type = Load16(e + 2);
    const uint32_t n = LoadLE32(e + 4), value = LoadLE32(e + 8);
    // A SHORT lies in the first two bytes of the value field.
    const uint32_t scalar = type == kShort ? value & 0xFFFF : value;
    switch (tag) {
      case kImageWidth:
        width = scalar;
        break;
      case kImageLength:
        height = scalar;
        break;
      case kBitsPerSample:
        if (n == 3) {
          pending.push_back({TVisit::kBitsList, value});
        } else {
          bits = value & 0xFFFF;
        }
        break;
      case kCompression:
        compression = value & 0xFFFF;
        break;
      case kPhotometric:
        photometric = value & 0xFFFF;
        hasPhotometric = true;
        break;
      case kFillOrder:
        fillOrder = value & 0xFFFF;
        break;
      case kStripOffsets:
        if (hasStrip) return false;
        hasStrip = true;
        stripEntry.type = type;
        stripEntry.count = n;
        std::copy(e + 8, e + 12, stripEntry.field);
        pending.push_back({TVisit::kStrip, 0});
        break;
      case kSamplesPerPixel:
        samples = value & 0xFFFF;
        break;
      case kRowsPerStrip:
        rowsPerStrip = scalar;
        break;
      case kXResolution:
      case kYResolution:
        pending.push_back({TVisit::kResolution, value});
        break;
      case kPlanarConfiguration:
        planar = value & 0xFFFF;
        break;
      default:
        break;
    }
  }
  if (compression != 1 || !hasStrip) return false;

  int depth = samples == 1 && bits == 1 ? 1 : samples == 1 && bits == 8 ? 8 : 0;
  for (const TPending& p : pending) {
    switch (p.kind) {
      case TVisit::kBitsList:
        if (!Inside(file, p.offset, 6)) return false;
        if (Load16(f + p.offset) == 8 && Load16(f + p.offset + 2) == 8 &&
            Load16(f + p.offset + 4) == 8) {
          depth = 24;
        }
        break;
      case TVisit::kResolution: {
        if (!Inside(file, p.offset, 8)) return false;
        const uint32_t numerator = LoadLE32(f + p.offset), denominator = LoadLE32(f + p.offset + 4);
        if (denominator != 0) {
          strip.dpi = int(std::min<uint32_t>(numerator / denominator, INT_MAX));
          strip.hasDpi = true;
        }
        break;
      }
      case TVisit::kStrip:
        // The depth known when the strip is met decodes it.
        if (depth != 1 && depth != 8 && depth != 24) return false;
        strip.depth = depth;
        break;
    }
  }

  if (width < 1 || height < 1 || width > kTiffMaxSide || height > kTiffMaxSide) return false;
  if (fillOrder != 1 || planar != 1) return false;
  if (strip.depth == 24) {
    if ((hasPhotometric && photometric != 2) || (samples != 0 && samples != 3)) return false;
  } else if (photometric > 1) {
    return false;  // palettes, masks and the colour models are not grey
  }
  strip.width = int(width);
  strip.height = int(height);
  strip.invert = strip.depth != 24 && photometric == 1;
  strip.rowBytes = strip.depth == 1 ? (size_t(width) + 7) / 8 : size_t(width) * (strip.depth / 8);
  // One strip holds every row, whatever RowsPerStrip says; several divide
  // them as it says.
  strip.rowsPerStrip =
      stripEntry.count == 1 || rowsPerStrip >= height ? int(height) : int(rowsPerStrip);
  if (strip.rowsPerStrip < 1) return false;
  const size_t strips =
      (size_t(height) + size_t(strip.rowsPerStrip) - 1) / size_t(strip.rowsPerStrip);
  if (!ReadStripOffsets(file, stripEntry, strips, strip.offsets)) return false;
  for (size_t i = 0; i < strips; ++i) {
    const uint64_t rows =
        std::min<uint64_t>(uint64_t(strip.rowsPerStrip), height - i * strip.rowsPerStrip);
    // Pixels never lie in the header.
    if (strip.offsets[i] < kHeaderBytes || !Inside(file, strip.offsets[i], strip.rowBytes * rows))
      return false;
  }
  return true;
}

// One strip row into a row of the target's own layout.
void ConvertRow(const TTiffStrip& strip, const uint8_t* src, uint8_t* dst) {
  const uint8_t invert = strip.invert ? 0xFF : 0x00;
  switch (strip.depth) {
    case 1: {
      const size_t bytes = strip.rowBytes;
      for (size_t k = 0; k < bytes; ++k) {
        uint8_t b = src[k] ^ invert;
        ReverseBitOrder(b);
        dst[k] = b;
      }
      // Bits past the width stay clear.
      dst[bytes - 1] &= uint8_t(0xFF >> ((8 - strip.width % 8) % 8));
      break;
    }
    case 8:
      for (int x = 0; x < strip.width; ++x) dst[x] = src[x] ^ invert;
      break;
    default: {
      auto* out = reinterpret_cast<uint32_t*>(dst);
      for (int x = 0; x < strip.width; ++x, src += 3) {
        out[x] = 0xFF000000u | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
      }
    }
  }
}

// The image's rows, converted through rowOf(y) (the destination) and then
// handed to done(y).
template <class RowOf, class Done>
void ConvertStrip(const TTiffStrip& strip, std::span<const uint8_t> file,
                  TProgressCallback progress, RowOf rowOf, Done done) {
  for (int y = 0; y < strip.height; ++y) {
    ConvertRow(strip, strip.Row(file, y), rowOf(y));
    done(y);
    ReportProgressRatio(progress, y, strip.height);
  }
}

template <class TTiles>
bool StripIntoTiles(TTiles* tiles, const TTiffStrip& strip, std::span<const uint8_t> file,
                    TProgressCallback progress) {
  if (tiles == nullptr || !tiles->Resize(strip.width, strip.height)) return false;
  ConvertStrip(
      strip, file, progress, [&](int) { return tiles->RowBuffer(); },
      [&](int y) { tiles->StoreRow(0, y, strip.width); });
  return true;
}

template <class TImage>
bool StripIntoImage(TImage* image, const TTiffStrip& strip, std::span<const uint8_t> file,
                    TProgressCallback progress) {
  if (image == nullptr || !image->Resize(strip.width, strip.height)) return false;
  ConvertStrip(
      strip, file, progress,
      [&](int y) { return reinterpret_cast<uint8_t*>(image->RowAddress(y)); }, [](int) {});
  return true;
}

// The strip of a file in the subset, into the target of its depth through
// into(target, strip); depth and dpi are set only when it was read.
template <class T32, class T8, class T1, class Into>
bool ReadStrip(T32* target32, T8* target8, T1* target1, int& dpi, int& depth,
               std::span<const uint8_t> file, Into into) {
  TTiffStrip strip;
  if (!ParseTiff(file, strip)) return false;
  const bool read = strip.depth == 24  ? into(target32, strip)
                    : strip.depth == 8 ? into(target8, strip)
                                       : into(target1, strip);
  if (!read) return false;
  depth = strip.depth;
  if (strip.hasDpi) dpi = strip.dpi;
  return true;
}

}  // namespace

bool ReadTiffTiles(CImageTile32* image32, CImageTile8* image8, CImageTile1* image1, int& dpi,
                   int& depth, std::span<const uint8_t> file, TProgressCallback progress) {
  return ReadStrip(
      image32, image8, image1, dpi, depth, file,
      [&](auto* tiles, const TTiffStrip& s) { return StripIntoTiles(tiles, s, file, progress); });
}

bool ReadTiffTiles(CImageTile32* image32, CImageTile8* image8, CImageTile1* image1, int& dpi,
                   int& depth, const std::string& path, TProgressCallback progress) {
  return WithFileBytes(path, [&](std::span<const uint8_t> file) {
    return ReadTiffTiles(image32, image8, image1, dpi, depth, file, progress);
  });
}

bool ReadTiffImage(CImage32* image32, CImage8* image8, CImage1* image1, int& dpi, int& kind,
                   std::span<const uint8_t> file, TProgressCallback progress) {
  return ReadStrip(image32, image8, image1, dpi, kind, file, [&](auto* image, const TTiffStrip& s) {
    return StripIntoImage(image, s, file, progress);
  });
}

bool ReadTiffImage(CImage32* image32, CImage8* image8, CImage1* image1, int& dpi, int& kind,
                   const std::string& path, TProgressCallback progress) {
  return WithFileBytes(path, [&](std::span<const uint8_t> file) {
    return ReadTiffImage(image32, image8, image1, dpi, kind, file, progress);
  });
}

}  // namespace gesk
