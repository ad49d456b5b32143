#include "fileio/BmpRead.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/LittleEndian.h"
#include "fileio/FileBytes.h"
#include "fileio/ImportTarget.h"
#include "image/BitTable.h"
#include "image/Dib.h"
#include "image/PixelValue.h"
#include "image/Units.h"

namespace gesk {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kRle8 = 1, kRle4 = 2;
constexpr size_t kCompressionField = 16;  // in the bitmap header

// The bitmap after the file header, and where its rows start in it.
bool SplitFile(std::span<const uint8_t> file, std::span<const uint8_t>& bitmap, size_t& bitsAt) {
  if (file.size() < kFileHeaderBytes || file[0] != 'B' || file[1] != 'M') return false;
  const uint32_t rowsAt = LoadLE32(file.data() + 10);
  if (rowsAt <= kFileHeaderBytes) return false;
  bitmap = file.subspan(kFileHeaderBytes);
  bitsAt = rowsAt - kFileHeaderBytes;
  return true;
}

bool SidesFit(int width, int height) { return width <= kBmpMaxSide && height <= kBmpMaxSide; }

int DpiOf(const CDIB& dib) { return DpmToDpi(std::max(0, dib.XPixelsPerMetre())); }

// One of the readers that keep the depth: the bitmap must have `bits` bits
// per pixel and no compression; convert(dib, y, buffer) fills the target's
// row buffer with image row y.
template <class TTiles, class Convert>
bool ReadBmpTiles(TTiles* target, std::span<const uint8_t> file, int bits, int& dpi,
                  TProgressCallback progress, Convert convert) {
  std::span<const uint8_t> bitmap;
  size_t bitsAt = 0;
  if (target == nullptr || !SplitFile(file, bitmap, bitsAt)) return false;
  const CDIB dib(bitmap, bitsAt);
  if (!dib.IsValid() || dib.BitCount() != bits || !SidesFit(dib.Width(), dib.Height())) {
    return false;
  }
  const int width = dib.Width(), height = dib.Height();
  if (!target->Resize(width, height)) return false;
  dpi = DpiOf(dib);
  for (int y = 0; y < height; ++y) {
    convert(dib, y, target->RowBuffer());
    target->StoreRow(0, y, width);
    ReportProgressRatio(progress, y, height);
  }
  return true;
}

void ColourRow(const CDIB& dib, int y, uint8_t* buffer) {
  dib.RowTo32(y, reinterpret_cast<uint32_t*>(buffer));
}

// Expands the runs of an RLE8 or RLE4 bitmap into a plain one: the header
// (marked uncompressed) and table, then the rows, index 0 where the runs
// skip pixels. Runs past the end of a row or the image are cut off. The
// data must end with the end-of-bitmap code or after the last pixel;
// running out before is a short file.
class CRunExpander {
 public:
  bool Expand(std::span<const uint8_t> bitmap, const TDibLayout& layout) {
    rowBytes_ = layout.rowBytes;
    width_ = layout.width;
    height_ = layout.height;
    four_ = layout.compression == kRle4;
    size_ = layout.tableEnd + rowBytes_ * size_t(height_);
    block_.reset(new (std::nothrow) uint8_t[size_]);
    if (block_ == nullptr) return false;
    std::memcpy(block_.get(), bitmap.data(), layout.tableEnd);
    StoreLE32(block_.get() + kCompressionField, 0);
    rows_ = block_.get() + layout.tableEnd;
    std::memset(rows_, 0, rowBytes_ * size_t(height_));
    return Decode(bitmap.subspan(layout.bitsOffset));
  }
  std::span<const uint8_t> Block() const { return {block_.get(), size_}; }

 private:
  void Put(int index) {
    if (x_ < width_) {
      uint8_t* row = rows_ + rowBytes_ * size_t(y_);
      if (four_) {
        row[x_ / 2] |= uint8_t(x_ % 2 ? index : index << 4);
      } else {
        row[x_] = uint8_t(index);
      }
      ++x_;
    }
  }
  // Pixel i of a run or an absolute stretch starting at p.
  int Sample(const uint8_t* p, int i) const {
    if (!four_) return p[i];
    const uint8_t b = p[i / 2];
    return i % 2 ? b & 15 : b >> 4;
  }
  bool Complete() const { return y_ >= height_ || (y_ == height_ - 1 && x_ >= width_); }

  bool Decode(std::span<const uint8_t> data) {
    size_t at = 0;
    while (y_ < height_) {
      if (data.size() - at < 2) return Complete();
      const int count = data[at], code = data[at + 1];
      at += 2;
      if (count > 0) {
        // count pixels of the one value (RLE4: its two nibbles in turn)
        for (int i = 0; i < count; ++i) Put(four_ ? (i % 2 ? code & 15 : code >> 4) : code);
      } else if (code == 0) {
        x_ = 0;
        ++y_;
      } else if (code == 1) {
        return true;
      } else if (code == 2) {
        if (data.size() - at < 2) return false;
        x_ = std::min(x_ + data[at], width_);
        y_ += data[at + 1];
        at += 2;
      } else {
        const size_t bytes = four_ ? size_t(code + 1) / 2 : size_t(code);
        if (data.size() - at < bytes) return false;
        for (int i = 0; i < code; ++i) Put(Sample(data.data() + at, i));
        at += (bytes + 1) & ~size_t(1);  // padded to 16 bits
        at = std::min(at, data.size());
      }
    }
    return true;
  }

