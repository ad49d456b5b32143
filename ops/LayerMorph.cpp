#include "ops/LayerMorph.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace gesk {
namespace {

using Word = uint64_t;
constexpr int kSide = 128;
constexpr int kTileWords = kSide / 64;  // words of one tile row

static_assert(std::endian::native == std::endian::little,
              "tile rows are read as words with pixel x in bit x % 64");

struct TOr {
  static Word Of(Word a, Word b) { return a | b; }
};
struct TAnd {
  static Word Of(Word a, Word b) { return a & b; }
};

// Bit i of a row of words shifted: Down reads bit i + k (0 past the end),
// Up reads bit i - k (0 before the start).
inline Word BitsFrom(const Word* v, int64_t words, int64_t i, int64_t k) {
  const int64_t q = i + (k >> 6), r = k & 63;
  const Word lo = q < words ? v[q] : 0;
  if (r == 0) return lo;
  const Word hi = q + 1 < words ? v[q + 1] : 0;
  return (lo >> r) | (hi << (64 - r));
}
inline Word BitsBefore(const Word* v, int64_t i, int64_t k) {
  const int64_t q = i - (k >> 6), r = k & 63;
  const Word hi = q >= 0 ? v[q] : 0;
  if (r == 0) return hi;
  const Word lo = q - 1 >= 0 ? v[q - 1] : 0;
  return (hi << r) | (lo >> (64 - r));
}

// In place: v[i] = v[i] op v[i + k] (ahead) over the bits of a row.
template <class TOp>
void CombineAhead(Word* v, int64_t words, int64_t k) {
  for (int64_t i = 0; i < words; ++i) v[i] = TOp::Of(v[i], BitsFrom(v, words, i, k));
}
template <class TOp>
void CombineBehind(Word* v, int64_t words, int64_t k) {
  for (int64_t i = words - 1; i >= 0; --i) v[i] = TOp::Of(v[i], BitsBefore(v, i, k));
}

// The op over the n + 1 bits from i forward (ahead) or backward, by
// doubling: windows of m, then one more step covers the rest.
template <class TOp, bool kAhead>
void RowWindow(Word* v, int64_t words, int64_t n) {
  const int64_t len = n + 1;
  int64_t m = 1;
  for (; m * 2 <= len; m *= 2) {
    if (kAhead)
      CombineAhead<TOp>(v, words, m);
    else
      CombineBehind<TOp>(v, words, m);
  }
  if (len > m) {
    if (kAhead)
      CombineAhead<TOp>(v, words, len - m);
    else
      CombineBehind<TOp>(v, words, len - m);
  }
}

// out = the op over bits i - n .. i + n of in (0 outside).
template <class TOp>
void RowFilter(const Word* in, int64_t words, int64_t n, Word* ahead, Word* behind, Word* out) {
  std::memcpy(ahead, in, size_t(words) * sizeof(Word));
  std::memcpy(behind, in, size_t(words) * sizeof(Word));
  RowWindow<TOp, true>(ahead, words, n);
  RowWindow<TOp, false>(behind, words, n);
  for (int64_t i = 0; i < words; ++i) out[i] = TOp::Of(ahead[i], behind[i]);
}

// The same down the rows of a strip of `lanes` words per row.
template <class TOp, bool kAhead>
void ColumnWindow(Word* v, int64_t rows, int lanes, int64_t n) {
  const int64_t len = n + 1;
  const auto combine = [&](int64_t k) {
    if (kAhead) {
      for (int64_t y = 0; y < rows; ++y) {
        Word* d = v + y * lanes;
        const Word* s = y + k < rows ? v + (y + k) * lanes : nullptr;
        for (int j = 0; j < lanes; ++j) d[j] = TOp::Of(d[j], s ? s[j] : 0);
      }
    } else {
      for (int64_t y = rows - 1; y >= 0; --y) {
        Word* d = v + y * lanes;
        const Word* s = y - k >= 0 ? v + (y - k) * lanes : nullptr;
        for (int j = 0; j < lanes; ++j) d[j] = TOp::Of(d[j], s ? s[j] : 0);
      }
    }
  };
  int64_t m = 1;
  for (; m * 2 <= len; m *= 2) combine(m);
  if (len > m) combine(len - m);
}

// Clears the bits at and beyond the width.
void ClearBeyond(Word* v, int64_t words, int64_t w) {
  for (int64_t i = w >> 6; i < words; ++i) {
    const int64_t keep = w - i * 64;
    v[i] = keep <= 0 ? 0 : v[i] & ((Word(1) << keep) - 1);
  }
}

// Bits of the image's row y as words, those at and beyond the width clear.
void LoadBits(const CImageTile1& image, int y, Word* out, int64_t words) {
  const int r = y / kSide, ty = y % kSide;
  for (int c = 0; c < image.TileCols(); ++c) {
    Word* d = out + int64_t(c) * kTileWords;
    if (const CImage1* tile = image.TileSlot(c, r))
      std::memcpy(d, RowBytes(*tile, ty), kTileWords * sizeof(Word));
    else
      std::memset(d, 0, kTileWords * sizeof(Word));
  }
  ClearBeyond(out, words, image.Width());
}

// Row y of the words into the image's tiles, creating a tile only for bits.
void StoreBits(CImageTile1& image, int y, const Word* in) {
  const int r = y / kSide, ty = y % kSide;
  for (int c = 0; c < image.TileCols(); ++c) {
    const Word* s = in + int64_t(c) * kTileWords;
    CImage1* tile = image.TileSlot(c, r);
    if (!tile) {
      if ((s[0] | s[1]) == 0) continue;
      tile = image.GetOrCreateTile(c, r);
      if (!tile) continue;
    }
    std::memcpy(RowBytes(*tile, ty), s, kTileWords * sizeof(Word));
  }
}

bool TileRowHasTiles1(const CImageTile1& image, int row) {
  for (int c = 0; c < image.TileCols(); ++c)
    if (image.TileSlot(c, row)) return true;
  return false;
}

bool TileColumnHasTiles1(const CImageTile1& image, int col) {
  for (int r = 0; r < image.TileRows(); ++r)
    if (image.TileSlot(col, r)) return true;
  return false;
}

template <class TOp>
bool Morph(CImageTile1& image, int32_t n, TProgressCallback progress) {
  const int w = image.Width(), h = image.Height();
  if (n <= 0 || w <= 0 || h <= 0) return true;
  n = std::min(n, std::max(w, h));
  const int cols = image.TileCols(), rows = image.TileRows();
  const int64_t words = int64_t(cols) * kTileWords;

  // Along the rows into a scratch image. A row of a tile row without tiles
  // is clear, and so is its result.
  CImageTile1 across;
  across.Resize(w, h);
  const size_t rowWords = static_cast<size_t>(words);
  std::vector<Word> in(rowWords), ahead(rowWords), behind(rowWords), out(rowWords);
  for (int tr = 0; tr < rows; ++tr) {
    if (TileRowHasTiles1(image, tr)) {
      const int y1 = std::min(h, tr * kSide + kSide);
      for (int y = tr * kSide; y < y1; ++y) {
        LoadBits(image, y, in.data(), words);
        RowFilter<TOp>(in.data(), words, n, ahead.data(), behind.data(), out.data());
        ClearBeyond(out.data(), words, w);
        StoreBits(across, y, out.data());
      }
    }
    if (!ReportProgressPercent(progress, double(tr + 1) / rows * 50.0)) return false;
  }

  // Down the columns, one tile column at a time, into the result. Bits
  // below the height are clear in every tile, so they count as outside.
  CImageTile1 result;
  result.Resize(w, h);
  std::vector<Word> down(size_t(h) * kTileWords), up(size_t(h) * kTileWords);
  for (int tc = 0; tc < cols; ++tc) {
    if (TileColumnHasTiles1(across, tc)) {
      for (int y = 0; y < h; ++y) {
        Word* d = &down[size_t(y) * kTileWords];
        if (const CImage1* tile = across.TileSlot(tc, y / kSide))
          std::memcpy(d, RowBytes(*tile, y % kSide), kTileWords * sizeof(Word));
        else
          d[0] = d[1] = 0;
      }
      up = down;
      ColumnWindow<TOp, true>(down.data(), h, kTileWords, n);
      ColumnWindow<TOp, false>(up.data(), h, kTileWords, n);
      for (int tr = 0; tr < rows; ++tr) {
        const int y0 = tr * kSide, y1 = std::min(h, y0 + kSide);
        Word any = 0;
        for (int y = y0; y < y1; ++y) {
          Word* d = &down[size_t(y) * kTileWords];
          const Word* u = &up[size_t(y) * kTileWords];
          d[0] = TOp::Of(d[0], u[0]);
          d[1] = TOp::Of(d[1], u[1]);
          any |= d[0] | d[1];
        }
        if (!any) continue;
        CImage1* tile = result.GetOrCreateTile(tc, tr);
        if (!tile) continue;
        for (int y = y0; y < y1; ++y)
          std::memcpy(RowBytes(*tile, y - y0), &down[size_t(y) * kTileWords],
                      kTileWords * sizeof(Word));
      }
    }
    if (!ReportProgressPercent(progress, 50.0 + double(tc + 1) / cols * 50.0)) return false;
  }
  image.Swap(result);
  return true;
}

}  // namespace

bool DilateMask1(CImageTile1& image, int32_t n, TProgressCallback progress) {
  return Morph<TOr>(image, n, progress);
}

bool ErodeMask1(CImageTile1& image, int32_t n, TProgressCallback progress) {
  return Morph<TAnd>(image, n, progress);
}

bool AllTilesFullAround1(const CImageTile1& image, int32_t col, int32_t row, int32_t r, int bit) {
  if (r < 0) return false;
  for (int64_t y = int64_t(row) - r; y <= int64_t(row) + r; ++y)
    for (int64_t x = int64_t(col) - r; x <= int64_t(col) + r; ++x) {
      if (x < 0 || y < 0 || x >= image.TileCols() || y >= image.TileRows()) return false;
      const CImage1* tile = image.TileSlot(int(x), int(y));
      if (!tile || !tile->IsAll(bit)) return false;
    }
  return true;
}

}  // namespace gesk
