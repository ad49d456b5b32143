#pragma once

// Rows of tiled images walked tile by tile for the flat writers, and the
// packings of B, G, R, A pixels those writers store.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/FileSeek.h"
#include "base/Progress.h"
#include "image/BlendPixel.h"
#include "image/ImageTile.h"

namespace gesk {

// Bytes a 1-bit row of the given width takes.
inline int PackedRowBytes(int width) { return (width + 7) / 8; }

// The rows of a tiled image converted for a writer, one tile row (band) at a
// time and tile by tile inside it, so each tile is read from start to end.
// convert(units, at, count, row) converts the row's units at..at + count - 1
// (pixels of 32 and 8 bits, bytes of eight pixels, least significant bit
// first, of 1 bit) into the output row; units are zeros where a tile is
// missing. Output rows hold rowBytes bytes and start zeroed. A band comes
// out as one block, so a writer can hand the file whole bands. The image is
// not changed.
template <class TTiles, class Convert>
class CTileBandRows {
 public:
  using Depth = typename TTiles::Depth;
  using Unit = std::conditional_t<Depth::kIsColor, uint32_t, uint8_t>;
  static constexpr int kSide = TTiles::kTileSide;
  static constexpr int kTileUnits = TTiles::kTileRowBytes / int(sizeof(Unit));

  // bottomUp: each band holds its last row first.
  CTileBandRows(const TTiles& image, int rowBytes, bool bottomUp, Convert convert)
      : image_(image),
        rowBytes_(rowBytes),
        bottomUp_(bottomUp),
        convert_(convert),
        band_(size_t(kSide) * size_t(rowBytes), 0) {}

  int BandCount() const { return image_.TileRows(); }
  int Height() const { return image_.Height(); }
  int RowBytes() const { return rowBytes_; }
  bool BottomUp() const { return bottomUp_; }
  int RowsOf(int index) const { return std::min(kSide, image_.Height() - index * kSide); }
  // Band index, RowsOf(index) rows of rowBytes bytes.
  const uint8_t* Band(int index) {
    if (index != bandIndex_) ConvertBand(index);
    return band_.data();
  }
  // Output row y of a top-down reader.
  const uint8_t* Row(int y) { return Band(y / kSide) + size_t(y % kSide) * size_t(rowBytes_); }

 private:
  void ConvertBand(int index) {
    static constexpr Unit kZeros[kTileUnits] = {};
    const int units = Depth::kIsBits ? PackedRowBytes(image_.Width()) : image_.Width();
    const int rows = RowsOf(index);
    for (int c = 0, at = 0; at < units; ++c, at += kTileUnits) {
      const auto* tile = image_.TileSlot(c, index);
      const int n = std::min(kTileUnits, units - at);
      for (int r = 0; r < rows; ++r) {
        const Unit* source = tile ? reinterpret_cast<const Unit*>(Depth::Row(*tile, r)) : kZeros;
        const int slot = bottomUp_ ? rows - 1 - r : r;
        convert_(source, at, n, band_.data() + size_t(slot) * size_t(rowBytes_));
      }
    }
    bandIndex_ = index;
  }

  const TTiles& image_;
  const int rowBytes_;
  const bool bottomUp_;
  Convert convert_;
  std::vector<uint8_t> band_;
  int bandIndex_ = -1;
};

// Writes every band to the file as one block, the last band first when the
// rows run bottom-up, and reports each row to progress (its answer is not
// looked at).
template <class TBandRows>
void WriteBands(CFileSeek& file, TBandRows& rows, TProgressCallback progress) {
  const int count = rows.BandCount();
  for (int i = 0, done = 0; i < count; ++i) {
    const int band = rows.BottomUp() ? count - 1 - i : i;
    const int n = rows.RowsOf(band);
    file.Write(rows.Band(band), n * rows.RowBytes());
    for (const int end = done + n; done < end; ++done) {
      ReportProgressRatio(progress, done, rows.Height());
    }
  }
}

template <class TTiles, class Convert>
CTileBandRows<TTiles, Convert> MakeBandRows(const TTiles& image, int rowBytes, bool bottomUp,
                                            Convert convert) {
  return {image, rowBytes, bottomUp, convert};
}

// The pixel composited over opaque white (its alpha becomes 255).
constexpr uint32_t OverWhite(uint32_t pixel) {
  return BlendPixelOverOpaque(0xFFFFFFFFu, pixel, 255);
}

enum class TPackOrder { kBgr, kRgb, kRgba };
inline constexpr int BytesPerPixel(TPackOrder order) { return order == TPackOrder::kRgba ? 4 : 3; }
// Each pixel as it stands (alpha dropped for the 3-byte orders).
void PackPixels(const uint32_t* pixels, int count, TPackOrder order, uint8_t* out);
// Each pixel composited over opaque white first (3-byte orders).
void PackPixelsOverWhite(const uint32_t* pixels, int count, TPackOrder order, uint8_t* out);

}  // namespace gesk