  std::unique_ptr<uint8_t[]> block_;
  size_t size_ = 0;
  uint8_t* rows_ = nullptr;
  size_t rowBytes_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool four_ = false;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace

bool ProbeBmpBytes(std::span<const uint8_t> file, int& bits, bool& compressed, bool& coloured) {
  coloured = false;
  std::span<const uint8_t> bitmap;
  size_t bitsAt = 0;
  TDibLayout layout;
  if (!SplitFile(file, bitmap, bitsAt) || !ParseDibHeader(bitmap, layout, bitsAt, true)) {
    return false;
  }
  bits = layout.bitCount;
  compressed = layout.compression != 0;
  if ((bits != 1 && bits != 8 && bits != 24) || compressed) return false;
  if (!SidesFit(layout.width, layout.height)) return false;
  if (bits == 8) {
    const CDIB dib(bitmap, bitsAt);
    for (int i = 0; i < dib.ColorCount(); ++i) {
      const uint32_t c = dib.ColorAt(i);
      if (BlueOf(c) != GreenOf(c) || GreenOf(c) != RedOf(c)) coloured = true;
    }
  }
  return true;
}

bool ProbeBmpFile(const std::string& path, int& bits, bool& compressed, bool& coloured) {
  return WithFileBytes(path, [&](std::span<const uint8_t> file) {
    return ProbeBmpBytes(file, bits, compressed, coloured);
  });
}

bool ReadBmp24Tile32(CImageTile32* target, std::span<const uint8_t> file, int& dpi,
                     TProgressCallback progress) {
  return ReadBmpTiles(target, file, 24, dpi, progress, ColourRow);
}

bool ReadBmp8Tile32(CImageTile32* target, std::span<const uint8_t> file, int& dpi,
                    TProgressCallback progress) {
  return ReadBmpTiles(target, file, 8, dpi, progress, ColourRow);
}

bool ReadBmp8Tile8(CImageTile8* target, std::span<const uint8_t> file, int& dpi,
                   TProgressCallback progress) {
  uint8_t density[256];
  return ReadBmpTiles(target, file, 8, dpi, progress,
                      [&density](const CDIB& dib, int y, uint8_t* buffer) {
                        if (y == 0) {
                          for (int i = 0; i < 256; ++i) {
                            density[i] = uint8_t(255 - AverageOfBGR(dib.ColorAt(i)));
                          }
                        }
                        const uint8_t* row = dib.Row(y);
                        for (int x = 0; x < dib.Width(); ++x) buffer[x] = density[row[x]];
                      });
}

bool ReadBmp1Tile1(CImageTile1* target, std::span<const uint8_t> file, int& dpi,
                   TProgressCallback progress) {
  return ReadBmpTiles(target, file, 1, dpi, progress, [](const CDIB& dib, int y, uint8_t* buffer) {
    // Set bits are the darker entry: bit 1 unless entry 0 is the darker.
    const uint8_t invert = LumaOfPixel(dib.ColorAt(0)) < LumaOfPixel(dib.ColorAt(1)) ? 0xFF : 0x00;
    const uint8_t* row = dib.Row(y);
    const int bytes = (dib.Width() + 7) / 8;
    for (int k = 0; k < bytes; ++k) {
      uint8_t b = row[k];
      ReverseBitOrder(b);
      buffer[k] = b ^ invert;
    }
    // Bits past the width stay clear.
    buffer[bytes - 1] &= uint8_t(0xFF >> ((8 - dib.Width() % 8) % 8));
  });
}

bool ReadBmp24Tile32(CImageTile32* target, const std::string& path, int& dpi,
                     TProgressCallback progress) {
  return WithFileBytes(path,
                       [&](auto file) { return ReadBmp24Tile32(target, file, dpi, progress); });
}

bool ReadBmp8Tile32(CImageTile32* target, const std::string& path, int& dpi,
                    TProgressCallback progress) {
  return WithFileBytes(path,
                       [&](auto file) { return ReadBmp8Tile32(target, file, dpi, progress); });
}

bool ReadBmp8Tile8(CImageTile8* target, const std::string& path, int& dpi,
                   TProgressCallback progress) {
  return WithFileBytes(path, [&](auto file) { return ReadBmp8Tile8(target, file, dpi, progress); });
}

bool ReadBmp1Tile1(CImageTile1* target, const std::string& path, int& dpi,
                   TProgressCallback progress) {
  return WithFileBytes(path, [&](auto file) { return ReadBmp1Tile1(target, file, dpi, progress); });
}

bool LoadBmpBytes(CImage32& target, std::span<const uint8_t> file) {
  std::span<const uint8_t> bitmap;
  size_t bitsAt = 0;
  TDibLayout layout;
  if (!SplitFile(file, bitmap, bitsAt) || !ParseDibHeader(bitmap, layout, bitsAt, true) ||
      !SidesFit(layout.width, layout.height)) {
    return false;
  }
  // A few bytes of runs can claim a whole page: the page and the runs'
  // expansion must fit the memory there is before either is made.
  const bool runLength = layout.compression == kRle8 || layout.compression == kRle4;
  const int64_t expanded =
      runLength ? int64_t(layout.tableEnd) + int64_t(layout.rowBytes) * int64_t(layout.height) : 0;
  if (!SizeImportTarget(target, layout.width, layout.height, expanded)) return false;
  CRunExpander runs;
  if (runLength) {
    if (!runs.Expand(bitmap, layout)) return false;
    bitmap = runs.Block();
    bitsAt = 0;
  }
  const CDIB dib(bitmap, bitsAt);
  if (!dib.IsValid()) return false;
  for (int y = 0; y < dib.Height(); ++y) {
    uint32_t* row = target.RowAddress(y);
    dib.RowTo32(y, row);
    for (int x = 0; x < dib.Width(); ++x) row[x] |= 0xFF000000u;
  }
  return true;
}

bool LoadBmpFile(CImage32& target, const std::string& path) {
  return WithFileBytes(path, [&](auto file) { return LoadBmpBytes(target, file); });
}

}  // namespace gesk
