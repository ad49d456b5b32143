#pragma once

// Running maxima and minima of a mask over a window of 2n + 1 pixels, along
// rows and down tile columns, 0 beyond the image: the square widening and
// narrowing of selection masks share them.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/ImageTile.h"

namespace gesk {

struct TPickMax {
  static uint8_t Of(uint8_t a, uint8_t b) { return std::max(a, b); }
};
struct TPickMin {
  static uint8_t Of(uint8_t a, uint8_t b) { return std::min(a, b); }
};

// out[i] = the largest (TPickMax) or smallest (TPickMin) of in[i - n ..
// i + n], 0 beyond the ends (running extremes over blocks of 2n + 1, so
// each value costs the same for any n).
template <class TPick>
class CWindowExtreme {
 public:
  void Run(const uint8_t* in, int length, int n, uint8_t* out) {
    const int k = 2 * n + 1, total = length + 2 * n;
    pad_.assign(size_t(total), 0);
    std::memcpy(pad_.data() + n, in, size_t(length));
    prefix_.resize(size_t(total));
    suffix_.resize(size_t(total));
    for (int start = 0; start < total; start += k) {
      const int end = std::min(start + k, total);
      prefix_[start] = pad_[start];
      for (int i = start + 1; i < end; ++i) prefix_[i] = TPick::Of(prefix_[i - 1], pad_[i]);
      suffix_[end - 1] = pad_[end - 1];
      for (int i = end - 2; i >= start; --i) suffix_[i] = TPick::Of(suffix_[i + 1], pad_[i]);
    }
    for (int i = 0; i < length; ++i) out[i] = TPick::Of(suffix_[i], prefix_[i + 2 * n]);
  }

 private:
  std::vector<uint8_t> pad_, prefix_, suffix_;
};

// The column pass of the widening for one tile column: every pixel takes
// the extreme value of the n pixels above and below it (0 beyond the
// image), as CWindowExtreme, but on whole tile rows.
template <class TPick>
class CStripExtreme {
 public:
  void Run(const CImageTile8& source, int col, int n, CImageTile8& target) {
    const int h = source.Height(), k = 2 * n + 1, total = h + 2 * n;
    zeros_.assign(kRow, 0);
    const auto padded = [&](int i) -> const uint8_t* {
      const int y = i - n;
      if (y < 0 || y >= h) return zeros_.data();
      const CImage8* tile = source.GetTile(col, y >> 7);
      return tile ? tile->RowAddress(y & 127) : zeros_.data();
    };
    prefix_.resize(size_t(total) * kRow);
    suffix_.resize(size_t(total) * kRow);
    for (int start = 0; start < total; start += k) {
      const int end = std::min(start + k, total);
      for (int i = start; i < end; ++i) {
        uint8_t* d = &prefix_[size_t(i) * kRow];
        const uint8_t* p = padded(i);
        if (i == start) {
          std::memcpy(d, p, kRow);
        } else {
          const uint8_t* before = d - kRow;
          for (int j = 0; j < kRow; ++j) d[j] = TPick::Of(before[j], p[j]);
        }
      }
      for (int i = end - 1; i >= start; --i) {
        uint8_t* d = &suffix_[size_t(i) * kRow];
        const uint8_t* p = padded(i);
        if (i == end - 1) {
          std::memcpy(d, p, kRow);
        } else {
          const uint8_t* after = d + kRow;
          for (int j = 0; j < kRow; ++j) d[j] = TPick::Of(after[j], p[j]);
        }
      }
    }
    uint8_t block[kRow * kRow];
    for (int tr = 0; tr < target.TileRows(); ++tr) {
      const int y0 = tr * kRow, rows = std::min(kRow, h - y0);
      uint8_t any = 0;
      for (int r = 0; r < rows; ++r) {
        const uint8_t* a = &suffix_[size_t(y0 + r) * kRow];
        const uint8_t* b = &prefix_[size_t(y0 + r + 2 * n) * kRow];
        uint8_t* d = block + r * kRow;
        for (int j = 0; j < kRow; ++j) {
          d[j] = TPick::Of(a[j], b[j]);
          any |= d[j];
        }
      }
      if (!any) continue;
      CImage8* tile = target.GetOrCreateTile(col, tr);
      if (!tile) continue;
      for (int r = 0; r < rows; ++r) std::memcpy(tile->RowAddress(r), block + r * kRow, kRow);
    }
  }

 private:
  static constexpr int kRow = 128;
  std::vector<uint8_t> zeros_, prefix_, suffix_;
};

inline bool TileRowHasTiles(const CImageTile8& image, int row) {
  for (int c = 0; c < image.TileCols(); ++c)
    if (image.TileSlot(c, row)) return true;
  return false;
}

inline bool TileColumnHasTiles(const CImageTile8& image, int col) {
  for (int r = 0; r < image.TileRows(); ++r)
    if (image.TileSlot(col, r)) return true;
  return false;
}

}  // namespace gesk
