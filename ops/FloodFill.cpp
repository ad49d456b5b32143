#include "ops/FloodFill.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "document/MangaEngine.h"
#include "ops/MaskWindow.h"

namespace gesk {

namespace {

// The reference images of the seed fills, read a row at a time: Row(y)
// gives a reader whose Get(x) is 0 outside the image; Has() says whether
// the row could be had at all.
template <class TTile>
class CTileRowReader {
 public:
  using Depth = typename TTile::Depth;
  using Pixel = typename TTile::Pixel;
  CTileRowReader(const TTile& image, int y)
      : image_(image), y_(y), inside_(y >= 0 && y < image.Height()) {}
  bool Has() const { return inside_; }
  Pixel Get(int x) {
    if (!inside_ || static_cast<unsigned>(x) >= static_cast<unsigned>(image_.Width())) return 0;
    const int col = x >> 7;
    if (col != col_) {
      col_ = col;
      tile_ = image_.TileSlot(col, y_ >> 7);
    }
    return tile_ ? Depth::Get(*tile_, x & 127, y_ & 127) : Pixel(0);
  }

 private:
  const TTile& image_;
  int y_;
  bool inside_;
  int col_ = -1;
  const typename TTile::Image* tile_ = nullptr;
};

template <class TTile>
struct TTileReference {
  const TTile& image;
  int Width() const { return image.Width(); }
  int Height() const { return image.Height(); }
  CTileRowReader<TTile> Row(int y) const { return CTileRowReader<TTile>(image, y); }
};

class CMergedRowReader {
 public:
  CMergedRowReader(const uint32_t* row, int width) : row_(row), width_(width) {}
  bool Has() const { return row_ != nullptr; }
  uint32_t Get(int x) const {
    return row_ && static_cast<unsigned>(x) < static_cast<unsigned>(width_) ? row_[x] : 0;
  }

 private:
  const uint32_t* row_;
  int width_;
};

struct TMergedReference {
  CMangaEngine& document;
  bool tint;
  int Width() const { return document.GetWidth(); }
  int Height() const { return document.GetHeight(); }
  CMergedRowReader Row(int y) const {
    return CMergedRowReader(document.GetMergedRow(y, tint), document.GetWidth());
  }
};

// Writes value over columns x0..x1 of row y, tile by tile.
void FillMaskSpan(CImageTile8& mask, int x0, int x1, int y, uint8_t value) {
  const int row = y / 128, ty = y % 128;
  for (int x = x0; x <= x1;) {
    const int col = x / 128;
    const int end = std::min(x1, col * 128 + 127);
    CImage8* tile = mask.GetOrCreateTile(col, row);
    if (tile) std::memset(tile->PixelAddress(x % 128, ty), value, size_t(end - x + 1));
    x = end + 1;
  }
}

// The points a seed fill still has to look at: one bit a pixel, in rows
// made only for the rows that receive a point, and a stack of the rows that
// hold any. However the region winds this stays within an eighth of the
// mask's bytes and a few words a row, where a list of the points reached
// grows to several times the mask. A point reached again is held once, and
// points are taken in any order: the region a fill marks does not depend on
// the order its points are looked at.
class CSeedPoints {
 public:
  CSeedPoints(int width, int height)
      : words_((width + 63) / 64), rows_(size_t(height)), queued_(size_t(height), 0) {}

  void Add(int x, int y) {
    TRow& row = rows_[size_t(y)];
    if (!row.bits) row.bits.reset(new uint64_t[size_t(words_)]());
    const int word = x >> 6;
    row.bits[size_t(word)] |= uint64_t{1} << (x & 63);
    row.first = std::min(row.first, word);
    row.last = std::max(row.last, word);
    if (!queued_[size_t(y)]) {
      queued_[size_t(y)] = 1;
      stack_.push_back(y);
    }
  }

  // A row that holds points; false when none is left.
  bool NextRow(int& y) {
    if (stack_.empty()) return false;
    y = stack_.back();
    stack_.pop_back();
    queued_[size_t(y)] = 0;
    return true;
  }

  // Hands the points of row y to take(x), from the left, and removes them.
  // take may add points to other rows.
  template <class Take>
  void TakeRow(int y, Take take) {
    TRow& row = rows_[size_t(y)];
    const int first = row.first, last = row.last;
    row.first = INT32_MAX;
    row.last = -1;
    for (int word = first; word <= last; ++word)
      for (uint64_t bits = std::exchange(row.bits[size_t(word)], 0); bits != 0; bits &= bits - 1)
        take(word * 64 + std::countr_zero(bits));
  }

