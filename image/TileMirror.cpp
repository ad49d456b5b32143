/*
 * Mirrors tiled images left to right or top to bottom, whole or within a rect. The whole-image
 * calls go to the routines that work on tiles, while the rect forms go through the row buffer with
 * LoadRow and StoreRow and reach pixels of each depth through TRowPixels. A rect may hang over the
 * image's edge: it is still mirrored about its own centre, so pixels that come from outside the
 * image are 0 and those that would land outside are lost. Rows without tiles are skipped where
 * that changes nothing.
 */
#include "image/TileMirror.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/ImageFlip.h"

namespace gesk {
namespace {

// Pixels of a tile image's row buffer, which is indexed by image column.
template <class TTile>
struct TRowPixels {
  using Pixel = typename TTile::Pixel;
  // The buffer is bytes, and memcpy reads a wider pixel from it without relying on alignment or
  // breaking the aliasing rules.
  static Pixel Get(const uint8_t* row, int x) {
    Pixel v;
    std::memcpy(&v, row + size_t(x) * sizeof(Pixel), sizeof(Pixel));
    return v;
  }
  static void Set(uint8_t* row, int x, Pixel v) {
    std::memcpy(row + size_t(x) * sizeof(Pixel), &v, sizeof(Pixel));
  }
};

template <>
struct TRowPixels<CImageTile1> {
  using Pixel = uint8_t;
  // The lowest bit of a byte is its leftmost pixel: x = 10 is bit 2 of byte 1.
  static Pixel Get(const uint8_t* row, int x) { return (row[x >> 3] >> (x & 7)) & 1; }
  static void Set(uint8_t* row, int x, Pixel v) {
    const uint8_t bit = uint8_t(1u << (x & 7));
    row[x >> 3] = v ? row[x >> 3] | bit : row[x >> 3] & uint8_t(~bit);
  }
};

// The columns of [x, x + w) that lie inside the image; false when none do.
bool ClipSpan(int width, int x, int w, int& x0, int& x1) {
  x0 = std::max(x, 0);
  // Added in 64 bits because x + w may pass the int range; the minimum with width brings the
  // result back into it.
  x1 = int(std::min<int64_t>(int64_t(x) + w, width));
  return x0 < x1;
}

template <class TTile>
void MirrorRows(TTile& image, int x, int y, int w, int h, TProgressCallback progress) {
  using Access = TRowPixels<TTile>;
  int x0, x1;
  if (w <= 0 || h <= 0 || !ClipSpan(image.Width(), x, w, x0, x1)) return;
  // Column c of the span comes from column x + (x + w - 1) - c.
  const int64_t sum = int64_t(x) * 2 + w - 1;
  // A copy of the span is needed because the buffer is rewritten in place, and the second half
  // would otherwise read pixels already replaced.
  std::vector<typename Access::Pixel> row(static_cast<size_t>(x1 - x0));
  for (int j = 0; j < h; ++j) {
    const int yy = y + j;
    // A row with no tiles under the span is all zeros and mirrors to itself, so it is passed over
    // without making tiles.
    if (yy >= 0 && yy < image.Height() && image.RowHasTiles(x0, yy, x1 - x0)) {
      image.LoadRow(x0, yy, x1 - x0);
      uint8_t* buffer = image.RowBuffer();
      for (int c = x0; c < x1; ++c) row[size_t(c - x0)] = Access::Get(buffer, c);
      for (int c = x0; c < x1; ++c) {
        const int64_t from = sum - c;
        // A source column outside the clipped span gives 0. If the image in the example were 12
        // wide, column 10 would ask for 13 and be cleared.
        Access::Set(buffer, c, from >= x0 && from < x1 ? row[size_t(from - x0)] : 0);
      }
      image.StoreRow(x0, yy, x1 - x0);
    }
    ReportProgressRatio(progress, j, h);
  }
}

// Swaps rows in pairs from the outside in. Columns are clipped once at the start; rows are tested
// one by one, because a row inside the image may have its partner outside.
template <class TTile>
void FlipRows(TTile& image, int x, int y, int w, int h, TProgressCallback progress) {
  using Access = TRowPixels<TTile>;
  int x0, x1;
  if (w <= 0 || h <= 0 || !ClipSpan(image.Width(), x, w, x0, x1)) return;
  const int n = x1 - x0;
  std::vector<typename Access::Pixel> top(static_cast<size_t>(n)), bottom(static_cast<size_t>(n));
  const auto inside = [&image](int64_t row) { return row >= 0 && row < image.Height(); };
  // The span of a row into a buffer; zeros outside the image.
  const auto load = [&](int64_t row, std::vector<typename Access::Pixel>& out) {
    std::fill(out.begin(), out.end(), 0);
    if (!inside(row) || !image.RowHasTiles(x0, int(row), n)) return;
    image.LoadRow(x0, int(row), n);
    for (int c = x0; c < x1; ++c) out[size_t(c - x0)] = Access::Get(image.RowBuffer(), c);
  };
  const auto store = [&](int64_t row, const std::vector<typename Access::Pixel>& in) {
    if (!inside(row)) return;
    const bool any = std::any_of(in.begin(), in.end(), [](auto v) { return v != 0; });
    // Zeros going to a row without tiles change nothing. If the row does have tiles, the zeros
    // must still be written to clear its old pixels.
    if (!any && !image.RowHasTiles(x0, int(row), n)) return;
    image.LoadRow(x0, int(row), n);
    for (int c = x0; c < x1; ++c) Access::Set(image.RowBuffer(), c, in[size_t(c - x0)]);
    image.StoreRow(x0, int(row), n);
  };
  // The middle row of an odd height is its own partner and stays: h = 5 swaps rows 0 with 4 and 1
  // with 3.
  const int half = h / 2;
  for (int j = 0; j < half; ++j) {
    const int64_t a = int64_t(y) + j, b = int64_t(y) + h - 1 - j;
    if (inside(a) || inside(b)) {
      // Both rows are read before either is written; storing one first would destroy what the
      // other still needs.
      load(a, top);
      load(b, bottom);
      store(a, bottom);
      store(b, top);
    }
    // Progress counts pairs, so the total is half and not h. Pairs wholly outside the image are
    // counted too.
    ReportProgressRatio(progress, j, half);
  }
}

}  // namespace

void Mirror(CImageTile32& image, TProgressCallback progress) {
  // Moving whole tiles gives the same pixels as the rect form over the
  // whole image, without a pass over the empty areas.
  FlipTileHorizontal32(image, progress);
}
void Mirror(CImageTile8& image, TProgressCallback progress) {
  FlipTileHorizontal8(image, progress);
}
void Mirror(CImageTile1& image, TProgressCallback progress) {
  FlipTileHorizontal1(image, progress);
}

void MirrorRect(CImageTile32& image, int x, int y, int w, int h, TProgressCallback progress) {
  MirrorRows(image, x, y, w, h, progress);
}
void MirrorRect(CImageTile8& image, int x, int y, int w, int h, TProgressCallback progress) {
  MirrorRows(image, x, y, w, h, progress);
}
void MirrorRect(CImageTile1& image, int x, int y, int w, int h, TProgressCallback progress) {
  MirrorRows(image, x, y, w, h, progress);
}

void FlipVertical(CImageTile32& image, TProgressCallback progress) {
  FlipTileVertical32(image, progress);
}
void FlipVertical(CImageTile8& image, TProgressCallback progress) {
  FlipTileVertical8(image, progress);
}
void FlipVertical(CImageTile1& image, TProgressCallback progress) {
  FlipTileVertical1(image, progress);
}

void FlipVerticalRect(CImageTile32& image, int x, int y, int w, int h, TProgressCallback progress) {
  FlipRows(image, x, y, w, h, progress);
}
void FlipVerticalRect(CImageTile8& image, int x, int y, int w, int h, TProgressCallback progress) {
  FlipRows(image, x, y, w, h, progress);
}
void FlipVerticalRect(CImageTile1& image, int x, int y, int w, int h, TProgressCallback progress) {
  FlipRows(image, x, y, w, h, progress);
}

}  // namespace gesk
