#include "ops/FloodFill.h"

#include <algorithm>
#include <cstring>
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

struct TSeedPoint {
  int32_t x, y;
};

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
    top = clip->y;
    bottom = clip->y + clip->height;
  }
  std::vector<TSeedPoint> queue;
  queue.push_back({x, y});
  for (size_t i = 0; i < queue.size(); ++i) {
    const TSeedPoint p = queue[i];
    if (p.y < top || p.y >= bottom || p.x < left || p.x >= right) continue;
    if (mask.GetPixel(p.x, p.y) != 0) continue;
    auto row = ref.Row(p.y);
    if (row.Get(p.x) != seed) continue;
    auto above = ref.Row(p.y - 1);
    auto below = ref.Row(p.y + 1);
    const bool up = above.Has(), down = below.Has();
    // The right end of every matching run in the rows above and below.
    const auto visit = [&](int cx) {
      if (up && above.Get(cx) == seed && above.Get(cx + 1) != seed) queue.push_back({cx, p.y - 1});
      if (down && below.Get(cx) == seed && below.Get(cx + 1) != seed)
        queue.push_back({cx, p.y + 1});
    };
    int cx = p.x;
    for (; cx >= left && row.Get(cx) == seed; --cx) visit(cx);
    const int lo = cx + 1;
    for (cx = p.x + 1; cx < right && row.Get(cx) == seed; ++cx) visit(cx);
    const int hi = cx - 1;
    FillMaskSpan(mask, lo, hi, p.y, value);
    if (up) {
      if (above.Get(lo) == seed) queue.push_back({lo, p.y - 1});
      if (above.Get(hi) == seed) queue.push_back({hi, p.y - 1});
    }
    if (down) {
      if (below.Get(lo) == seed) queue.push_back({lo, p.y + 1});
      if (below.Get(hi) == seed) queue.push_back({hi, p.y + 1});
    }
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