 private:
  struct TRow {
    std::unique_ptr<uint64_t[]> bits;
    int first = INT32_MAX, last = -1;  // the words that may hold points
  };
  int words_;
  std::vector<TRow> rows_;
  std::vector<uint8_t> queued_;
  std::vector<int> stack_;
};

// Scanline fill: the run of seed pixels through a point is marked whole, and
// the points it reaches in the rows above and below are the right end of
// every seed run there that ends over it and the pixels over its two ends.
template <class TRef>
bool SeedFillWith(const TRef& ref, CImageTile8& mask, int32_t x, int32_t y, uint8_t value,
                  const NRECT* clip) {
  const int w = ref.Width(), h = ref.Height();
  if (value == 0 || x < 0 || y < 0 || x >= w || y >= h) return false;
  auto seedRow = ref.Row(y);
  if (!seedRow.Has()) return false;
  const auto seed = seedRow.Get(x);
  int left = 0, right = w, top = 0, bottom = h;
  if (clip) {
    left = std::max(0, clip->x);
    right = std::min(w, clip->x + clip->width);
    top = std::max(0, clip->y);
    bottom = std::min(h, clip->y + clip->height);
  }
  if (y < top || y >= bottom || x < left || x >= right) return true;
  // A point outside the clip or marked already is never added: a marked
  // pixel stays marked, so it would be passed over when taken.
  CSeedPoints points(w, h);
  if (mask.GetPixel(x, y) == 0) points.Add(x, y);
  for (int py = 0; points.NextRow(py);) {
    auto row = ref.Row(py);
    auto above = ref.Row(py - 1);
    auto below = ref.Row(py + 1);
    const bool up = above.Has() && py - 1 >= top, down = below.Has() && py + 1 < bottom;
    int done = -1;  // the points up to here lie in a run marked from this row
    points.TakeRow(py, [&](int px) {
      if (px <= done || mask.GetPixel(px, py) != 0 || row.Get(px) != seed) return;
      int lo = px, hi = px;
      while (lo - 1 >= left && row.Get(lo - 1) == seed) --lo;
      while (hi + 1 < right && row.Get(hi + 1) == seed) ++hi;
      FillMaskSpan(mask, lo, hi, py, value);
      done = hi;
      const auto reach = [&](auto& next, int ny) {
        const auto add = [&](int cx) {
          if (mask.GetPixel(cx, ny) == 0) points.Add(cx, ny);
        };
        bool here = next.Get(lo) == seed;
        if (here) add(lo);
        for (int cx = lo; cx <= hi; ++cx) {
          const bool after = next.Get(cx + 1) == seed;
          if (here && !after) add(cx);
          here = after;
        }
        if (next.Get(hi) == seed) add(hi);
      };
      if (up) reach(above, py - 1);
      if (down) reach(below, py + 1);
    });
  }
  return true;
}

// Ramp opacity of pixel i of a run of n (kinds: 0 rising, 1 rise and fall,
// 2 falling, 3 fall and rise).
int RampOpacity(int kind, int i, int n) {
  const int c = n + 2, half = n / 2;
  switch (kind) {
    case 0:
      return (i + 1) * 255 / c;
    case 1:
      return i < half ? ((i + 1) * 255 / c) * 2 : 255 - ((i - half + 1) * 255 / c) * 2;
    case 2:
      return 255 - (i + 1) * 255 / c;
    default:
      return i < half ? 255 - ((i + 1) * 255 / c) * 2 : ((i - half + 1) * 255 / c) * 2;
  }
}

// One pass of the edge smoothing over lines [lineBegin, lineEnd), each
// walked over [walkBegin, walkEnd); get(u, v) reads the mask at walk
// position u of line v, put(u, v, opacity) draws a ramp pixel. A run that
// rises and falls again has no step at either end (a straight edge, or a
// one-pixel plateau) and is passed over without a ramp.
template <class TGet, class TPut>
void SmoothPass(int lineBegin, int lineEnd, int walkBegin, int walkEnd, TGet get, TPut put) {
  for (int v = lineBegin; v < lineEnd; ++v) {
    int u = walkBegin;
    while (u < walkEnd) {
      if (get(u, v) != 0) {
        ++u;
        continue;
      }
      bool matched = false;
      for (int pattern = 0; pattern < 4; ++pattern) {
        const int nv = pattern < 2 ? v + 1 : v - 1;
        const bool rising = pattern % 2 == 0;
        if (get(u, nv) != 255 || get(u - 1, nv) != (rising ? 0 : 255)) continue;
        int n = 0, kind = -1;
        for (; u + n < walkEnd; ++n) {
          const uint8_t a = get(u + n, v), b = get(u + n, nv);
          if (a == 255) {
            kind = rising ? 0 : 3;
            break;
          }
          if (a == 0 && b == 0) {
            kind = rising ? 1 : 2;
            break;
          }
        }
        if (kind >= 0 && kind != 1)
          for (int i = 0; i < n; ++i) put(u + i, v, RampOpacity(kind, i, n));
        u += n;
        matched = true;
      }
      if (!matched) ++u;
    }
  }
}

}  // namespace

bool SeedFillMerged(CMangaEngine& document, CImageTile8& mask, int32_t x, int32_t y, uint8_t value,
                    bool tintSelection, const NRECT* clip) {
  return SeedFillWith(TMergedReference{document, tintSelection}, mask, x, y, value, clip);
}

bool SeedFill32(const CImageTile32& image, CImageTile8& mask, int32_t x, int32_t y, uint8_t value,
                const NRECT* clip) {
  return SeedFillWith(TTileReference<CImageTile32>{image}, mask, x, y, value, clip);
}

bool SeedFill8(const CImageTile8& image, CImageTile8& mask, int32_t x, int32_t y, uint8_t value,
               const NRECT* clip) {
  return SeedFillWith(TTileReference<CImageTile8>{image}, mask, x, y, value, clip);
}

bool SeedFill1(const CImageTile1& image, CImageTile8& mask, int32_t x, int32_t y, uint8_t value,
               const NRECT* clip) {
  return SeedFillWith(TTileReference<CImageTile1>{image}, mask, x, y, value, clip);
}

bool DilateMask(CImageTile8& mask, int32_t n, TProgressCallback progress) {
  const int w = mask.Width(), h = mask.Height();
  if (n <= 0 || w <= 0 || h <= 0) return true;
  n = std::min(n, std::max(w, h));
  CWindowExtreme<TPickMax> window;

  // Rows into a scratch image.
  CImageTile8 across;
  across.Resize(w, h);
  std::vector<uint8_t> line(size_t(std::max(w, h))), out(size_t(std::max(w, h)));
  const int rows = mask.TileRows(), cols = mask.TileCols();
  for (int tr = 0; tr < rows; ++tr) {
    if (TileRowHasTiles(mask, tr)) {
      for (int y = tr * 128; y < std::min(h, tr * 128 + 128); ++y) {
        if (!mask.LoadRow(0, y, w)) continue;
        std::memcpy(line.data(), mask.RowBuffer(), size_t(w));
        window.Run(line.data(), w, n, out.data());
        std::memcpy(across.RowBuffer(), out.data(), size_t(w));
        across.StoreRow(0, y, w);
      }
    }
    if (!ReportProgressPercent(progress, double(tr + 1) / rows * 50.0)) return false;
  }

  // Columns, one tile column at a time, into the result: the same running
  // maxima taken over whole tile rows of 128 pixels at once.
  CImageTile8 result;
  result.Resize(w, h);
  CStripExtreme<TPickMax> strip;
  for (int tc = 0; tc < cols; ++tc) {
    if (TileColumnHasTiles(across, tc)) strip.Run(across, tc, n, result);
    if (!ReportProgressPercent(progress, 50.0 + double(tc + 1) / cols * 50.0)) return false;
  }
  mask.Swap(result);
  return true;
}

bool SmoothMaskEdges(CImageTile8& mask, const NRECT& rect) {
  CImageTile8 ramps;
  ramps.Resize(mask.Width(), mask.Height());
  const auto put = [&ramps](int x, int y, int opacity) {
    if (opacity > 0) ramps.BlendPixel(x, y, 255, uint8_t(std::min(opacity, 255)));
  };
  const int x0 = rect.x, x1 = rect.x + rect.width, y0 = rect.y, y1 = rect.y + rect.height;
  SmoothPass(
      y0, y1, x0, x1, [&mask](int u, int v) { return mask.GetPixel(u, v); },
      [&put](int u, int v, int opacity) { put(u, v, opacity); });
  SmoothPass(
      x0, x1, y0, y1, [&mask](int u, int v) { return mask.GetPixel(v, u); },
      [&put](int u, int v, int opacity) { put(v, u, opacity); });
  for (int r = 0; r < ramps.TileRows(); ++r) {
    for (int c = 0; c < ramps.TileCols(); ++c) {
      const CImage8* src = ramps.GetTile(c, r);
      if (!src) continue;
      CImage8* dst = mask.GetOrCreateTile(c, r);
      if (!dst) continue;
      for (int y = 0; y < 128; ++y) {
        const uint8_t* s = src->RowAddress(y);
        uint8_t* d = dst->RowAddress(y);
        for (int x = 0; x < 128; ++x) d[x] |= s[x];
      }
    }
  }
  return true;
}

}  // namespace gesk
